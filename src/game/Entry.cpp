// The process entry: the command line becomes the settings overrides, then the game runs.
#include "base/settings/CommandLine.h"
#include "base/log/FileLog.h"
#include "game/Game.h"
#include "game/QuitSignal.h"

int main(int argc, char** argv) {
  torvo::installQuitSignals();
  // The log file is opened (and last run's log rotated away) with the compiled defaults, before
  // any override is applied.
  torvo::file::log::destination();
  torvo::setCommandLine(argc, argv);
  return torvo::main();
}
