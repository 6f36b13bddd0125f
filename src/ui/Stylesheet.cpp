/*
 * Turns Lua style tables into selector trees and finds, for an element, which of their values
 * could apply. Loading walks each table, parses the selector texts and merges them into the map of
 * their attribute. Styling then collects candidates by matching names up the parent chain, sorts
 * them and converts their Lua values to the attribute's type. State and class are not tested at
 * that point: they are stored in the candidate's path and checked by `matches`, so a state change
 * needs no new collection, whereas a changed parent chain does.
 */
#include "ui/Stylesheet.h"

#include "base/log/Log.h"
#include "ui/Element.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace torvo {
namespace {

constexpr uint64_t DefaultName = hash_str("default");
// Must stay above the highest specificity, 4: a bare id scores 10 and so beats a type name with
// class and state at the same distance.
constexpr uint8_t IdScore = 10;

// The bit of a state word, 0 for any other text.
uint8_t stateWord(std::string_view word) {
  if (word == "highlighted") return ElementState::Highlighted;
  if (word == "disabled") return ElementState::Disabled;
  if (word == "pressed") return ElementState::Pressed;
  if (word == "hidden") return ElementState::Hidden;
  return 0;
}

void parseSelector(StyleSelector& selector, std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    selector.nameHash = hash_str(text);
    return;
  }
  selector.nameHash = hash_str(text.substr(0, colon));
  // Visible stands for "no state condition" here, in the specificity and in the matching.
  selector.state = ElementState::Visible;
  const std::string_view rest = text.substr(colon + 1);
  const size_t second = rest.find(':');
  if (second == std::string_view::npos) {
    // A lone suffix that is a state word is taken as the state, anything else as a class. A class
    // named like a state word can therefore only be addressed in the three-part form.
    if (const uint8_t state = stateWord(rest); state != 0 && !rest.empty()) selector.state = state;
    else selector.classHash = hash_str(rest);
    return;
  }
  // In the three-part form the middle is a class even if it is a state word:
  // "label:pressed:disabled" means class "pressed" in the disabled state. An unknown last word
  // adds no state condition.
  selector.classHash = hash_str(rest.substr(0, second));
  const uint8_t state = stateWord(rest.substr(second + 1));
  selector.state = state != 0 ? state : uint8_t{ElementState::Visible};
}

// The key of a table entry as text (numbers converted without touching the key itself).
bool keyText(lua_State* L, int index, std::string& out) {
  const int type = lua_type(L, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
  // `lua_tolstring` turns a number into a string in place, which would confuse `lua_next` if done
  // to the key itself, so a copy is converted.
  lua_pushvalue(L, index);
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  out.assign(text, length);
  lua_pop(L, 1);
  return true;
}

// Calls visit(key text, value object) for every entry of the table with a text key.
template <class Visit>
void forEachEntry(const binding::Object& table, Visit&& visit) {
  lua_State* L = table.lua();
  table.push(L);
  // An absolute index, since the table's distance from the top changes as keys and values are
  // pushed.
  const int at = lua_gettop(L);
  lua_pushnil(L);
  std::string key;
  while (lua_next(L, at) != 0) {
    if (keyText(L, -2, key)) {
      binding::Object value(L, -1);
      // The visitor may recurse into a nested table but must leave the stack as it found it,
      // because the key below the value is needed for the next step.
      visit(key, value);
    } else {
      LOG_WARN << "Stylesheet key of type " << lua_typename(L, lua_type(L, -2)) << " ignored";
    }
    // Removes the value only; `lua_next` consumes the key.
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

// The first element at or above `from` (at distance `distance`) that the selector names.
std::shared_ptr<Element> findNamed(std::shared_ptr<Element> from, uint64_t name, uint8_t& distance, uint8_t& base) {
  for (std::shared_ptr<Element> element = std::move(from); element; element = element->getParent()) {
    // On one element the id is tried before the type name, so an element matching by both gets the
    // higher base.
    if (element->getId().hash == name) {
      base = IdScore;
      return element;
    }
    if (element->getTypeName().hash == name) {
      base = 0;
      return element;
    }
    // Saturates at 255 so that a very deep tree does not wrap round to a near distance.
    if (distance < 255) ++distance;
  }
  return nullptr;
}

void collectFrom(const std::shared_ptr<Element>& element, const StyleSelector& selector, uint8_t distance, uint8_t base,
                 std::vector<StylePathEntry> path, std::vector<style::Candidate>& out) {
  // The path is a by-value parameter, so each nested branch extends its own copy. Its first entry
  // is the styled element or the nearest ancestor with the name, and later entries lie further up.
  path.push_back({element, selector.state, static_cast<uint32_t>(selector.classHash), distance,
                  static_cast<uint8_t>(base + selector.specificity())});
  // A selector may hold both a value and nested selectors, and then yields the shorter path as
  // well as the longer ones.
  if (selector.value.valid()) out.push_back({path, &selector});
  for (const StyleSelector& nested : selector.ancestors.selectors) {
    uint8_t ancestorDistance = distance < 255 ? distance + 1 : 255;
    uint8_t ancestorBase = 0;
    // The search starts at the parent, so a nested selector cannot match the same element again.
    // Only the nearest ancestor with the name is followed.
    if (std::shared_ptr<Element> ancestor = findNamed(element->getParent(), nested.nameHash, ancestorDistance, ancestorBase)) {
      collectFrom(ancestor, nested, ancestorDistance, ancestorBase, path, out);
    }
  }
}

template <class T>
std::optional<T> readUsertype(const binding::Object& value) {
  if (value.type() != LUA_TUSERDATA || !value.is<T>()) return std::nullopt;
  return value.as<T>();
}

std::optional<double> readNumber(const binding::Object& value) {
  if (value.type() != LUA_TNUMBER) return std::nullopt;
  return value.as<double>();
}

}  // namespace

bool StylePathEntry::matches() const {
  const std::shared_ptr<Element> tested = element.lock();
  // The path does not keep its elements alive; a condition on a destroyed element fails.
  if (!tested) return false;
  // Every bit of the mask must be set in the element's state. A class hash of 0 accepts any class.
  const bool stateHolds = stateMask == ElementState::Visible || (tested->getState() & stateMask) == stateMask;
  return stateHolds && (classHash == 0 || tested->getClass() == classHash);
}

StyleSelector& SelectorMap::findOrAdd(uint32_t key) {
  for (StyleSelector& selector : selectors) {
    if (selector.key == key) return selector;
  }
  // Growing the vector can move the selectors, so references and candidate pointers into this map
  // do not outlive an insertion.
  StyleSelector& added = selectors.emplace_back();
  added.key = key;
  return added;
}

uint8_t StyleSelector::specificity() const {
  const bool hasState = state != ElementState::Visible;
  // From strongest to weakest: class with state 4, class alone 3, a state other than highlighted
  // 2, highlighted 1, bare name 0.
  if (classHash != 0) return hasState ? 4 : 3;
  if (!hasState) return 0;
  return state == ElementState::Highlighted ? 1 : 2;
}

void Stylesheet::load(const binding::Object& table) {
  if (table.type() != LUA_TTABLE) {
    LOG_WARN << "A stylesheet must be a table, not " << lua_typename(table.lua(), table.type());
    return;
  }
  forEachEntry(table, [this](const std::string& name, const binding::Object& selectors) {
    if (selectors.type() != LUA_TTABLE) {
      LOG_WARN << "Style of \"" << name << "\" must be a table of selectors; ignored";
      return;
    }
    // The reference into the hash map stays valid here because loading selectors adds no
    // attributes.
    loadSelectors(attributes_[hash_str(name)], selectors);
  });
}

void Stylesheet::loadSelectors(SelectorMap& map, const binding::Object& table) {
  forEachEntry(table, [this, &map](const std::string& text, const binding::Object& value) {
    StyleSelector& selector = map.findOrAdd(static_cast<uint32_t>(hash_str(text)));
    selector.text = text;
    parseSelector(selector, text);
    if (value.type() == LUA_TTABLE) {
      // Nested selectors are merged and a value set earlier is kept, so one text can have both.
      // The recursion grows a different vector, leaving `selector` valid.
      loadSelectors(selector.ancestors, value);
    } else {
      selector.value = value;
      // A replaced value may be reported afresh.
      selector.reportedBadValue = false;
    }
  });
}

// The pointer is good until a later load adds an attribute or the sheet is cleared.
const SelectorMap* Stylesheet::find(HashedString name) const {
  const auto found = attributes_.find(name.hash);
  return found == attributes_.end() ? nullptr : &found->second;
}

namespace style {

void collect(const std::shared_ptr<Element>& element, const SelectorMap& map, std::vector<Candidate>& out,
             const StyleSelector*& defaultSelector) {
  for (const StyleSelector& selector : map.selectors) {
    // Only a selector with a value of its own counts as the default.
    if (selector.nameHash == DefaultName && selector.value.valid()) defaultSelector = &selector;
    uint8_t distance = 0;
    uint8_t base = 0;
    if (std::shared_ptr<Element> named = findNamed(element, selector.nameHash, distance, base)) {
      collectFrom(named, selector, distance, base, {}, out);
    }
  }
}

void sort(std::vector<Candidate>& candidates) {
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    const size_t common = std::min(a.path.size(), b.path.size());
    for (size_t i = 0; i < common; ++i) {
      const StylePathEntry& x = a.path[i];
      const StylePathEntry& y = b.path[i];
      // The first differing entry decides, and distance outweighs score: a type match on the
      // element itself (distance 0, score 0) comes before an id match on its parent (distance 1,
      // score 10).
      if (x.distance != y.distance) return x.distance < y.distance;
      if (x.score != y.score) return x.score > y.score;
    }
    // With equal shared entries, the path with more conditions goes first.
    return a.path.size() > b.path.size();
  });
}

bool dependsOnAncestor(const std::vector<StylePathEntry>& path) {
  // An ancestor matched by bare type name scores 0 and does not count; one matched by id, class or
  // state does.
  return std::any_of(path.begin(), path.end(), [](const StylePathEntry& entry) { return entry.distance > 0 && entry.score > 0; });
}

std::optional<ExpandData> read(const binding::Object& value, ExpandData*) { return readUsertype<ExpandData>(value); }
std::optional<Padding> read(const binding::Object& value, Padding*) { return readUsertype<Padding>(value); }
std::optional<SpanData> read(const binding::Object& value, SpanData*) { return readUsertype<SpanData>(value); }
std::optional<PixelVector> read(const binding::Object& value, PixelVector*) { return readUsertype<PixelVector>(value); }
std::optional<Vector> read(const binding::Object& value, Vector*) { return readUsertype<Vector>(value); }
std::optional<Color> read(const binding::Object& value, Color*) { return readUsertype<Color>(value); }
std::optional<PixelRect> read(const binding::Object& value, PixelRect*) { return readUsertype<PixelRect>(value); }

std::optional<std::string> read(const binding::Object& value, std::string*) {
  const int type = value.type();
  if (type == LUA_TSTRING || type == LUA_TNUMBER) return value.as<std::string>();
  // Other types read as an empty string, so a text attribute never reports a bad value.
  return std::string();
}

std::optional<uint32_t> read(const binding::Object& value, uint32_t*) {
  // Keeps the low 32 bits of the converted number.
  if (std::optional<double> number = readNumber(value)) return static_cast<uint32_t>(binding::detail::toUnsigned(*number));
  return std::nullopt;
}

std::optional<int32_t> read(const binding::Object& value, int32_t*) {
  if (std::optional<double> number = readNumber(value)) return static_cast<int32_t>(binding::detail::toInteger(*number));
  return std::nullopt;
}

std::optional<float> read(const binding::Object& value, float*) {
  if (std::optional<double> number = readNumber(value)) return static_cast<float>(*number);
  return std::nullopt;
}

std::optional<Alignment> read(const binding::Object& value, Alignment*) {
  const std::optional<double> number = readNumber(value);
  // Fractions, NaN, infinities and numbers too large for the cast below become None, as do values
  // that are not numbers.
  if (!number || std::trunc(*number) != *number || std::fabs(*number) > 2147483647.0) return Alignment::None;
  return static_cast<Alignment>(static_cast<int32_t>(*number));
}

std::optional<bool> read(const binding::Object& value, bool*) {
  const int type = value.type();
  // Follows Lua's truth rule: only nil, an absent value and false are false, so 0 and "" count as
  // true.
  return !(type == LUA_TNIL || type == LUA_TNONE || (type == LUA_TBOOLEAN && !value.as<bool>()));
}

void reportBadValue(const StyleSelector& selector, HashedString attribute) {
  if (selector.reportedBadValue) return;
  selector.reportedBadValue = true;
  LOG_WARN << "Style value of \"" << (attribute.text ? attribute.text : "?") << "\" for \"" << selector.text
           << "\" has the wrong type; ignored";
}

}  // namespace style
}  // namespace torvo
