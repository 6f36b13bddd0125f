#include "game/Game.h"

#include "base/Log.h"
#include "base/Module.h"
#include "base/Vars.h"
#include "base/WallTime.h"
#include "base/FileLog.h"
#include "file/FileChanges.h"
#include "file/VirtualFileSystem.h"

#include <cctype>
#include <optional>
#include <string>

namespace torvo {

namespace modules {
// Everything the game itself needs running; the application module adds the process services.
Module Game("Game", {&FileSystem, &Var});
}  // namespace modules

int main() {
  std::optional<Module> application;
  Module::makeApplication(application, "Gloamwick", {&modules::Crash, &modules::Setting, &modules::Var, &modules::Log, &modules::Debug, &modules::Game});
  run();
  application->release();
  return 0;
}

void run() {
  file::VirtualFileSystem& files = *file::virtualFileSystem;
  // Modes: 1 watched, 4 must exist; bit 2 is carried along. Saves outrank everything, mods
  // outrank the data folder.
  files.mount("", "data/", 7, 0);
  files.mount("saves/", "saves/", 1, static_cast<uint64_t>(-1));
  const WallTime now = wallNow();
  log::Main.setLevel(static_cast<log::Level>(var::LogDefaultLevel.get()));
  LOG_NOTE << "CurrentTime is " << TimeStamp{now, 23};
  std::string mods = "mods/" + var::GameName.get();
  for (char& c : mods) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  files.mount("", mods, 3, 1);
  // The working folder is watched once the settings mount it; the engine's own files in it are
  // not changes to react to.
  file::ignoreChangesTo(file::log::destination().path());
  file::ignoreChangesTo("settings.json");

  LOG_INFO << "\n" << files.dump();
}

}  // namespace torvo
