/*
 * Keeps a tree of named sections and typed variables and assigns the variables by dotted path.
 * Constructors enter objects in tables under 16-bit ids and chain them to their section by id,
 * with 0 ending a chain. findItem walks those chains; set, setValue and applyCommandLine use it to
 * reach an item, check its Settable flag and convert through fromString or fromValue. The tables
 * hold plain pointers and names are not copied, so registered objects and their names must outlive
 * every lookup.
 */
#include "base/settings/Var.h"

#include "base/settings/CommandLine.h"
#include "base/Errors.h"

#include <array>
#include <cstring>
#include <limits>
#include <strings.h>

namespace torvo::var {

// Constant-initialized, so that sections and items in any translation unit can register during
// static initialization whatever the order of those units. Slot 0 of each table is unused by
// items and holds the root for sections.
constinit Section Section::rootSection_{};

namespace {

constinit std::array<Section*, MaxSections> sectionTable{};
constinit uint16_t sectionCount = 0;
constinit std::array<BaseItem*, MaxItems> itemTable{};
constinit uint16_t itemCount = 0;

// b may be a slice of a longer path without a terminator, so strncasecmp is bounded by its size.
// The length test keeps "Graph" from matching "Graphics".
bool equalsIgnoreCase(const char* a, std::string_view b) {
  return std::strlen(a) == b.size() && strncasecmp(a, b.data(), b.size()) == 0;
}

}  // namespace

Section& Section::root() { return rootSection_; }

Section* findSection(uint16_t id) {
  if (id == 0) return &Section::root();
  return id <= sectionCount ? sectionTable[id] : nullptr;
}

Section::Section(const char* name) { attach(root(), name); }

// Goes through the parent's id, not its address: a parent that joined an earlier section of the
// same name carries that section's id, and children must be linked under the listed one.
Section::Section(const Section& parent, const char* name) { attach(*findSection(parent.id), name); }

void Section::attach(Section& parentSection, const char* sectionName) {
  name = sectionName;
  parent = parentSection.id;
  // A second section of the same name joins the first: items registered through it land there.
  for (uint16_t child = parentSection.firstChild; child != 0; child = sectionTable[child]->nextSibling) {
    if (equalsIgnoreCase(sectionTable[child]->name, sectionName)) {
      // The joining object stays out of the table and the sibling chain; its own child and item
      // links remain unused.
      id = child;
      return;
    }
  }
  id = ++sectionCount;
  sectionTable[id] = this;
  if (parentSection.lastChild != 0) sectionTable[parentSection.lastChild]->nextSibling = id;
  else parentSection.firstChild = id;
  parentSection.lastChild = id;
}

BaseItem::BaseItem(const Section& owner, const char* itemName, uint8_t itemFlags, const char* itemDescription)
    : name(itemName), description(itemDescription), flags(itemFlags), section(owner.id) {
  // The id is taken before the name check, so a later item of the same name can still be found by
  // id but not by path.
  id = ++itemCount;
  itemTable[id] = this;
  Section& target = *findSection(section);
  for (uint16_t item = target.firstItem; item != 0; item = itemTable[item]->nextItem)
    if (equalsIgnoreCase(itemTable[item]->name, itemName)) return;  // the first of a name wins
  if (target.lastItem != 0) itemTable[target.lastItem]->nextItem = id;
  else target.firstItem = id;
  target.lastItem = id;
}

BaseItem* findItem(uint16_t id) { return id != 0 && id <= itemCount ? itemTable[id] : nullptr; }

// Each part before a dot must name a child section, and the rest names the item:
// "Graphics.ResolutionWidth" enters Graphics, then searches its items. A path without a dot
// searches the root's items; an empty section part, as in "a..b", finds nothing.
BaseItem* findItem(std::string_view path) {
  const Section* current = &Section::root();
  for (size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.')) {
    const std::string_view part = path.substr(0, dot);
    const Section* next = nullptr;
    if (!part.empty()) {
      for (uint16_t child = current->firstChild; child != 0 && next == nullptr;
           child = sectionTable[child]->nextSibling)
        if (equalsIgnoreCase(sectionTable[child]->name, part)) next = sectionTable[child];
    }
    if (next == nullptr) return nullptr;
    current = next;
    path.remove_prefix(dot + 1);
  }
  for (uint16_t item = current->firstItem; item != 0; item = itemTable[item]->nextItem)
    if (equalsIgnoreCase(itemTable[item]->name, path)) return itemTable[item];
  return nullptr;
}

// True means that a settable item was found, not that the text could be converted: a bool given
// "maybe" keeps its value and the result is still true.
bool set(std::string_view path, std::string_view text) {
  BaseItem* item = findItem(path);
  if (item == nullptr || !(item->flags & Settable)) return false;
  TextReader reader(text);
  item->fromString(reader);
  return true;
}

bool setValue(std::string_view path, const SettingsValue& value) {
  BaseItem* item = findItem(path);
  if (item == nullptr || !(item->flags & Settable)) return false;
  // Throws BadCast when the value holds another type, so callers have to be ready for it.
  item->fromValue(value);
  return true;
}

// Items are applied in order, so the last of a repeated key wins. Keys that name no variable are
// passed over.
void applyCommandLine() {
  for (const CommandLineSlot& slot : commandLineItems()) {
    BaseItem* item = findItem(slot.key);
    if (item == nullptr || !(item->flags & Settable)) continue;
    TextReader reader(std::string_view(slot.value, std::strlen(slot.value)));
    item->fromString(reader);
  }
}

// --- conversions from text -------------------------------------------------------------------

namespace {

void skipSpaces(TextReader& reader) {
  while (reader.peek() == ' ') ++reader.position;
}

// "b" binary and "x" hexadecimal forms: no overflow check, the low bits remain.
template <class T>
bool readRadix(TextReader& reader, T& value) {
  // The prefix must be the very first byte, with no leading 0: "x1F" gives 31 and "b101" gives 5,
  // while "0x1F" falls to the decimal reader, which stops at the x with 0.
  const char prefix = reader.peek();
  if (prefix != 'b' && prefix != 'x') return false;
  ++reader.position;
  value = 0;
  skipSpaces(reader);
  for (;; ++reader.position) {
    const char c = reader.peek();
    unsigned digit;
    if (prefix == 'b' && (c == '0' || c == '1')) digit = c - '0';
    else if (prefix == 'x' && c >= '0' && c <= '9') digit = c - '0';
    else if (prefix == 'x' && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (prefix == 'x' && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    using U = std::make_unsigned_t<T>;
    // Shifting in the unsigned type lets the top bit be filled, so "xFFFFFFFF" becomes -1 in an
    // int32_t.
    value = static_cast<T>((static_cast<U>(value) << (prefix == 'b' ? 1 : 4)) | digit);
  }
  return true;
}

void skipBlanks(TextReader& reader) {
  while (reader.peek() == '\n' || reader.peek() == '\r' || reader.peek() == ' ') ++reader.position;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Only lowercase true and false at the current position change the value; setMask becomes 255 for
// other text too.
template <>
void Item<bool>::fromString(TextReader& reader) {
  const std::string_view rest(reader.data + reader.position, reader.size - reader.position);
  if (rest.starts_with("true")) {
    value = true;
    reader.position += 4;
  } else if (rest.starts_with("false")) {
    value = false;
    reader.position += 5;
  }
  setMask = 255;
}

template <>
void Item<std::string>::fromString(TextReader& reader) {
  // Empty text keeps the current string, whereas the number readers turn it into 0.
  if (!reader.atEnd()) {
    value.assign(reader.data + reader.position, reader.size - reader.position);
    reader.position = reader.size;
  }
  setMask = 255;
}

template <>
void Item<int32_t>::fromString(TextReader& reader) {
  setMask = 255;
  if (readRadix(reader, value)) return;
  skipBlanks(reader);
  value = 0;
  if (reader.atEnd()) return;
  const bool negative = reader.peek() == '-';
  if (negative) ++reader.position;
  int32_t result = 0;
  for (; isDigit(reader.peek()); ++reader.position) {
    const int digit = reader.peek() - '0';
    // Tests before multiplying, since 214748364 * 10 + 7 is exactly the int32_t maximum. A larger
    // number is clamped and its remaining digits stay unread.
    if (result > 214748364 || (result == 214748364 && digit > 7)) {
      result = std::numeric_limits<int32_t>::max();
      break;
    }
    result = result * 10 + digit;
  }
  // The sign is applied after the clamp, so the negation cannot overflow.
  value = negative ? -result : result;
}

template <>
void Item<uint64_t>::fromString(TextReader& reader) {
  setMask = 255;
  if (readRadix(reader, value)) return;
  skipBlanks(reader);
  uint64_t result = 0;
  for (; isDigit(reader.peek()); ++reader.position) {
    const unsigned digit = reader.peek() - '0';
    // The same test for 64 bits: 0x1999999999999999 * 10 + 5 is the uint64_t maximum. No sign is
    // accepted, so "-5" reads as 0.
    if (result > 0x1999999999999999ull || (result == 0x1999999999999999ull && digit > 5)) {
      result = std::numeric_limits<uint64_t>::max();
      break;
    }
    result = result * 10 + digit;
  }
  value = result;
}

// Takes an exact type match without number conversion: an Item<uint64_t> refuses an int32_t. The
// throw comes before any write, so a refused item keeps both its value and its setMask.
template <class T>
void Item<T>::fromValue(const SettingsValue& settingsValue) {
  const T* typed = std::get_if<T>(&settingsValue);
  if (typed == nullptr) throw BadCast();
  value = *typed;
  setMask = 255;
}

// fromValue is defined in this source file, so another item type needs its own instantiation here,
// and T must be one of SettingsValue's alternatives for get_if to compile.
template class Item<bool>;
template class Item<int32_t>;
template class Item<std::string>;
template class Item<uint64_t>;

}  // namespace torvo::var
