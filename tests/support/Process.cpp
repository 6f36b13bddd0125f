#include "support/Process.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace torvo::test {

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDirectory) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};

  std::vector<std::string> argvStorage{program.string()};
  argvStorage.insert(argvStorage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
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
    _exit(127);
  }
  close(pipeFds[1]);
  ProcessResult result;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::filesystem::path gameExecutable() {
  const char* binary = std::getenv("TORVO_BINARY_DIR");
  return std::filesystem::path(binary ? binary : TORVO_DEFAULT_BINARY_DIR) / "src" / "gloamwick";
}

std::filesystem::path sourceDirectory() {
  const char* source = std::getenv("TORVO_SOURCE_DIR");
  return source ? source : TORVO_DEFAULT_SOURCE_DIR;
}

}  // namespace torvo::test
