#pragma once

// SIGINT and SIGTERM ask the game to quit like the window's close button: the frame in progress
// finishes, settings are saved and the modules stop. The handlers are installed first thing, so a
// signal that arrives during start-up is kept until the loop's first frame.
namespace torvo {

void installQuitSignals();
bool quitRequested();

}  // namespace torvo
