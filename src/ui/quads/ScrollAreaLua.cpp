/*
 * Registers ScrollArea and its axis flags with the script binding, so that scripts can build an
 * area, scroll it, and free or rebuild its texture. Both base classes are listed beside the area's
 * own four functions.
 */
#include "binding/Binding.h"
#include "ui/quads/ScrollArea.h"

#include <memory>
#include <string>

namespace torvo {

void lua_expose_usertypes_ScrollArea(binding::StateView state) {
  state.enumeration("ScrollAxes", {{"ScrollNone", ScrollAxes::ScrollNone},
                                   {"ScrollX", ScrollAxes::ScrollX},
                                   {"ScrollY", ScrollAxes::ScrollY},
                                   {"ScrollXY", ScrollAxes::ScrollXY}});
  state.usertype<ScrollArea>("ScrollArea")
      .bases<ElementGroup, Element>()
      .factory([](const std::string& name, PixelVector size, ScrollAxes scroll, ScrollAxes bars) {
        // Made as a shared_ptr, so the script and a parent group can share ownership.
        return std::make_shared<ScrollArea>(name, size, scroll, bars);
      })
      .fn("cleanup", &ScrollArea::cleanup)
      .fn("resetup", &ScrollArea::resetup)
      .fn("scrollX", &ScrollArea::scrollX)
      .fn("scrollY", &ScrollArea::scrollY);
}

}  // namespace torvo
