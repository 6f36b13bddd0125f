#pragma once

// A stylesheet: for every stylable attribute name, selectors with Lua values, merged from the Lua
// tables scripts supply. A view or dialogue owns one and every element under it shares it.
//
//   { fontColor = { label = Color.new(255, 255, 255), ["label:warning"] = red,
//                   ["button:pressed"] = grey, label2 = { dialog = blue } } }
//
// A selector text is "name", "name:class-or-state" or "name:class:state" (state words
// "highlighted", "disabled", "pressed", "hidden"); the name is an element id or a type name, and
// "default" gives the attribute's default. A table value holds selectors that an ancestor of the
// matched element must match. Styling an element (a resolver) collects every selector that can
// apply with the conditions it needs, sorted by priority: nearer elements first, then id before
// type and more specific before less, then longer (nested) paths first.

#include "base/HashedString.h"
#include "binding/Binding.h"
#include "ui/ElementAttribute.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvo {

class Element;

struct StyleSelector;

// Selectors by the low 32 bits of their text's hash, kept in the order they were first loaded, so
// that candidates of equal rank come out in a stable order.
struct SelectorMap {
  std::vector<StyleSelector> selectors;

  StyleSelector& findOrAdd(uint32_t key);
};

struct StyleSelector {
  uint32_t key = 0;
  uint64_t nameHash = 0;
  uint64_t classHash = 0;
  uint8_t state = ElementState::Visible;
  SelectorMap ancestors;
  binding::Object value;  // empty when the selector only holds nested selectors
  std::string text;       // for messages
  mutable bool reportedBadValue = false;

  uint8_t specificity() const;
};

class Stylesheet {
public:
  Stylesheet() = default;
  Stylesheet(const Stylesheet&) = delete;
  Stylesheet& operator=(const Stylesheet&) = delete;

  // Merges a table of attribute names to selector tables; a later table adds selectors and
  // replaces the values of selectors with the same text. Anything but a table is logged and skipped.
  void load(const binding::Object& table);
  void loadSelectors(SelectorMap& map, const binding::Object& table);

  // Fills the attribute's candidates (replacing any from an earlier styling) and its default from
  // the "default" selector. True when a candidate depends on an ancestor's state or class.
  template <class T>
  bool resolve(const std::shared_ptr<Element>& element, HashedString name, ElementAttribute<T>& attribute) const;

  const SelectorMap* find(HashedString name) const;
  bool empty() const { return attributes_.empty(); }

  // Drops every Lua value (the state they live in is closing).
  void clear() { attributes_.clear(); }

private:
  absl::flat_hash_map<uint64_t, SelectorMap> attributes_;
};

namespace style {

// A collected candidate before its value is read: the path and the selector holding the value.
struct Candidate {
  std::vector<StylePathEntry> path;
  const StyleSelector* selector;
};

// Every selector of `map` that applies to `element`, with its conditions (unsorted), and the
// "default" selector when there is one.
void collect(const std::shared_ptr<Element>& element, const SelectorMap& map, std::vector<Candidate>& out,
             const StyleSelector*& defaultSelector);

// Orders candidates by their paths (stable).
void sort(std::vector<Candidate>& candidates);

bool dependsOnAncestor(const std::vector<StylePathEntry>& path);

// A style value read as an attribute's type; nothing when the Lua value has the wrong type.
std::optional<ExpandData> read(const binding::Object& value, ExpandData*);
std::optional<Padding> read(const binding::Object& value, Padding*);
std::optional<SpanData> read(const binding::Object& value, SpanData*);
std::optional<PixelVector> read(const binding::Object& value, PixelVector*);
std::optional<Vector> read(const binding::Object& value, Vector*);
std::optional<std::string> read(const binding::Object& value, std::string*);
std::optional<uint32_t> read(const binding::Object& value, uint32_t*);
std::optional<int32_t> read(const binding::Object& value, int32_t*);
std::optional<float> read(const binding::Object& value, float*);
std::optional<Color> read(const binding::Object& value, Color*);
std::optional<Alignment> read(const binding::Object& value, Alignment*);
std::optional<bool> read(const binding::Object& value, bool*);
std::optional<PixelRect> read(const binding::Object& value, PixelRect*);

// Logs a value of the wrong type once per selector.
void reportBadValue(const StyleSelector& selector, HashedString attribute);

}  // namespace style

template <class T>
bool Stylesheet::resolve(const std::shared_ptr<Element>& element, HashedString name,
                         ElementAttribute<T>& attribute) const {
  attribute.matches.clear();
  const SelectorMap* map = find(name);
  if (map == nullptr || !element) return false;
  std::vector<style::Candidate> candidates;
  const StyleSelector* defaultSelector = nullptr;
  style::collect(element, *map, candidates, defaultSelector);
  style::sort(candidates);
  bool dependent = false;
  for (style::Candidate& candidate : candidates) {
    std::optional<T> value = style::read(candidate.selector->value, static_cast<T*>(nullptr));
    if (!value) {
      style::reportBadValue(*candidate.selector, name);
      continue;
    }
    dependent = dependent || style::dependsOnAncestor(candidate.path);
    attribute.matches.push_back({std::move(candidate.path), std::move(*value)});
  }
  if (defaultSelector != nullptr) {
    if (std::optional<T> value = style::read(defaultSelector->value, static_cast<T*>(nullptr))) {
      attribute.defaultValue = std::move(*value);
    } else {
      style::reportBadValue(*defaultSelector, name);
    }
  }
  return dependent;
}

}  // namespace torvo
