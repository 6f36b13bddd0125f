#pragma once

#include "base/HashedString.h"
#include "base/settings/SettingsValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The player's options: typed entries, each saved under a group, kept in "settings.json" in the
// working folder as a JSON object of groups, each an object of keys. The module "Setting" loads the
// file in its flush and saves it when it stops. Loading also hands every value to the settings
// variable of the same path ("Graphics.ResolutionWidth"), so the file overrides start-up items.
//
// Keys are unique across groups: the group is where an entry is saved, not part of its name.
// Main thread only.
namespace torvo {

struct SettingsEntry {
  std::string group;
  HashedString key;
  SettingsValue value;
  // Given on the command line for this run only: the save leaves the file's own value.
  bool transient = false;
};

namespace settings {

bool hasEntry(HashedString key);
// Adds {group, key, empty} when the key is new; an existing entry keeps its group and value.
void addEntry(const std::string& group, HashedString key);
// The entry, or null.
const SettingsEntry* findEntry(HashedString key);

// Setters create the entry when needed (with the empty group) and replace its value whatever its
// type was.
void setBool(HashedString key, bool value);
void setInt(HashedString key, int32_t value);
void setUint(HashedString key, uint32_t value);
void setFloat(HashedString key, float value);
void setString(HashedString key, std::string value);

// Getters create a missing entry (empty, with the empty group) and throw BadCast ("bad cast")
// unless the entry holds the getter's type.
bool getBool(HashedString key);
int32_t getInt(HashedString key);
uint32_t getUint(HashedString key);
float getFloat(HashedString key);
std::string getString(HashedString key);

// For start-up: the entry's Int, or nothing when the key is absent. An entry of another type
// is logged and ignored (the caller keeps its own default) instead of stopping start-up.
std::optional<int32_t> findInt(HashedString key);

// Reads "settings.json" into the store and the settings variables (the Setting module's flush).
// An entry that a variable refuses is logged and skipped; every other entry is still read.
void load();
// Writes the store to "settings.json" (the Setting module's stop). Members of the file that the
// store does not hold are written back unchanged; a file that could not be read at load is
// left as it is.
void save();

// Empties the store and forgets the last load.
void clear();

}  // namespace settings
}  // namespace torvo
