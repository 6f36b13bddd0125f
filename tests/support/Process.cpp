/*
 * Runs a program as a child process, gathers its output through a pipe and reports how it ended.
 * The two game runners are runProcess with the game's executable and a stop condition, which for
 * the start-up run is the caught-signal mask in /proc. The folders come from environment
 * variables, with built-in defaults.
 */
#include "support/Process.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace torvo::test {

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDirectory, const std::function<bool(int pid)>& stopWhen,
                         std::chrono::milliseconds stopAfter) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};

  std::vector<std::string> argvStorage{program.string()};
  argvStorage.insert(argvStorage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers refer into argvStorage, which must not change from here until execv.
  for (std::string& argument : argvStorage) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (chdir(workingDirectory.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    // Reached only when execv failed. _exit leaves the test process's exit handlers and buffered
    // output alone in the child; 126 means the folder could not be entered, 127 that the program
    // did not start.
    _exit(127);
  }
  // While the parent held this end open, read would never report the end of the output.
  close(pipeFds[1]);
  ProcessResult result;
  char buffer[4096];
  const auto deadline = std::chrono::steady_clock::now() + stopAfter;
  // Without a predicate the run counts as stopped already, so stopAfter has no effect and poll
  // waits without limit.
  bool stopped = !stopWhen;
  for (;;) {
    if (!stopped && (stopWhen(child) || std::chrono::steady_clock::now() > deadline)) {
      kill(child, SIGTERM);
      stopped = true;
    }
    pollfd readable{pipeFds[0], POLLIN, 0};
    if (poll(&readable, 1, stopped ? -1 : 10) == 0) continue;
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, n);
  }
  close(pipeFds[0]);
  int status = 0;
  // Comes after the reading, since a child blocked on a full pipe would never exit.
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

ProcessResult runGameUntilStarted(const std::filesystem::path& workingDirectory,
                                  const std::vector<std::string>& arguments) {
  return runProcess(gameExecutable(), arguments, workingDirectory, [](int pid) { return catchesSignal(pid, SIGTERM); });
}

void copySampleData(const std::filesystem::path& workingDirectory) {
  std::filesystem::copy(sourceDirectory() / "data", workingDirectory / "data", std::filesystem::copy_options::recursive);
}

ProcessResult runGame(const std::filesystem::path& workingDirectory, const std::vector<std::string>& arguments,
                      const std::function<bool(int pid)>& stopWhen) {
  // An empty predicate would switch the time limit off, so one that never holds stands in for it.
  return runProcess(gameExecutable(), arguments, workingDirectory, stopWhen ? stopWhen : [](int) { return false; },
                    std::chrono::seconds(240));
}

bool catchesSignal(int pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("SigCgt:")) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    // Signal n is bit n - 1: SIGTERM, 15, is bit 14, or 0x4000 in the mask.
    return (mask >> (signal - 1)) & 1;
  }
  return false;
}

std::filesystem::path gameExecutable() {
  return binaryDirectory() / "src" / "gloamwick";
}

std::filesystem::path binaryDirectory() {
  const char* binary = std::getenv("TORVO_BINARY_DIR");
  return binary ? binary : TORVO_DEFAULT_BINARY_DIR;
}

std::filesystem::path sourceDirectory() {
  const char* source = std::getenv("TORVO_SOURCE_DIR");
  return source ? source : TORVO_DEFAULT_SOURCE_DIR;
}

}  // namespace torvo::test
