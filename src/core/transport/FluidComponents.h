#pragma once

// How an entity takes part in the fluid networks of the transport grid: up to four input ports
// (FluidSinkComponent), an own tank and up to four output ports (FluidSourceComponent), and a
// fluid deposit in the world (WellspringComponent). The fluid transport logic places a port tile
// for every port that has a fluid and sets amounts through setQuantity.

#include "base/Event.h"
#include "core/Component.h"
#include "core/transport/TransportTypes.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>

namespace torvo {

// One port, 16 bytes, saved as its raw bytes.
struct FluidIO {
  FluidIO() = default;
  FluidIO(FluidType type, TileDirection direction, uint16_t capacity)
      : type(type), direction(direction), capacity(capacity) {}

  TileVector position;
  FluidType type = FluidType::None;
  TileDirection direction = TileDirection::Up;  // its low bit is the port tile's pipe axis
  uint16_t quantity = 0;
  uint16_t capacity = 0;
  uint16_t demand = 0;

  friend bool operator==(const FluidIO&, const FluidIO&) = default;
};
static_assert(sizeof(FluidIO) == 16 && std::is_trivially_copyable_v<FluidIO>);

inline constexpr size_t FluidPorts = 4;
inline constexpr uint8_t NoPort = 255;
using FluidPortArray = std::array<FluidIO, FluidPorts>;
// (port index; all bits set for a source's own tank)
using EventIndex = Event<uint64_t>;

struct FluidSinkComponent : ComponentKind<FluidSinkComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "fluidSink";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&FluidSinkComponent::inputs, &FluidSinkComponent::count, &FluidSinkComponent::transferToSource,
                      &FluidSinkComponent::showIndicator};
  }

  // The first input of the fluid, NoPort when none.
  uint8_t get(FluidType type) const;
  // Clamped to the port's capacity; fires onQuantityChanged on a change. Throws
  // std::out_of_range for an index outside 0-3.
  void setQuantity(int32_t index, uint16_t quantity);
  // Section: u8 port count (4), then the four ports' 16 bytes each.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;
  void releaseScripts(lua_State* L) override { onQuantityChanged.releaseLua(L); }

  FluidPortArray inputs{};
  uint8_t count = 0;
  EventIndex onQuantityChanged;
  bool transferToSource = false;
  bool showIndicator = false;
};

struct FluidSourceComponent : ComponentKind<FluidSourceComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "fluidSource";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr uint64_t TankIndex = ~uint64_t{0};
  static constexpr auto fields() {
    return std::tuple{&FluidSourceComponent::quantity, &FluidSourceComponent::capacity, &FluidSourceComponent::demand,
                      &FluidSourceComponent::outputs,  &FluidSourceComponent::count, &FluidSourceComponent::showIndicator};
  }

  uint8_t get(FluidType type) const;
  // The own tank, clamped to capacity; fires with TankIndex on a change.
  void setQuantity(uint16_t quantity);
  // An output, as the sink's setQuantity.
  void setQuantity(int32_t index, uint16_t quantity);
  // Section: quantity, capacity, u8 port count (4), the four ports.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;
  void releaseScripts(lua_State* L) override { onQuantityChanged.releaseLua(L); }

  uint16_t quantity = 0;
  uint16_t capacity = 0;
  uint16_t demand = 0;
  FluidPortArray outputs{};
  uint8_t count = 0;
  EventIndex onQuantityChanged;
  bool showIndicator = false;
};

struct WellspringComponent : ComponentKind<WellspringComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "wellspring";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&WellspringComponent::extractor, &WellspringComponent::generation, &WellspringComponent::type};
  }

  // 6 bytes: extractor (an entity id), generation.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint32_t extractor = 0;
  uint16_t generation = 0;
  FluidType type = FluidType::None;
};

std::ostream& operator<<(std::ostream& out, const FluidIO& port);
std::ostream& operator<<(std::ostream& out, const FluidSinkComponent& component);
std::ostream& operator<<(std::ostream& out, const FluidSourceComponent& component);
std::ostream& operator<<(std::ostream& out, const WellspringComponent& component);

}  // namespace torvo
