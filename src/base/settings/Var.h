#pragma once

#include "base/settings/SettingsValue.h"

#include <cstdint>
#include <string>
#include <string_view>

// Settings variables: typed values compiled into the program, registered in a tree of named
// sections and found by dotted, case-insensitive paths ("Graphics.VSync"). The command line,
// settings.json and Lua's var.set may change them; their owners read them directly.
namespace torvo::var {

inline constexpr uint16_t MaxSections = 512;
inline constexpr uint16_t MaxItems = 8192;
inline constexpr uint8_t Settable = 1;  // flag: may be set from outside

// Input of fromString: the whole text, read from `position`.
struct TextReader {
  const char* data = nullptr;
  uint64_t size = 0;
  uint64_t position = 0;

  explicit TextReader(std::string_view text) : data(text.data()), size(text.size()) {}
  bool atEnd() const { return position >= size; }
  char peek() const { return atEnd() ? '\0' : data[position]; }
};

class Section {
public:
  explicit Section(const char* name);  // under the root
  Section(const Section& parent, const char* name);
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

  static Section& root();  // id 0, "Root"

  uint16_t id = 0;
  const char* name = nullptr;
  uint16_t parent = 0;
  uint16_t nextSibling = 0;
  uint16_t firstChild = 0;
  uint16_t lastChild = 0;
  uint16_t firstItem = 0;
  uint16_t lastItem = 0;

private:
  constexpr Section() : name("Root") {}
  void attach(Section& parent, const char* name);
  static Section rootSection_;
};

Section* findSection(uint16_t id);

class BaseItem {
public:
  BaseItem(const Section& section, const char* name, uint8_t flags = Settable, const char* description = "");
  virtual ~BaseItem() = default;
  BaseItem(const BaseItem&) = delete;
  BaseItem& operator=(const BaseItem&) = delete;

  bool isSet(uint8_t mask) const { return (setMask & mask) != 0; }
  virtual uint32_t tag() const = 0;
  virtual const char* typeName() const = 0;
  // Conversion never fails: text that does not read leaves the value as it was.
  virtual void fromString(TextReader& reader) = 0;
  // Throws BadCast unless the value holds the item's own type.
  virtual void fromValue(const SettingsValue& value) = 0;

  uint16_t id = 0;
  const char* name = nullptr;
  const char* description = "";
  uint8_t flags = 0;
  uint8_t setMask = 0;
  uint16_t section = 0;
  uint16_t nextItem = 0;
};

template <class T>
struct ItemTraits;

template <class T>
class Item final : public BaseItem {
public:
  Item(const Section& section, const char* name, T defaultValue, uint8_t flags = Settable,
       const char* description = "")
      : BaseItem(section, name, flags, description), value(std::move(defaultValue)) {}

  static constexpr uint32_t Tag = ItemTraits<T>::Tag;
  uint32_t tag() const override { return Tag; }
  const char* typeName() const override { return ItemTraits<T>::Name; }
  void fromString(TextReader& reader) override;
  void fromValue(const SettingsValue& value) override;

  const T& get() const { return value; }
  operator const T&() const { return value; }

  T value;
};

// Type tags: the characters packed one per byte, the first in the highest byte.
template <> struct ItemTraits<bool> { static constexpr uint32_t Tag = 0x626F6F6C; static constexpr const char* Name = "bool"; };
template <> struct ItemTraits<int32_t> { static constexpr uint32_t Tag = 0x33325F74; static constexpr const char* Name = "int32_t"; };
template <> struct ItemTraits<std::string> { static constexpr uint32_t Tag = 0x00537472; static constexpr const char* Name = "String"; };
template <> struct ItemTraits<uint64_t> { static constexpr uint32_t Tag = 0x36345F74; static constexpr const char* Name = "uint64_t"; };

template <> void Item<bool>::fromString(TextReader&);
template <> void Item<int32_t>::fromString(TextReader&);
template <> void Item<std::string>::fromString(TextReader&);
template <> void Item<uint64_t>::fromString(TextReader&);

extern template class Item<bool>;
extern template class Item<int32_t>;
extern template class Item<std::string>;
extern template class Item<uint64_t>;

BaseItem* findItem(std::string_view path);
BaseItem* findItem(uint16_t id);

// Lua's var.set: false when the path names no item or the item may not be set from outside.
bool set(std::string_view path, std::string_view text);
// Throws BadCast when the value is of another type than the item.
bool setValue(std::string_view path, const SettingsValue& value);

// The Var module's start: applies the command-line items in order.
void applyCommandLine();

}  // namespace torvo::var
