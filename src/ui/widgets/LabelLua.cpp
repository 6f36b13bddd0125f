/*
 * Registers Label and Paragraph for Lua, each with a short and a long constructor form.
 */
#include "binding/Binding.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/Paragraph.h"

#include <memory>
#include <string>

namespace torvo {

// Without a size the label fits itself to its text; with one it aligns the text inside. Each form
// needs its own lambda because C++ default arguments are not part of a function's type.
void lua_expose_usertypes_Label(binding::StateView state) {
  state.usertype<Label>("Label")
      .bases<Element>()
      .factory([](const std::string& name, const std::string& text) { return Label::create(name, text); },
               [](const std::string& name, const std::string& text, PixelVector size) { return Label::create(name, text, size); })
      .fn("getText", [](const Label& label) { return label.getText(); })
      .fn("setText", &Label::setText);
}

// Both forms require the maximum width; the shorter one leaves the alignment to Paragraph's
// constructor.
void lua_expose_usertypes_Paragraph(binding::StateView state) {
  state.usertype<Paragraph>("Paragraph")
      .bases<Element>()
      .factory([](const std::string& name, const std::string& text,
                  float maxWidth) { return std::make_shared<Paragraph>(name, text, maxWidth); },
               [](const std::string& name, const std::string& text, float maxWidth, Alignment alignment) {
                 return std::make_shared<Paragraph>(name, text, maxWidth, alignment);
               })
      .fn("setText", &Paragraph::setText);
}

}  // namespace torvo
