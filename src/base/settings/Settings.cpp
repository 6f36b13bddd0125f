#include "base/settings/Settings.h"

#include "base/Errors.h"
#include "base/log/Log.h"
#include "base/Module.h"
#include "base/settings/CommandLine.h"
#include "base/settings/Var.h"
#include "binding/Binding.h"
#include "file/File.h"
#include "file/VirtualFileSystem.h"
#include "scripting/LuaApi.h"

#include <absl/container/node_hash_map.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace torvo {
namespace settings {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* SettingsFile = "settings.json";
constexpr size_t MaxPathLength = 1023;

absl::node_hash_map<HashedString, SettingsEntry>& store() {
  static absl::node_hash_map<HashedString, SettingsEntry> entries;
  return entries;
}

// What the last load made of the file. A file that exists but could not be read is never
// overwritten: its members are unknown, and writing the store would erase them.
enum class FileState : uint8_t { NotRead, Read, Unreadable };
FileState fileState = FileState::NotRead;
Json fileContent;  // the document as read; the save writes the store over it

SettingsEntry& entryFor(HashedString key) {
  auto [found, inserted] = store().try_emplace(key);
  if (inserted) found->second.key = key;
  return found->second;
}

template <class T>
void set(HashedString key, T value) {
  entryFor(key).value.emplace<T>(std::move(value));
}

template <class T>
T get(HashedString key) {
  const SettingsValue& value = entryFor(key).value;
  if (const T* held = std::get_if<T>(&value)) return *held;
  throw BadCast();
}

SettingsValue fromJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return SettingsValue(std::in_place_type<std::string>, value.get<std::string>());
    case Json::value_t::boolean: return SettingsValue(std::in_place_type<bool>, value.get<bool>());
    case Json::value_t::number_integer:
      return SettingsValue(std::in_place_type<int32_t>, static_cast<int32_t>(static_cast<uint32_t>(value.get<int64_t>())));
    case Json::value_t::number_unsigned:
      return SettingsValue(std::in_place_type<int32_t>, static_cast<int32_t>(static_cast<uint32_t>(value.get<uint64_t>())));
    case Json::value_t::number_float: return SettingsValue(std::in_place_type<float>, static_cast<float>(value.get<double>()));
    default: return {};
  }
}

// Empty values and unsigned 64-bit ones are not written.
std::optional<Json> toJson(const SettingsValue& value) {
  switch (value.index()) {
    case 1: return Json(std::get<bool>(value));
    case 2: return Json(std::get<uint32_t>(value));
    case 3: return Json(std::get<int32_t>(value));
    case 4: return Json(static_cast<double>(std::get<float>(value)));
    case 5: return Json(std::get<std::string>(value));
    default: return std::nullopt;
  }
}

// One key of a group: to the settings variable of the same path, then into the store. A variable
// of another type keeps its value; the entry is still stored, so it is saved back as it was.
void apply(const std::string& group, const std::string& key, const Json& json) {
  const SettingsValue value = fromJson(json);
  std::string path = group + "." + key;
  if (path.size() > MaxPathLength) path.resize(MaxPathLength);
  try {
    var::setValue(path, value);
  } catch (const std::bad_cast&) {
    LOG_WARN << "Setting " << path << " in " << SettingsFile << " has the wrong type for its variable; ignored";
  }
  SettingsEntry& entry = entryFor(HashString(key));
  entry.group = group;
  entry.value = value;
}

// The state the load runs the Lua registration on; it is closed again when the load ends.
void registerOnScratchState() {
  binding::State state;
  const lua_CFunction libraries[] = {luaopen_base, luaopen_string, luaopen_jit};
  for (lua_CFunction open : libraries) {
    lua_pushcfunction(state, open);
    lua_call(state, 0, 0);
  }
  lua_expose_usertypes_All(state);
}

// Command-line items "Group.Key=value" that name no settings variable are entries for this run,
// read by scripts like the file's: a JSON number or true/false keeps its type, anything else is
// text.
void applyCommandLine() {
  for (const CommandLineSlot& slot : commandLineItems()) {
    const std::string_view path(slot.key);
    const size_t dot = path.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == path.size() || var::findItem(path) != nullptr) continue;
    const std::string_view text(slot.value, slot.length);
    const Json parsed = Json::parse(text, nullptr, false);
    SettingsValue value = parsed.is_number() || parsed.is_boolean() ? fromJson(parsed)
                                                                    : SettingsValue(std::in_place_type<std::string>, text);
    SettingsEntry& entry = entryFor(HashString(path.substr(dot + 1)));
    entry.group = std::string(path.substr(0, dot));
    entry.value = std::move(value);
    entry.transient = true;
  }
}

bool isEmptyFile() {
  std::error_code error;
  return fs::file_size(SettingsFile, error) == 0 && !error;
}

}  // namespace

bool hasEntry(HashedString key) {
  return store().contains(key);
}

void addEntry(const std::string& group, HashedString key) {
  auto [found, inserted] = store().try_emplace(key);
  if (!inserted) return;
  found->second.group = group;
  found->second.key = key;
}

const SettingsEntry* findEntry(HashedString key) {
  auto found = store().find(key);
  return found == store().end() ? nullptr : &found->second;
}

void setBool(HashedString key, bool value) { set(key, value); }
void setInt(HashedString key, int32_t value) { set(key, value); }
void setUint(HashedString key, uint32_t value) { set(key, value); }
void setFloat(HashedString key, float value) { set(key, value); }
void setString(HashedString key, std::string value) { set(key, std::move(value)); }

bool getBool(HashedString key) { return get<bool>(key); }
int32_t getInt(HashedString key) { return get<int32_t>(key); }
uint32_t getUint(HashedString key) { return get<uint32_t>(key); }
float getFloat(HashedString key) { return get<float>(key); }
std::string getString(HashedString key) { return get<std::string>(key); }

std::optional<int32_t> findInt(HashedString key) {
  const SettingsEntry* entry = findEntry(key);
  if (entry == nullptr) return std::nullopt;
  if (const int32_t* value = std::get_if<int32_t>(&entry->value)) return *value;
  LOG_WARN << "Setting " << key.str() << " is not a whole number; the default is kept";
  return std::nullopt;
}

namespace {

void loadFile() {
  registerOnScratchState();
  if (file::virtualFileSystem) file::virtualFileSystem->mount("", ".", 7, 0);
  fileContent = nullptr;
  fileState = FileState::Unreadable;
  try {
    if (!fs::exists(SettingsFile)) {
      fileState = FileState::Read;
      return;
    }
    const ReadStream bytes = file::load(SettingsFile);
    fileContent = Json::parse(bytes.data(), bytes.data() + bytes.size());
    if (!fileContent.is_object() && !fileContent.empty()) throw std::runtime_error("the top level is not an object");
    LOG_NOTE << "Loading Settings.json";
    for (const auto& [group, members] : fileContent.items()) {
      if (!members.is_object()) continue;
      for (const auto& [key, value] : members.items()) apply(group, key, value);
    }
    fileState = FileState::Read;
  } catch (const std::exception& error) {
    LOG_WARN << "Failed to load settings. Using default settings.";
    LOG_WARN << SettingsFile << ": " << error.what();
    fileContent = nullptr;
    // An empty file has nothing to lose.
    if (isEmptyFile()) fileState = FileState::Read;
  }
}

}  // namespace

void load() {
  loadFile();
  applyCommandLine();
}

void save() {
  if (fileState == FileState::NotRead) return;
  if (fileState == FileState::Unreadable) {
    LOG_WARN << SettingsFile << " could not be read at start-up; it is kept as it is";
    return;
  }
  try {
    Json root = fileContent;
    for (const auto& [key, entry] : store()) {
      const std::optional<Json> value = toJson(entry.value);
      if (!value || key.str() == nullptr || entry.transient) continue;
      if (!root.is_object()) root = Json::object();
      Json& group = root[entry.group];
      if (!group.is_object()) group = Json::object();
      group[key.str()] = *value;
    }
    // Texts that are not valid UTF-8 are written with replacement characters rather than failing.
    if (file::saveTempMove(SettingsFile, root.dump(4, ' ', false, Json::error_handler_t::replace))) {
      fileContent = std::move(root);
    }
  } catch (const std::exception& error) {
    LOG_WARN << "Failed to save settings: " << error.what();
  }
}

void clear() {
  store().clear();
  fileState = FileState::NotRead;
  fileContent = nullptr;
}

}  // namespace settings

namespace modules {
Module Setting(
    "Setting", {&Var, &Log}, [] {}, [] { settings::save(); },
    [] {
      settings::load();
      return Module::FlushResult::Complete;
    });
}  // namespace modules

}  // namespace torvo
