#include "base/Module.h"
#include "base/settings/Vars.h"

namespace torvo::modules {
namespace {

// The loggers the flush attached, so that the stop releases exactly those even when the
// settings changed in between.
bool consoleAttached = false;
bool fileAttached = false;

Module::FlushResult attachLoggers() {
  if (var::DebugEnableConsoleLogger.get() && !consoleAttached) {
    ConsoleLog.acquire();
    consoleAttached = true;
  }
  if (var::DebugEnableFileLogger.get() && !fileAttached) {
    FileLog.acquire();
    fileAttached = true;
  }
  return Module::FlushResult::Complete;
}

void detachLoggers() {
  if (consoleAttached) ConsoleLog.release();
  if (fileAttached) FileLog.release();
  consoleAttached = fileAttached = false;
}

}  // namespace

Module Debug("Debug", {&Log, &Var}, [] {}, detachLoggers, attachLoggers);

}  // namespace torvo::modules
