/*
 * Registers Panel and Section with the script state, so that scripts can construct both and ask a
 * section for its type and fixed-width flag. Both creation paths go through std::make_shared, so a
 * new element is shared-owned from the start.
 */
#include "binding/Binding.h"
#include "ui/widgets/Panel.h"

#include <memory>
#include <string>

namespace torvo {

void lua_expose_usertypes_Panel(binding::StateView state) {
  state.usertype<Panel>("Panel")
      .bases<ElementGroup, Element>()
      .factory([](const std::string& name) { return std::make_shared<Panel>(name); },
               [](const std::string& name, PixelVector size) { return std::make_shared<Panel>(name, size); },
               [](const std::string& name, PixelVector size, const Padding& padding) {
                 return std::make_shared<Panel>(name, size, padding);
               });
}

void lua_expose_usertypes_Section(binding::StateView state) {
  // One overload per argument count stands in for C++ default arguments, which a lambda call does
  // not carry over: with type and name alone, fixedWidth ends up false. The two getters are
  // virtual, so a derived section's override answers through these bindings.
  state.usertype<Section>("Section")
      .bases<ElementGroup, Element>()
      .factory([](SectionType type, const std::string& name) { return std::make_shared<Section>(type, name); },
               [](SectionType type, const std::string& name, PixelVector size) {
                 return std::make_shared<Section>(type, name, size);
               },
               [](SectionType type, const std::string& name, PixelVector size, const Padding& padding) {
                 return std::make_shared<Section>(type, name, size, padding);
               },
               [](SectionType type, const std::string& name, PixelVector size, const Padding& padding, bool fixedWidth) {
                 return std::make_shared<Section>(type, name, size, padding, fixedWidth);
               })
      .fn("getSectionType", &Section::getSectionType)
      .fn("hasFixedWidth", &Section::hasFixedWidth);
}

}  // namespace torvo
