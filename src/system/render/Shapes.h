#pragma once

// What scripts and engine code draw with, and the records the draw lists hold. The records are
// GPU data: the shaders read them as per-instance attributes (i_data0 .. i_data4, 16 bytes each),
// so their layouts are fixed.

#include "base/math/Color.h"
#include "base/HashedString.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"

#include <cstdint>
#include <vector>

namespace torvo {

// An atlas region drawn at a position. `origin` is the pivot in source pixels: the point placed
// at `position`, and the centre of `scale` and `angle` (degrees).
struct Sprite {
  Vector position;
  Vector scale{1.0f, 1.0f};
  Vector origin;
  Color color{255, 255, 255, 255};
  float angle = 0.0f;
  uint16_t atlas = 0xFFFF;
  uint16_t material = 0;  // "sprite" once the renderer is running

  Sprite();
  // Gets (or names in advance) the region of that key.
  Sprite(const HashedString& atlasKey, const Vector& position);
  Sprite(uint16_t atlas, const Vector& position);

  // Origin at the middle of the region (integer halves of its size); nothing without a region.
  void centerOrigin();
};

// A sprite of the UI: the same fields, always drawn with its material ("sprite" by default).
struct SpriteUI : Sprite {
  SpriteUI() = default;
  SpriteUI(const HashedString& atlasKey, const Vector& position) : Sprite(atlasKey, position) {}
};

struct LineShape {
  Vector start;
  Vector end;
  Color color{255, 255, 255, 255};
  Vector scale{1.0f, 1.0f};
  Vector origin;
  float angle = 0.0f;
};

// Drawn as an outline.
struct RectangleShape {
  Rect area;
  Color color{255, 255, 255, 255};
  Vector scale{1.0f, 1.0f};
  Vector origin;
  float angle = 0.0f;
};

// Drawn as an outline of 36 segments whatever `steps` says.
struct CircleShape {
  Vector center;
  float radius = 0.0f;
  Color color{255, 255, 255, 255};
  Vector scale{1.0f, 1.0f};
  Vector origin;
  float angle = 0.0f;
  uint16_t steps = 36;
};

// Drawn as its closed outline, one line per edge.
struct ConvexShape {
  std::vector<Vector> vertices;
  Color color{255, 255, 255, 255};
  Vector scale{1.0f, 1.0f};
  Vector origin;
  float angle = 0.0f;
};

// One quad of a UI list (nine-slice and three-slice builders).
struct UIQuad {
  PixelVector position;
  PixelVector size;
  PixelRect source;
  Color color;
};

struct QuadList {
  std::vector<UIQuad> quads;
  uint16_t atlas = 0xFFFF;
  uint16_t material = 0;
};

// Tiles prebuilt by the tile map or the transport network: vertex buffers of quads (four
// vertices each, PosTexColorVertex) drawn with the renderer's 1024-quad index buffer.
struct TileBatch {
  uint32_t owner = 0;  // the builder's own word
  uint16_t texture = 0xFFFF;  // gpu::TextureHandle index
  uint16_t material = 0;
  uint16_t vertices = 0xFFFF;  // gpu::VertexBufferHandle index
  uint16_t illuminationVertices = 0xFFFF;
  uint8_t builder[8] = {};
  float illumination = 0.0f;
  uint32_t quadCount = 0;
};

// Instance records (colours are 0..255 floats, angles radians).
struct SpriteInstance {
  float source[4];
  float color[4];
  float position[2];
  float origin[2];
  float scale[2];
  float angle;
  float z;
  float textureSize[2];
  float illumination;
  uint32_t key;  // gpu texture << 16 | material
};
static_assert(sizeof(SpriteInstance) == 80);

struct RectangleInstance {
  float color[4];
  float area[4];
  float origin[2];
  float scale[2];
  float angle;
  float z;
  float unused[2];
};
static_assert(sizeof(RectangleInstance) == 64);

struct LineInstance {
  float color[4];
  float start[2];
  float end[2];
  float origin[2];
  float scale[2];
  float angle;
  float z;
  float unused[2];
};
static_assert(sizeof(LineInstance) == 64);

struct CircleInstance {
  float color[4];
  float center[2];
  float origin[2];
  float radius[2];
  float angle;
  float z;
};
static_assert(sizeof(CircleInstance) == 48);

// z of queued drawing: every record of a layer lies in (-(index + 1)/1024, -index/1024].
constexpr float depthOf(uint16_t layerIndex, uint8_t depth) {
  return -static_cast<float>(layerIndex) * 0.0009765625f - static_cast<float>(depth) * 0.000003814697265625f;
}

}  // namespace torvo
