/*
 * Registers EditLabel for Lua scripts, which can build a field, read and write its text,
 * placeholder and focus, and reach its events.
 */
#include "binding/Binding.h"
#include "ui/widgets/EditLabel.h"

#include <string>

namespace torvo {

// The factory takes both name and placeholder. The four events are bound read-only: a script works
// with the event object the field owns and cannot put another in its place.
void lua_expose_usertypes_EditLabel(binding::StateView state) {
  state.usertype<EditLabel>("EditLabel")
      .bases<Label, Element>()
      .factory([](const std::string& name, const std::string& placeholder) { return EditLabel::create(name, placeholder); })
      .fn("getText", [](const EditLabel& field) { return field.getText(); })
      .fn("setText", [](EditLabel& field, const std::string& text) { field.setText(text); })
      .fn("setFocus", &EditLabel::setFocus)
      .fn("hasFocus", &EditLabel::hasFocus)
      .fn("getPlaceholder", [](const EditLabel& field) { return field.getPlaceholder(); })
      .fn("setPlaceholder", &EditLabel::setPlaceholder)
      .readonly("onGainFocus", &EditLabel::onGainFocus)
      .readonly("onLoseFocus", &EditLabel::onLoseFocus)
      .readonly("onTextChange", &EditLabel::onTextChange)
      .readonly("onTextSubmit", &EditLabel::onTextSubmit);
}

}  // namespace torvo
