#pragma once

#include "EntityFixture.h"

#include "base/LuaState.h"
#include "core/Scene.h"
#include "file/VirtualFileSystem.h"
#include "scripting/Sol.h"
#include "support/LuaRun.h"
#include "support/TempDir.h"

#include <memory>
#include <optional>
#include <string>

namespace torvo::test {

// Scripts under data/scripts of a fresh working folder, mounted like the game mounts data/, with
// the thread's Lua state forgetting the modules of earlier tests.
class ScriptWorld : public EntityTest {
protected:
  void SetUp() override {
    EntityTest::SetUp();
    files = std::make_shared<file::VirtualFileSystem>();
    previous = std::exchange(file::virtualFileSystem, files);
    forgetModules();
    scenes.emplace();
  }
  void TearDown() override {
    scenes.reset();
    lua("e = nil a = nil b = nil collectgarbage()");
    forgetModules();
    file::virtualFileSystem = previous;
    EntityTest::TearDown();
  }

  static void forgetModules() {
    luaState().run(R"(
      for name in pairs(package.loaded) do
        if name:match('^components%.') or name:match('^prefabs%.') or name:match('^scenes%.') then
          package.loaded[name] = nil
        end
      end)");
  }

  void script(const std::string& path, const std::string& code) { dir.write("data/scripts/" + path, code); }

  // Runs Lua on the thread's state; the chunk's first result as text ("error: ..." when it raised).
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }

  // Mounts data/ as the game does, once the test has written its scripts.
  void loadPrefabs() {
    files->mount("", "data/", 7, 0);
    files->mount("saves/", "saves/", 1, static_cast<uint64_t>(-1));
    Prefab::load(luaState(), "scripts/components", "scripts/prefabs");
  }

  // A component file of a plain Lua class; `members` goes into the class table.
  void component(const std::string& file, const std::string& members, const std::string& constructor = "") {
    script("components/" + file, "local C = {} C.prototype = {} C.prototype.__index = C.prototype\n" + members +
                                     "\nfunction C.prototype:____constructor(data) " + constructor +
                                     " end\nreturn { component = C }\n");
  }

  TempDir dir;
  ScopedWorkingDirectory workingFolder{dir.path()};
  std::shared_ptr<file::VirtualFileSystem> files;
  std::shared_ptr<file::VirtualFileSystem> previous;
  std::optional<SceneManager> scenes;
};

}  // namespace torvo::test
