#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torvo::test {

struct ProcessResult {
  int exitCode = -1;  // -1 when the process did not exit normally
  int signal = 0;     // the signal that ended it, if any
  std::string output;  // standard output and standard error, interleaved
};

// Runs a program to its end in the given working folder.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDirectory);

// The game executable of this build tree.
std::filesystem::path gameExecutable();
// The source tree (for fixtures and the sample data folder).
std::filesystem::path sourceDirectory();

}  // namespace torvo::test
