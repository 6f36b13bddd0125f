#pragma once

// Styled properties of an element. An attribute keeps the candidate values the stylesheet cascade
// found for its element, each with the conditions under which it applies, and a default; `refresh`
// picks the first candidate whose conditions hold in the current states and reports a change.
//
//   ElementAttribute<Color> color{Color(255, 255, 255)};
//   element.resolveAttribute(HashString("fontColor"), color);   // when styled
//   if (color.refresh()) text.color = color.get();              // on every state change
//
// Customizable attributes can be set by scripts; a customized attribute ignores the stylesheet and
// is written into the element's model table.

#include "base/math/Color.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "base/ResourceHandle.h"
#include "binding/Binding.h"
#include "core/resource/Resource.h"
#include "ui/Layout.h"
#include "ui/Model.h"
#include "ui/UIEnums.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvo {

class Element;

// One condition of a candidate: the tested element (the styled one or an ancestor) must carry the
// state bits and the class. The element is held weakly: a strong link would keep every styled
// element alive through its own attributes. A tested element that is gone never matches.
struct StylePathEntry {
  std::weak_ptr<Element> element;
  uint8_t stateMask = ElementState::Visible;  // Visible alone: no state condition
  uint32_t classHash = 0;                    // low 32 bits; 0: no class condition
  uint8_t distance = 0;                      // parent steps from the styled element
  uint8_t score = 0;                         // 10 for an id match, plus the selector's specificity

  bool matches() const;
};

template <class T>
struct StyleMatch {
  std::vector<StylePathEntry> path;
  T value;
};

template <class T>
class ElementAttribute {
public:
  using ValueType = T;

  ElementAttribute() = default;
  explicit ElementAttribute(T initial) : defaultValue(initial), value(std::move(initial)) {}
  virtual ~ElementAttribute() = default;

  // Picks the value that applies now; true when the effective value changed.
  virtual bool refresh() { return refreshFromMatches(); }
  virtual const T& get() const { return value; }
  virtual void set(const T& newValue) { value = newValue; }

  std::vector<StyleMatch<T>> matches;  // in cascade priority order
  T defaultValue{};
  T value{};

protected:
  bool refreshFromMatches() {
    const T* chosen = &defaultValue;
    for (const StyleMatch<T>& match : matches) {
      bool holds = true;
      for (const StylePathEntry& entry : match.path) {
        if (!entry.matches()) {
          holds = false;
          break;
        }
      }
      if (holds) {
        chosen = &match.value;
        break;
      }
    }
    if (*chosen == value) return false;
    set(T(*chosen));  // a copy: `set` may be handed a reference into `matches` otherwise
    return true;
  }
};

namespace ui {
// Model forms of customized values (strings, Color, PixelRect, Vector userdata). A field of another
// type is refused with a logged warning and leaves the attribute as it is.
bool readModelValue(const binding::Object& field, const char* key, std::string& out);
bool readModelValue(const binding::Object& field, const char* key, Color& out);
bool readModelValue(const binding::Object& field, const char* key, PixelRect& out);
bool readModelValue(const binding::Object& field, const char* key, Vector& out);
void writeModelValue(const binding::Object& model, const char* key, const std::string& value);
void writeModelValue(const binding::Object& model, const char* key, const Color& value);
void writeModelValue(const binding::Object& model, const char* key, const PixelRect& value);
void writeModelValue(const binding::Object& model, const char* key, const Vector& value);
}  // namespace ui

template <class T>
class CustomizableElementAttribute : public ElementAttribute<T> {
public:
  using ElementAttribute<T>::ElementAttribute;

  bool refresh() override { return customized ? false : this->refreshFromMatches(); }
  const T& get() const override { return customized ? customValue : this->value; }

  virtual void setDefault(const T& newValue) { this->value = this->defaultValue = newValue; }
  virtual void customize(const T& newValue) {
    customValue = this->value = newValue;
    customized = true;
  }
  virtual void saveToModel(const char* key, const binding::Object& model) const {
    if (customized) ui::writeModelValue(model, key, get());
  }
  virtual void loadFromModel(const char* key, const binding::Object& model);

  T customValue{};
  bool customized = false;
};

// The string is the key of an atlas region; `atlas` its id (0xFFFF: none).
class AtlasElementAttribute : public CustomizableElementAttribute<std::string> {
public:
  static constexpr uint16_t None = 0xFFFF;

  AtlasElementAttribute() = default;
  explicit AtlasElementAttribute(const std::string& key) { customize(key); }
  explicit AtlasElementAttribute(uint16_t id) { setAtlas(id); }

  void set(const std::string& key) override;
  void customize(const std::string& key) override;
  void saveToModel(const char* key, const binding::Object& model) const override;
  void loadFromModel(const char* key, const binding::Object& model) override;
  void setAtlas(uint16_t id) {
    atlas = id;
    customized = true;
  }

  uint16_t atlas = None;
};

// The string is the path of a resource, loaded when it becomes the effective value.
template <resource::ResourceType Type>
class ResourceElementAttribute : public CustomizableElementAttribute<std::string> {
public:
  using CustomizableElementAttribute<std::string>::CustomizableElementAttribute;

  void set(const std::string& path) override {
    value = path;
    resource = load(path);
  }
  void customize(const std::string& path) override {
    customValue = value = path;
    resource = load(path);
    customized = true;
  }

  ResourceHandle resource;

private:
  static ResourceHandle load(const std::string& path) {
    return path.empty() ? ResourceHandle() : resource::loadAsync(Type, path);
  }
};

using FontElementAttribute = ResourceElementAttribute<resource::ResourceType::Font>;

template <class T>
void CustomizableElementAttribute<T>::loadFromModel(const char* key, const binding::Object& model) {
  const binding::Object field = ui::modelField(model, key);
  if (field.isNil() || field.empty()) return;
  T read{};
  if (ui::readModelValue(field, key, read)) customize(read);
}

}  // namespace torvo
