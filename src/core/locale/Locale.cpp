/*
 * Keeps a table of languages by code and one current language, and answers each text lookup from
 * the current one. Loading runs Lua modules and registers what they export, but makes none of them
 * current; until `change` picks a registered code, lookups fall back to the key. Lookups go
 * through the key's hash into the current language's entries. Styling objects refer into a Lua
 * state, so they have to be released before that state closes.
 */
#include "core/locale/Locale.h"

#include "base/LuaState.h"
#include "file/FileQueries.h"
#include "file/VirtualFileSystem.h"
#include "scripting/Sol.h"

#include <fmt/format.h>

#include <map>
#include <vector>

namespace torvo {
namespace locale {
namespace {

struct State {
  std::map<std::string, std::shared_ptr<Localization>, std::less<>> registry;
  // Shares ownership with the registry, so a language replaced there by a reload stays in use here
  // until the next `change`.
  std::shared_ptr<Localization> current;
};

State& state() {
  static State instance;
  return instance;
}

// Gathers the paths first, so modules run only after the enumeration has ended. Without a file
// system the list is empty and `load` does nothing.
std::vector<std::string> moduleFiles(std::string_view folder) {
  std::vector<std::string> paths;
  if (!file::virtualFileSystem) return paths;
  file::enumerate(
      *file::virtualFileSystem, folder,
      [&](const std::string& path, const file::FileInfo&, uint64_t) {
        paths.push_back(path);
        return int64_t{0};
      },
      0, "*.lua", 0);
  return paths;
}

// The text `get` gives for the key.
std::string translation(const std::string& key) {
  const Localization* current = state().current.get();
  const LocalizationEntry* entry = current ? current->find(HashString(key)) : nullptr;
  return entry ? entry->value : key;
}

}  // namespace

void Localization::add(const std::string& key, const std::string& value, const std::string& category) {
  const HashedString hashed = HashString(key);
  entries.insert_or_assign(hashed.hash, LocalizationEntry{HashString(category), hashed, value, 0});
}

// The pointer is valid only until `entries` next changes, since a flat_hash_map moves its values
// when it grows.
const LocalizationEntry* Localization::find(HashedString key) const {
  auto it = entries.find(key.hash);
  return it == entries.end() ? nullptr : &it->second;
}

void load(std::string_view folder) {
  binding::State& lua = luaState();
  for (const std::string& path : moduleFiles(folder)) {
    LOG_INFO << "Loading localization: " << path;
    const std::string module = moduleName(file::stripRoot(path));
    const binding::Object result = requireModule(lua, module);
    // A module that returns no table is skipped silently; a table without a usable `locale` is
    // logged below.
    if (result.type() != LUA_TTABLE) continue;
    const binding::Object exported = detail::fieldOf(result, "locale");
    if (exported.valid() && exported.is<std::shared_ptr<Localization>>()) {
      std::shared_ptr<Localization> localization = exported.as<std::shared_ptr<Localization>>();
      // When two modules export the same code, the later one wins.
      state().registry.insert_or_assign(localization->code, std::move(localization));
    } else {
      LOG_WARN << "Loading localization failed: " << module;
    }
  }
}

void stopModule() {
  state().current.reset();
  state().registry.clear();
}

void change(const std::string& code) {
  auto it = state().registry.find(code);
  state().current = it == state().registry.end() ? nullptr : it->second;
}

std::string current() { return state().current ? state().current->code : std::string(); }

std::shared_ptr<Localization> getLocalization() { return state().current; }

std::shared_ptr<Localization> getLocalization(const std::string& code) {
  auto it = state().registry.find(code);
  return it == state().registry.end() ? nullptr : it->second;
}

binding::Object getStyling() { return state().current ? state().current->styling : binding::Object(); }

bool has(HashedString key) { return state().current && state().current->find(key); }

std::string get(const std::string& key) { return translation(key); }

std::string get(HashedString key) {
  const Localization* current = state().current.get();
  const LocalizationEntry* entry = current ? current->find(key) : nullptr;
  if (entry) return entry->value;
  // A key may carry only its hash; the null check keeps std::string from being built from a null
  // pointer.
  return key.text ? std::string(key.text) : std::string();
}

std::string format(const std::string& key, const std::string& a) {
  // The text is known only at run time, hence fmt::runtime. "Hi {}" with "you" gives "Hi you"; a
  // missing key without braces comes back unchanged.
  return fmt::format(fmt::runtime(translation(key)), a);
}
std::string format(const std::string& key, const std::string& a, const std::string& b) {
  return fmt::format(fmt::runtime(translation(key)), a, b);
}
std::string format(const std::string& key, const std::string& a, const std::string& b, const std::string& c) {
  return fmt::format(fmt::runtime(translation(key)), a, b, c);
}

void releaseReferences(lua_State* L) {
  auto release = [L](const std::shared_ptr<Localization>& localization) {
    if (localization && localization->styling.lua() == L) localization->styling.reset();
  };
  for (auto& [code, localization] : state().registry) release(localization);
  // The current language may have been replaced in the registry, so the loop above can miss it.
  release(state().current);
}

}  // namespace locale

namespace modules {
Module Locale("Locale", {}, [] {}, locale::stopModule);
}

}  // namespace torvo
