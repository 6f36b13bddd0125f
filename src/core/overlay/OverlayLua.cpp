// The Lua faces of the overlay and indicator components: OverlayState, the usertypes and the
// Entity readers addOverlay and addIndicator.

#include "core/overlay/OverlayLua.h"

#include "base/EventLua.h"
#include "core/ComponentLua.h"
#include "core/Entity.h"
#include "core/image/Atlases.h"
#include "core/overlay/OverlayComponents.h"
#include "core/render/TableKeys.h"

namespace torvo {

namespace {

// Starts from defaults and lets the table override them, then hands ownership to the entity. The
// returned reference is the one `set` gives back, so it does not depend on the moved-from local
// pointer.
OverlayComponent& addOverlay(Entity& entity, const binding::Object& table) {
  auto overlay = std::make_unique<OverlayComponent>();
  // The table's value passes through a byte that already holds the default, and is cast to the
  // enumeration only when it is handed to addState.
  uint8_t state = OverlayComponent::DefaultState;
  keys::read(table, "state", state);
  // This runs before the component reaches the entity, so no script can have put a listener on its
  // onStateChange yet.
  overlay->addState(static_cast<OverlayState>(state));
  // The default sign is named in both cases, so its region exists before the texture loads.
  overlay->noPowerIndicator = atlases::get(HashString("gloamwick_window_no_power"));
  keys::read(table, "noPowerIndicator", overlay->noPowerIndicator);
  return entity.set(std::move(overlay));
}

// Only `resource` comes from the table. The other fields and the tiles keep what the component's
// constructor gave them, and scripts fill them in later through the usertype.
IndicatorComponent& addIndicator(Entity& entity, const binding::Object& table) {
  auto indicator = std::make_unique<IndicatorComponent>();
  keys::read(table, "resource", indicator->resource);
  return entity.set(std::move(indicator));
}

}  // namespace

void exposeOverlayComponents(binding::StateView state) {
  state.enumeration("OverlayState", {{"None", OverlayState::None},
                                     {"LowPower", OverlayState::LowPower},
                                     {"NoPower", OverlayState::NoPower},
                                     {"OutOfNetwork", OverlayState::OutOfNetwork},
                                     {"Inactive", OverlayState::Inactive},
                                     {"Hidden", OverlayState::Hidden}});
  registerEvent<uint32_t, OverlayState, OverlayState>(state, "EventOverlayStateChange");

  // `state` is bound as a plain field beside addState and removeState, so a script that assigns it
  // goes past those two methods.
  componentType<OverlayComponent>(state, "OverlayComponent")
      .field("state", &OverlayComponent::state)
      .field("noPowerIndicator", &OverlayComponent::noPowerIndicator)
      .field("onStateChange", &OverlayComponent::onStateChange)
      .fn("addState", &OverlayComponent::addState)
      .fn("removeState", &OverlayComponent::removeState)
      .fn("isLowPower", &OverlayComponent::isLowPower)
      .fn("hasNoPower", &OverlayComponent::hasNoPower)
      .fn("isOutOfNetwork", &OverlayComponent::isOutOfNetwork)
      .fn("isInactive", &OverlayComponent::isInactive)
      .fn("isHidden", &OverlayComponent::isHidden)
      .meta(binding::Meta::ToString, &printed<OverlayComponent>);
  componentType<IndicatorComponent>(state, "IndicatorComponent")
      .field("attached", &IndicatorComponent::attached)
      .field("resource", &IndicatorComponent::resource)
      .field("isDiscovered", &IndicatorComponent::isDiscovered)
      .fn("addTile", &IndicatorComponent::addTile)
      .fn("hasTile", &IndicatorComponent::hasTile)
      .fn("tileCount", &IndicatorComponent::tileCount)
      .meta(binding::Meta::ToString, &printed<IndicatorComponent>);

  // The lambdas spell out a reference return type. With a deduced one they would return a copy of
  // the component, and changes made by a script would not reach the entity. Calling addOverlay
  // without a table runs the same reader on an empty object, while addIndicator has no such form.
  state.usertype<Entity>()
      .fn("getOverlay", [](Entity& e) -> OverlayComponent& { return e.get<OverlayComponent>(); })
      .fn("getIndicator", [](Entity& e) -> IndicatorComponent& { return e.get<IndicatorComponent>(); })
      .fn("addOverlay", [](Entity& e) -> OverlayComponent& { return addOverlay(e, binding::Object()); },
          [](Entity& e, binding::Table table) -> OverlayComponent& { return addOverlay(e, table); })
      .fn("addIndicator", [](Entity& e, binding::Table table) -> IndicatorComponent& { return addIndicator(e, table); });
}

}  // namespace torvo
