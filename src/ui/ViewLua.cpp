#include "binding/Binding.h"
#include "ui/Hud.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace torvo {

// Views and HUDs come from the UI manager; Lua shares their ownership, so a view a script kept
// after the manager dropped it (a scene switch) stays valid, detached from the screen.
void lua_expose_usertypes_View(binding::StateView state) {
  state.enumeration("DialogPlacement", {{"None", DialogPlacement::None},
                                        {"Center", DialogPlacement::Center},
                                        {"Left", DialogPlacement::Left},
                                        {"Right", DialogPlacement::Right},
                                        {"Fullscreen", DialogPlacement::Fullscreen}});
  state.usertype<View>("View")
      .bases<ElementGroup, Element>()
      .fn("getName", [](const View& v) { return v.getName(); })
      .fn("getPlacement", &View::getPlacement)
      .fn("getFocus", &View::getFocus)
      .fn("setFocus", &View::setFocus)
      .fn("hasFocus", &View::hasFocus)
      .fn("loseFocus", &View::loseFocus);
}

void lua_expose_usertypes_Hud(binding::StateView state) {
  state.usertype<Hud>("Hud")
      .bases<View, ElementGroup, Element>()
      .fn("addWidget", &Hud::addWidget)
      .fn("getWidget", &Hud::getWidget)
      .fn("hasWidget", &Hud::hasWidget)
      .fn("removeWidget", &Hud::removeWidget);
}

}  // namespace torvo
