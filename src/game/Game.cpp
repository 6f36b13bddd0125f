#include "game/Game.h"

#include "base/Log.h"
#include "base/Module.h"
#include "base/Vars.h"
#include "base/WallTime.h"

#include <optional>

namespace torvo {

namespace modules {
// Everything the game itself needs running; the application module adds the process services.
Module Game("Game", {&Var});
}  // namespace modules

int main() {
  std::optional<Module> application;
  Module::makeApplication(application, "Gloamwick", {&modules::Crash, &modules::Var, &modules::Log, &modules::Debug, &modules::Game});
  run();
  application->release();
  return 0;
}

void run() {
  const WallTime now = wallNow();
  log::Main.setLevel(static_cast<log::Level>(var::LogDefaultLevel.get()));
  LOG_NOTE << "CurrentTime is " << TimeStamp{now, 23};
}

}  // namespace torvo
