#pragma once

// Texts shown to the player, looked up by key in the current language. Each language is a
// Localization that a Lua module builds and returns under the field `locale`; locale::load
// registers them by code at start-up and `change` makes one current. Main thread only.

#include "base/HashedString.h"
#include "base/Module.h"
#include "binding/Binding.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace torvo {

namespace modules {
extern Module Locale;  // its stop forgets every localization; starts after Audio, before Input
}

namespace locale {

struct LocalizationEntry {
  HashedString category;
  HashedString key;
  std::string value;
  uint64_t uid = 0;
};

class Localization {
public:
  Localization(std::string name, std::string code) : name(std::move(name)), code(std::move(code)) {}

  // Stores the entry under the key's hash, replacing an entry of the same key.
  void add(const std::string& key, const std::string& value, const std::string& category);
  const LocalizationEntry* find(HashedString key) const;

  std::string name;
  std::string code;
  bool wordWrap = true;
  binding::Object styling;  // extra UI style rules (a Lua table), or nil
  absl::flat_hash_map<uint64_t, LocalizationEntry> entries;
};

// Requires every "*.lua" directly in the folder and registers the `locale` each one exports.
void load(std::string_view folder);
void stopModule();

// Makes the localization registered under the code current; an unknown code leaves none current.
void change(const std::string& code);
// The current localization's code; empty while none is current.
std::string current();
std::shared_ptr<Localization> getLocalization();
std::shared_ptr<Localization> getLocalization(const std::string& code);
// The current localization's styling table; nil while there is none.
binding::Object getStyling();

bool has(HashedString key);
// The entry's value, or the key itself (for a HashedString its text) when there is none.
std::string get(const std::string& key);
std::string get(HashedString key);
// The translation of the key formatted with fmt; fmt's format_error, with fmt's text, when the
// text does not fit the arguments.
std::string format(const std::string& key, const std::string& a);
std::string format(const std::string& key, const std::string& a, const std::string& b);
std::string format(const std::string& key, const std::string& a, const std::string& b, const std::string& c);

// Drops the styling references into a Lua state that is closing.
void releaseReferences(lua_State* L);

}  // namespace locale
}  // namespace torvo
