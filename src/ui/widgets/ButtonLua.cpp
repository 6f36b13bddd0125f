/*
 * Registers Button with the script binding as an Element, built by make_shared because store()
 * calls shared_from_this() once there is a parent.
 */
#include "binding/Binding.h"
#include "ui/widgets/Button.h"

#include <memory>
#include <string>

namespace torvo {

void lua_expose_usertypes_Button(binding::StateView state) {
  state.usertype<Button>("Button")
      .bases<Element>()
      .factory([](const std::string& name, const std::string& text) { return std::make_shared<Button>(name, text); })
      .fn("getText", [](const Button& button) { return button.getText(); })
      .fn("setText", &Button::setText);
}

}  // namespace torvo
