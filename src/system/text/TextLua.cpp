/*
 * Registers Text with the script state: scripts default-construct one, fill in its fields and can
 * ask for its width. depth is not bound; the renderer's overload with an offset writes it into the
 * queued copy.
 */
#include "system/text/TextLua.h"

#include "system/text/Text.h"

namespace torvo {

void exposeText(binding::StateView state) {
  state.usertype<Text>("Text")
      .constructors<Text()>()
      .field("value", &Text::value)
      .field("position", &Text::position)
      .field("handle", &Text::handle)
      .field("size", &Text::size)
      .field("color", &Text::color)
      .field("outlineThickness", &Text::outlineThickness)
      .field("outlineColor", &Text::outlineColor)
      .field("shadowOffset", &Text::shadowOffset)
      .field("shadowColor", &Text::shadowColor)
      .field("shadowSoftener", &Text::shadowSoftener)
      .fn("getWidth", &Text::getWidth);
}

}  // namespace torvo
