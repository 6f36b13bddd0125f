#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace torvo::test {

struct ProcessResult {
  int exitCode = -1;  // -1 when the process did not exit normally
  int signal = 0;     // the signal that ended it, if any
  std::string output;  // standard output and standard error, interleaved
};

// Runs a program to its end in the given working folder. With `stopWhen`, the program is sent
// SIGTERM once the predicate (given the child's pid) holds, checked every few milliseconds, or
// after `stopAfter` at most.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDirectory,
                         const std::function<bool(int pid)>& stopWhen = {},
                         std::chrono::milliseconds stopAfter = std::chrono::seconds(120));

// True once the process has a handler of its own for the signal.
bool catchesSignal(int pid, int signal);

// Runs the game in `workingDirectory` and asks it to quit with SIGTERM as soon as it handles the
// signal (its entry's first step): the game starts up, runs a frame and stops cleanly.
ProcessResult runGameUntilStarted(const std::filesystem::path& workingDirectory,
                                  const std::vector<std::string>& arguments = {});

// Copies the sample data folder into `workingDirectory` (as "data"), for a game run on it.
void copySampleData(const std::filesystem::path& workingDirectory);

// Runs the game in `workingDirectory` until it ends by itself (the scene quits, e.g. after the
// settings entry QuitAfterFrames) or `stopWhen` holds. Four minutes at most: a sanitizer build on
// a busy machine is slow to reach its frames.
ProcessResult runGame(const std::filesystem::path& workingDirectory, const std::vector<std::string>& arguments,
                      const std::function<bool(int pid)>& stopWhen = {});

// The game executable of this build tree.
std::filesystem::path gameExecutable();
// The build tree the tests belong to.
std::filesystem::path binaryDirectory();
// The source tree (for fixtures and the sample data folder).
std::filesystem::path sourceDirectory();

}  // namespace torvo::test
