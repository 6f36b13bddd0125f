#pragma once

namespace torvo {

// Starts every module, runs the game and stops the modules again; returns the exit code.
int main();

// Prepares the world, runs the main loop until a script clears `isRunning`, then waits for
// outstanding file work. Returns the exit code: 1 when the renderer could not start, else the one
// a script chose in the global `exitCode` (0 without one).
int run();

}  // namespace torvo
