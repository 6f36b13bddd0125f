#pragma once

// The cells of the transport grid and the tube and pipe kinds they name. A TransportTile is one
// 16-byte grid cell, saved as its raw bytes; its `id` is a slot in one process-wide table of 255
// TransportTileData definitions, filled while prefabs load (Entity:addTransport).
//
// Slot 0 is the empty definition; slots 1 and 2 are the fluid port tiles that the fluid logic
// places (FluidSink, FluidSource); prefabs register from slot 3 on.

#include "base/math/Color.h"
#include "base/math/Rect.h"
#include "base/ResourceHandle.h"
#include "binding/Binding.h"
#include "core/transport/TransportTypes.h"

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace torvo {

class Entity;
struct RenderComponent;
struct TransportTileData;

namespace transport {
constexpr uint8_t typeValue(TransportTileType type) { return static_cast<uint8_t>(type); }
// Tube, Bypass, BypassOutput, and every type from Splitter up (Porter and the fluid ports too).
constexpr bool isTube(TransportTileType t) {
  const uint8_t v = typeValue(t);
  return v == 1 || v == 2 || v == 3 || v >= 8;
}
constexpr bool isRendered(TransportTileType t) { return typeValue(t) >= 1 && typeValue(t) <= 8; }
constexpr bool isPipeSimple(TransportTileType t) { return t == TransportTileType::Pipe || t == TransportTileType::LargePipe; }
constexpr bool isPipeBypass(TransportTileType t) {
  return t == TransportTileType::PipeBypass || t == TransportTileType::LargePipeBypass;
}
constexpr bool isPipe(TransportTileType t) { return typeValue(t) >= 4 && typeValue(t) <= 7; }
constexpr bool isFluidPort(TransportTileType t) {
  return t == TransportTileType::FluidSource || t == TransportTileType::FluidSink;
}
constexpr bool isFluidNetwork(TransportTileType t) { return isPipe(t) || isFluidPort(t); }
constexpr bool isDisplacable(TransportTileType t) { return t == TransportTileType::Tube || isPipe(t); }
}  // namespace transport

struct TransportTile {
  static constexpr uint8_t RecomputeFrame = 255;
  static constexpr uint16_t NoItem = 0xFFFF;
  static constexpr uint16_t NoNetwork = 0xFFFF;

  uint8_t id = 0;
  uint8_t direction = 0;  // TileDirection; Pipe and LargePipe keep only the axis
  uint8_t frame = RecomputeFrame;
  uint8_t connects = 0;   // TransportConnection bits
  TransportTileType type = TransportTileType::None;
  uint8_t flags = 0;      // bit 0 hasOverflow, bits 1-7 reach
  uint16_t itemIndex = NoItem;
  uint32_t entity = 0;
  uint16_t network = NoNetwork;
  uint16_t reserved = 0;

  bool hasOverflow() const { return (flags & 1) != 0; }
  uint8_t reach() const { return static_cast<uint8_t>(flags >> 1); }
  bool hasItem() const { return itemIndex != NoItem; }
  bool hasNetwork() const { return network != NoNetwork; }

  bool isTube() const { return transport::isTube(type); }
  bool isRendered() const { return transport::isRendered(type); }
  bool isPipeSimple() const { return transport::isPipeSimple(type); }
  bool isPipeBypass() const { return transport::isPipeBypass(type); }
  bool isPipe() const { return transport::isPipe(type); }
  bool isFluidNetwork() const { return transport::isFluidNetwork(type); }
  bool isDisplacable() const { return transport::isDisplacable(type); }
  bool isEmpty() const { return id == 0; }
  // A linked pipe bypass end.
  bool isLinked() const { return isPipeBypass() && (reach() > 0 || hasOverflow()); }
  const TransportTileData& data() const;

  // The shared fresh cell that reads outside a grid return.
  static const TransportTile empty;
};
static_assert(sizeof(TransportTile) == 16 && std::is_trivially_copyable_v<TransportTile> &&
              std::is_standard_layout_v<TransportTile>);

struct TransportTileData {
  static constexpr size_t Capacity = 255;
  static constexpr uint8_t FluidSinkId = 1;
  static constexpr uint8_t FluidSourceId = 2;

  uint32_t entityID = 0;
  TransportTileType type = TransportTileType::None;
  std::array<uint16_t, 4> previews{};  // atlas regions by TileDirection
  ResourceHandle texture;
  uint16_t material = 0xFFFF;
  uint32_t groupId = 0xFFFF;  // render group: (GPU texture << 16) + material
  std::vector<PixelRect> frames;
  uint8_t extraFrame = 0;
  uint16_t speed = 0;  // ms to cross a tube cell; a pipe node's throughput per flow step
  Color mapColor{255, 255, 255, 255};

  uint16_t getPreview(uint8_t direction) const { return previews[direction & 3]; }

  // The definition in a slot; throws std::out_of_range past the table.
  static const TransportTileData& get(size_t index);
  static const std::array<TransportTileData, Capacity>& getTable();
  static uint8_t count();
  // Registers (or, for a prefab registered before, updates in place) the prefab's definition from
  // its table ("type", "speed", "mapColor", the previews) and the art of its render component's
  // region. The slot; 0 (logged) when all 255 slots are taken.
  static uint8_t add(const Entity& prefab, const RenderComponent& render, const binding::Table& table);
  // Forgets every registered prefab definition (tests).
  static void reset();
};

}  // namespace torvo
