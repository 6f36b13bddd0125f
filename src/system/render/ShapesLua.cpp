/*
 * Registers the drawable value types with the script state, so that one call makes texts, sprites
 * and outlines available together. Each type gets only its default constructor: a script creates a
 * value with the C++ defaults, such as opaque white, and then assigns fields. The fields are bound
 * by member pointer, so a renamed or removed member has to be changed here too.
 */
#include "scripting/LuaApi.h"
#include "system/render/Shapes.h"
#include "system/text/TextLua.h"

namespace torvo {

// The value types scripts draw with; their fields are read-write.
void lua_expose_usertypes_Shapes(binding::StateView state) {
  exposeText(state);
  // The constructors that take an atlas are not bound, so a script starts with the atlas 0xFFFF
  // and assigns the field itself. It has to do so before centerOrigin, which takes the pivot from
  // the region's size.
  state.usertype<Sprite>("Sprite")
      .constructors<Sprite()>()
      .field("position", &Sprite::position)
      .field("scale", &Sprite::scale)
      .field("origin", &Sprite::origin)
      .field("color", &Sprite::color)
      .field("angle", &Sprite::angle)
      .field("atlas", &Sprite::atlas)
      .field("material", &Sprite::material)
      .fn("centerOrigin", &Sprite::centerOrigin);
  // The UI's sprite has no material of its own to set.
  state.usertype<SpriteUI>("SpriteUI")
      .constructors<SpriteUI()>()
      .field("position", &SpriteUI::position)
      .field("scale", &SpriteUI::scale)
      .field("origin", &SpriteUI::origin)
      .field("color", &SpriteUI::color)
      .field("angle", &SpriteUI::angle)
      .field("atlas", &SpriteUI::atlas)
      .fn("centerOrigin", [](SpriteUI& sprite) { sprite.centerOrigin(); });
  state.usertype<LineShape>("LineShape")
      .constructors<LineShape()>()
      .field("start", &LineShape::start)
      .field("end", &LineShape::end)
      .field("color", &LineShape::color)
      .field("scale", &LineShape::scale)
      .field("origin", &LineShape::origin)
      .field("angle", &LineShape::angle);
  state.usertype<RectangleShape>("RectangleShape")
      .constructors<RectangleShape()>()
      .field("area", &RectangleShape::area)
      .field("color", &RectangleShape::color)
      .field("scale", &RectangleShape::scale)
      .field("origin", &RectangleShape::origin)
      .field("angle", &RectangleShape::angle);
  // The radius starts at 0, so a circle has no extent until a script sets it.
  state.usertype<CircleShape>("CircleShape")
      .constructors<CircleShape()>()
      .field("center", &CircleShape::center)
      .field("radius", &CircleShape::radius)
      .field("color", &CircleShape::color)
      .field("scale", &CircleShape::scale)
      .field("origin", &CircleShape::origin)
      .field("angle", &CircleShape::angle)
      .field("steps", &CircleShape::steps);
  // A new shape has no vertices. The outline closes itself, so three points give three edges and
  // the first point need not be repeated at the end.
  state.usertype<ConvexShape>("ConvexShape")
      .constructors<ConvexShape()>()
      .field("vertices", &ConvexShape::vertices)
      .field("color", &ConvexShape::color)
      .field("scale", &ConvexShape::scale)
      .field("origin", &ConvexShape::origin)
      .field("angle", &ConvexShape::angle);
}

}  // namespace torvo
