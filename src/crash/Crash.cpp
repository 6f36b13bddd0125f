/*
 * Runs an external report tool when the process hits a fatal signal or an unhandled exception,
 * then lets it die. setup fills the paths, arguments and alternate stack before it installs the
 * handlers that read them. Both handlers go through packReport, whose flag lets the tool start
 * only once: the abort at the end of onTerminate raises SIGABRT, and onFatalSignal then goes
 * straight to the default action. setCrashData can run after setup because the argument list
 * points at the folder buffer itself.
 */
#include "crash/Crash.h"

#include "base/log/Log.h"
#include "base/Module.h"

#include <array>
#include <csignal>
#include <cstring>
#include <exception>
#include <ctime>

#include <sys/wait.h>
#include <unistd.h>

namespace torvo::crash {
namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t PathCapacity = 4096;
constexpr int ReportTimeoutSeconds = 30;

// Everything the handler touches is fixed storage filled before a crash.
char reportToolPath[PathCapacity];
char crashName[PathCapacity];
char crashFolder[PathCapacity];
char* reportArguments[6];
alignas(16) char alternateStack[64 * 1024];
volatile sig_atomic_t reporting = 0;
std::terminate_handler previousTerminate = nullptr;

// Longer text is cut to 4095 characters, which leaves room for the terminator.
void copyText(char (&target)[PathCapacity], std::string_view text) {
  const size_t n = std::min(text.size(), PathCapacity - 1);
  std::memcpy(target, text.data(), n);
  target[n] = '\0';
}

// Starts the report tool and waits for it (bounded), using only calls that are safe in a handler.
void packReport() {
  if (reporting) return;
  reporting = 1;
  if (reportToolPath[0] == '\0') return;
  // The vfork child borrows the parent's memory, so it does nothing but execv or _exit.
  const pid_t child = vfork();
  if (child == 0) {
    execv(reportToolPath, reportArguments);
    _exit(127);
  }
  if (child < 0) return;
  // 3000 polls with a 10 ms pause make about 30 seconds; a blocking waitpid would have no limit.
  for (int waited = 0; waited < ReportTimeoutSeconds * 100; ++waited) {
    int status = 0;
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return;
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

void onFatalSignal(int signal, siginfo_t*, void*) {
  packReport();
  // Let the signal end the process as it would have without us.
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signal, &defaultAction, nullptr);
  // The signal is blocked while its handler runs, so this one takes effect when the handler
  // returns.
  raise(signal);
}

void onTerminate() {
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      LOG_FAIL << "Unhandled exception: " << error.what();
    } catch (...) {
      LOG_FAIL << "Unhandled exception";
    }
  }
  packReport();
  std::abort();
}

std::filesystem::path defaultReportTool() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // An empty path makes packReport skip the tool.
  if (error) return {};
  return executable.parent_path() / "gloamwick-crash-report";
}

}  // namespace

void setup(const std::filesystem::path& reportTool) {
  copyText(reportToolPath, (reportTool.empty() ? defaultReportTool() : reportTool).string());
  static char logArgument[] = "Gloamwick.log";
  static char archiveArgument[] = "crash_report.zip";
  reportArguments[0] = reportToolPath;
  reportArguments[1] = logArgument;
  reportArguments[2] = crashFolder;
  reportArguments[3] = archiveArgument;
  reportArguments[4] = nullptr;

  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  // SA_ONSTACK lets the handler run even when the stack of the thread that called setup has
  // overflowed.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : FatalSignals) sigaction(signal, &action, nullptr);
  previousTerminate = std::set_terminate(onTerminate);
}

void setCrashData(std::string_view name, std::string_view folder) {
  copyText(crashName, name);
  copyText(crashFolder, folder);
}

std::string_view crashDataName() { return crashName; }
std::string_view crashDataFolder() { return crashFolder; }

void crashGame() {
  raise(SIGSEGV);
  std::abort();  // only reached when the signal was blocked or ignored
}

}  // namespace torvo::crash

namespace torvo::modules {

Module Crash("Crash", {}, [] { crash::setup(); });

}  // namespace torvo::modules
