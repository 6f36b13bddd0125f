/*
 * Gives Lua scripts the transform, render, physics and lighting components of an entity: it
 * registers their fields and methods, and adds to Entity the getters and the add functions that
 * prefabs call. An add function that takes a table makes a component with its C++ defaults,
 * overlays the keys it finds through keys::read, and returns a reference to the component now held
 * by the entity. A value of the wrong type leaves the default in place, except for body, area and
 * color, which raise a script error. The readers that can raise one attach their component last,
 * so a refused table leaves the entity as it was.
 */
#include "core/render/DrawingLua.h"

#include "base/log/Log.h"
#include "core/ComponentLua.h"
#include "core/Entity.h"
#include "core/image/Atlases.h"
#include "core/render/LightComponents.h"
#include "core/render/PhysicsComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TableKeys.h"
#include "core/render/TransformComponent.h"
#include "scripting/LuaApi.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace torvo {

namespace {

// Attaches the component first and reads into it afterwards, which works because no key here is
// required and no read raises an error of its own. A table with only position keeps scale at (1,
// 1) and angle at 0.
TransformComponent& addTransform(Entity& entity, const binding::Object& table) {
  auto& c = entity.set(std::make_unique<TransformComponent>());
  keys::read(table, "position", c.position);
  keys::read(table, "origin", c.origin);
  keys::read(table, "scale", c.scale);
  keys::read(table, "angle", c.angle);
  return c;
}

// The atlas name comes as an argument of its own, not as a key of the table. bounds and center are
// not read here and keep their defaults; scripts reach them as fields of the returned component.
RenderComponent& addRender(Entity& entity, const std::string& atlas, const binding::Object& table) {
  auto c = std::make_unique<RenderComponent>();
  c->atlas = atlases::get(HashString(atlas));
  // The name used when the key is absent or not a string. It is turned into a handle once, here,
  // so the component keeps the number and not the name.
  std::string material = "sprite";
  keys::read(table, "material", material);
  c->material = materialHandle(HashString(material));
  keys::read(table, "layer", c->layer);
  keys::read(table, "color", c->color);
  return entity.set(std::move(c));
}

// A value the reader cannot do without is refused with an error to the calling script.
template <class T>
void require(const binding::Object& table, const char* reader, const char* key, const char* type, T& field) {
  // An absent key and a value of the wrong type end in the same error, for example: addPhysics:
  // "body" must be a Rect.
  if (!keys::read(table, key, field)) {
    throw std::runtime_error(std::string(reader) + ": \"" + key + "\" must be a " + type);
  }
}
// Absent and wrong are told apart here: without the key the field keeps its default, while a key
// set to another type raises the error of require.
template <class T>
void requireWhenSet(const binding::Object& table, const char* reader, const char* key, const char* type, T& field) {
  if (keys::has(table, key)) require(table, reader, key, type, field);
}

// A flag is on unless the script turns it off: an absent key, or a value that is not a boolean,
// gives true.
bool flagOr(const binding::Object& table, const char* key) {
  bool value = true;
  keys::read(table, key, value);
  return value;
}

// Only body is required. The component stays outside the entity until the last line, so the error
// for a missing body attaches nothing.
PhysicsComponent& addPhysics(Entity& entity, const binding::Object& table) {
  auto c = std::make_unique<PhysicsComponent>();
  require(table, "addPhysics", "body", "Rect", c->body);
  keys::read(table, "offset", c->offset);
  keys::read(table, "type", c->type);
  keys::read(table, "layer", c->layer);
  keys::read(table, "filter", c->filter);
  keys::read(table, "collides", c->collides);
  // The listener is moved into the event only when the key held a function; otherwise onCollision
  // gets no Lua listener from this table.
  binding::ProtectedFunction listener;
  if (keys::has(table, "onCollision") && keys::read(table, "onCollision", listener)) {
    c->onCollision.listenLua(std::move(listener));
  }
  keys::read(table, "terminalVelocity", c->terminalVelocity);
  keys::read(table, "damping", c->damping);
  // The step divides the velocity by (1 + damping): -1 or less would divide by zero or flip it.
  if (c->damping.x <= -1.0f || c->damping.y <= -1.0f) {
    // Logged before the correction, so the message shows the script's own values. Each axis is
    // judged alone: (-2, 0.5) becomes (0, 0.5), and exactly -1 is reset too.
    LOG_WARN << "addPhysics: damping " << c->damping << " is below -1 on an axis; that axis is not damped";
    if (c->damping.x <= -1.0f) c->damping.x = 0.0f;
    if (c->damping.y <= -1.0f) c->damping.y = 0.0f;
  }
  keys::read(table, "gravityScale", c->gravityScale);
  keys::read(table, "restitution", c->restitution);
  keys::read(table, "friction", c->friction);
  const bool allowSleep = flagOr(table, "allowSleep");
  const bool awake = flagOr(table, "awake");
  const bool enabled = flagOr(table, "enabled");
  const bool bullet = flagOr(table, "bullet");
  // The flags are built from nothing, replacing the component's default. Friction has no key and
  // starts on; a script turns it off later with setUseFriction. With no flag keys in the table the
  // result is 16 + 2 + 1 + 4 + 8 = 31.
  uint8_t flags = PhysicsFlags::USE_FRICTION;
  if (allowSleep) flags |= PhysicsFlags::ALLOW_SLEEP;
  // A body that may not sleep starts awake even when the table says awake = false: setAwake and
  // applyImpulse both refuse to wake such a body, so it would stay asleep. With both keys false
  // the flags are 16 + 1 + 4 + 8 = 29.
  if (awake || !allowSleep) flags |= PhysicsFlags::AWAKE;
  if (enabled) flags |= PhysicsFlags::ENABLED;
  if (bullet) flags |= PhysicsFlags::BULLET;
  c->flags = flags;
  return entity.set(std::move(c));
}

// Without an area the default TileRect stays, but an area of another type is an error. opacity and
// obstructs fall back silently to 0 and true.
OcclusionComponent& addOcclusion(Entity& entity, const binding::Object& table) {
  auto c = std::make_unique<OcclusionComponent>();
  requireWhenSet(table, "addOcclusion", "area", "TileRect", c->area);
  keys::read(table, "opacity", c->opacity);
  keys::read(table, "obstructs", c->obstructs);
  return entity.set(std::move(c));
}

// A color of the wrong type is refused, while an absent one leaves opaque white. intensity and
// brightness stay 0 unless given.
LightComponent& addLight(Entity& entity, const binding::Object& table) {
  auto c = std::make_unique<LightComponent>();
  keys::read(table, "intensity", c->intensity);
  keys::read(table, "brightness", c->brightness);
  requireWhenSet(table, "addLight", "color", "Color", c->color);
  keys::read(table, "needsExploration", c->needsExploration);
  return entity.set(std::move(c));
}

}  // namespace

// The strings are the names scripts use, so renaming one breaks the scripts that use it, even
// though the C++ still compiles.
void registerDrawingComponents(binding::StateView state) {
  componentType<TransformComponent>(state, "TransformComponent")
      .field("position", &TransformComponent::position)
      .field("scale", &TransformComponent::scale)
      .field("origin", &TransformComponent::origin)
      .field("center", &TransformComponent::center)
      .field("angle", &TransformComponent::angle)
      .meta(binding::Meta::ToString, &printed<TransformComponent>);
  componentType<RenderComponent>(state, "RenderComponent")
      .field("atlas", &RenderComponent::atlas)
      .field("material", &RenderComponent::material)
      .field("bounds", &RenderComponent::bounds)
      .field("center", &RenderComponent::center)
      .field("color", &RenderComponent::color)
      .field("layer", &RenderComponent::layer)
      .meta(binding::Meta::ToString, &printed<RenderComponent>);
  // sleepCounter is not offered to scripts. flags is open as a raw number: writing it skips the
  // rules setAwake applies, such as clearing the velocity when the body wakes.
  componentType<PhysicsComponent>(state, "PhysicsComponent")
      .field("body", &PhysicsComponent::body)
      .field("offset", &PhysicsComponent::offset)
      .field("type", &PhysicsComponent::type)
      .field("layer", &PhysicsComponent::layer)
      .field("filter", &PhysicsComponent::filter)
      .field("collides", &PhysicsComponent::collides)
      .field("collision", &PhysicsComponent::collision)
      .field("previousCollision", &PhysicsComponent::previousCollision)
      .field("onCollision", &PhysicsComponent::onCollision)
      .field("velocity", &PhysicsComponent::velocity)
      .field("terminalVelocity", &PhysicsComponent::terminalVelocity)
      .field("damping", &PhysicsComponent::damping)
      .field("friction", &PhysicsComponent::friction)
      .field("gravityScale", &PhysicsComponent::gravityScale)
      .field("restitution", &PhysicsComponent::restitution)
      .field("flags", &PhysicsComponent::flags)
      .fn("applyImpulse", &PhysicsComponent::applyImpulse)
      .fn("setAwake", &PhysicsComponent::setAwake)
      .fn("setEnabled", &PhysicsComponent::setEnabled)
      .fn("setUseFriction", &PhysicsComponent::setUseFriction)
      .fn("stopTouchingGround", &PhysicsComponent::stopTouchingGround)
      .fn("isAwake", &PhysicsComponent::isAwake)
      .fn("isBullet", &PhysicsComponent::isBullet)
      .fn("isEnabled", &PhysicsComponent::isEnabled)
      .fn("isSleepingAllowed", &PhysicsComponent::isSleepingAllowed)
      .fn("isTouchingGround", &PhysicsComponent::isTouchingGround)
      .fn("isUsingFriction", &PhysicsComponent::isUsingFriction)
      .meta(binding::Meta::ToString, &printed<PhysicsComponent>);
  componentType<OcclusionComponent>(state, "OcclusionComponent")
      .field("area", &OcclusionComponent::area)
      .field("opacity", &OcclusionComponent::opacity)
      .field("obstructs", &OcclusionComponent::obstructs)
      .meta(binding::Meta::ToString, &printed<OcclusionComponent>);
  componentType<LightComponent>(state, "LightComponent")
      .field("intensity", &LightComponent::intensity)
      .field("brightness", &LightComponent::brightness)
      .field("color", &LightComponent::color)
      .field("needsExploration", &LightComponent::needsExploration)
      .meta(binding::Meta::ToString, &printed<LightComponent>);
  componentType<IlluminationComponent>(state, "IlluminationComponent")
      .field("value", &IlluminationComponent::value)
      .meta(binding::Meta::ToString, &printed<IlluminationComponent>);
  // Each layer but NONE is a bit of its own, so a script can add them into one filter: GROUND +
  // MONSTER is 2 + 8 = 10.
  state.enumeration("PhysicsLayers", {{"NONE", PhysicsLayers::NONE},
                                      {"PLAYER", PhysicsLayers::PLAYER},
                                      {"GROUND", PhysicsLayers::GROUND},
                                      {"ITEM", PhysicsLayers::ITEM},
                                      {"MONSTER", PhysicsLayers::MONSTER}});

  // The getters return references to the entity's components, not copies made here. addTransform
  // and addRender have a second form without a table: it passes an empty object, on which the key
  // reads find nothing, so the defaults stay.
  state.usertype<Entity>()
      .fn("getCenter", &Entity::getCenter)
      .fn("getTransform", [](Entity& e) -> TransformComponent& { return e.get<TransformComponent>(); })
      .fn("getRender", [](Entity& e) -> RenderComponent& { return e.get<RenderComponent>(); })
      .fn("getPhysics", [](Entity& e) -> PhysicsComponent& { return e.get<PhysicsComponent>(); })
      .fn("getLight", [](Entity& e) -> LightComponent& { return e.get<LightComponent>(); })
      .fn("getOcclusion", [](Entity& e) -> OcclusionComponent& { return e.get<OcclusionComponent>(); })
      .fn("getIllumination", [](Entity& e) -> IlluminationComponent& { return e.get<IlluminationComponent>(); })
      .fn("addTransform", [](Entity& e) -> TransformComponent& { return addTransform(e, {}); },
          [](Entity& e, binding::Object table) -> TransformComponent& { return addTransform(e, table); })
      .fn("addRender", [](Entity& e, std::string atlas) -> RenderComponent& { return addRender(e, atlas, {}); },
          [](Entity& e, std::string atlas, binding::Object table) -> RenderComponent& {
            return addRender(e, atlas, table);
          })
      .fn("addPhysics", [](Entity& e, binding::Object table) -> PhysicsComponent& { return addPhysics(e, table); })
      .fn("addOcclusion",
          [](Entity& e, binding::Object table) -> OcclusionComponent& { return addOcclusion(e, table); })
      .fn("addLight", [](Entity& e, binding::Object table) -> LightComponent& { return addLight(e, table); })
      .fn("addIllumination", [](Entity& e, float value) -> IlluminationComponent& {
        // Takes a plain number instead of a table, so no keys are read and the value is written
        // straight into the attached component.
        auto& c = e.set(std::make_unique<IlluminationComponent>());
        c.value = value;
        return c;
      });
}

// Registers the record that a collision event passes along with the entity. It is no component
// kind, so it goes through usertype directly, and registerDrawingComponents does not call this
// function. Scripts should test exists() rather than active alone: with active false, slope 2
// still counts, since 2 & 3 is not 0, while slope 4 does not.
void lua_expose_usertypes_PhysicsCollision(binding::StateView state) {
  state.usertype<PhysicsCollision>("PhysicsCollision")
      .field("body", &PhysicsCollision::body)
      .field("type", &PhysicsCollision::type)
      .field("direction", &PhysicsCollision::direction)
      .field("restitution", &PhysicsCollision::restitution)
      .field("friction", &PhysicsCollision::friction)
      .field("active", &PhysicsCollision::active)
      .field("entityID", &PhysicsCollision::entityID)
      .field("slope", &PhysicsCollision::slope)
      .fn("exists", &PhysicsCollision::exists);
}

}  // namespace torvo
