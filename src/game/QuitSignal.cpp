/*
 * The signal handler just sets a flag, which the main loop polls, since very little may be done
 * inside a handler.
 */
#include "game/QuitSignal.h"

#include <csignal>

namespace torvo {
namespace {

volatile std::sig_atomic_t requested = 0;

void onQuitSignal(int) { requested = 1; }

}  // namespace

void installQuitSignals() {
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool quitRequested() { return requested != 0; }

}  // namespace torvo
