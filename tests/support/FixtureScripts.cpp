#include "support/FixtureScripts.h"

#include "base/log/Log.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <thread>

namespace torvo::test {

void inFixtureScripts(const std::function<void()>& body) {
  ScopedWorkingDirectory folder(sourceDirectory() / "tests/fixtures/scripts");
  std::thread([&body] {
    body();
    log::releaseThreadBuffer();  // a thread's line buffer is its own to free
  }).join();
}

}  // namespace torvo::test
