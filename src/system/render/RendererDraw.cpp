/*
 * Turns sprites, shapes, quad lists and tile batches into instance records in fixed-capacity
 * lists, then submits those lists to the GPU one layer at a time. The queueing calls append to the
 * lists and stamp each record's depth from the current layer, so that layer must be set first;
 * without one, index 0 is used. submitLayer then sets up a view on the layer's target, flushes
 * each non-empty list into it, empties them all and moves on to a second view for text. Sprites
 * alone are sorted before submission, so that neighbours sharing texture and material go out in
 * one draw. drawFullscreen bypasses the lists and submits at once.
 */
#include "base/log/Log.h"
#include "core/effect/ParticleComponents.h"
#include "core/image/Atlases.h"
#include "core/resource/Resource.h"
#include "system/render/Renderer.h"

#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace torvo {
namespace {

// Shapes, sprites and particles carry angles in degrees, while the instance records hold radians:
// 90 becomes about 1.5708.
constexpr float DegreesToRadians = 3.1415927f / 180.0f;
// Indexed by ListKind, so the order here must follow that enum; a new kind needs its name at the
// same position.
constexpr const char* ListNames[] = {"sprite", "rectangle", "line", "circle", "tile batch"};

void setColor(float* out, const Color& color) {
  out[0] = color.r;
  out[1] = color.g;
  out[2] = color.b;
  out[3] = color.a;
}

void setPair(float* out, const Vector& value) {
  out[0] = value.x;
  out[1] = value.y;
}

// The GPU texture behind a region and its size; false when the region has no loaded texture.
bool textureOf(const AtlasRegion* region, uint16_t& gpuTexture, uint32_t& width, uint32_t& height) {
  // The outputs are written only once every check has passed, so on false the caller's values are
  // unchanged. The type check has to come before getTexture, because the handle may belong to
  // another kind of resource.
  if (region == nullptr || !region->textureHandle.isValid()) return false;
  if (resource::typeOf(region->textureHandle) != resource::ResourceType::Texture) return false;
  const resource::TextureResource& texture = resource::getTexture(region->textureHandle);
  if (texture.handle == resource::NoGpuHandle) return false;
  gpuTexture = texture.handle;
  width = texture.width;
  height = texture.height;
  return true;
}

}  // namespace

// -------------------------------------------------------------------------------------------------
// Sprites and shapes from their value types

Sprite::Sprite() {
  // With no renderer running, the material keeps the default its member declares.
  if (const Renderer* renderer = Renderer::instance()) material = renderer->spriteMaterial();
}

Sprite::Sprite(const HashedString& atlasKey, const Vector& position) : Sprite() {
  this->position = position;
  atlas = atlases::get(atlasKey);
}

Sprite::Sprite(uint16_t atlas, const Vector& position) : Sprite() {
  this->position = position;
  this->atlas = atlas;
}

// The halves are integer divisions, so the origin stays on a whole pixel: a region 17 wide gives
// 8, not 8.5. An unknown atlas leaves the origin as it was.
void Sprite::centerOrigin() {
  const AtlasRegion* region = atlases::find(atlas);
  if (region == nullptr) return;
  origin = Vector(static_cast<float>(region->textureRect.width / 2), static_cast<float>(region->textureRect.height / 2));
}

// -------------------------------------------------------------------------------------------------
// Queueing

float Renderer::currentDepth(uint8_t depth) const { return depthOf(currentLayer_ ? currentLayer_->index : 0, depth); }

// The flag keeps a layer that overflows by thousands of records from logging a line for each. The
// result is false on every call, whether or not it logged.
bool Renderer::reportFull(ListKind list) {
  if (!reportedFull_[list]) {
    reportedFull_[list] = true;
    LOG_WARN << "The " << ListNames[list] << " list of the layer is full: further drawing is dropped this frame";
  }
  return false;
}

bool Renderer::regionTexture(uint16_t regionId, uint16_t& gpuTexture, uint32_t& width, uint32_t& height) const {
  return textureOf(atlases::find(regionId), gpuTexture, width, height);
}

// Source rectangles count rows from the top, as images are loaded. A render target keeps its rows
// bottom first, as GL draws them, so its records read the texture turned round: a negative
// texture height in the vertex shader's (source + corner) / texture size counts rows from the
// other end, and the quad itself keeps its size and place.
void Renderer::setSource(SpriteInstance& record, const PixelRect& source, uint16_t texture, uint32_t width,
                         uint32_t height) const {
  // Worked example for a target 64 high and a source y of 0: the record gets y = -64 and texture
  // height -64. The top edge then reads (-64 + 0) / -64 = 1, and 16 rows down reads -48 / -64 =
  // 0.75, so rows are walked from the far end.
  const bool bottomUp = isTargetTexture(texture);
  record.source[0] = static_cast<float>(source.x);
  record.source[1] = static_cast<float>(bottomUp ? source.y - static_cast<int32_t>(height) : source.y);
  record.source[2] = static_cast<float>(source.width);
  record.source[3] = static_cast<float>(source.height);
  record.textureSize[0] = static_cast<float>(width);
  record.textureSize[1] = bottomUp ? -static_cast<float>(height) : static_cast<float>(height);
}

void Renderer::queueSprite(const Sprite& sprite, const PixelRect* source, uint8_t depth, uint16_t material,
                           float illumination) {
  // One lookup of the region serves its texture and its rectangle.
  const AtlasRegion* region = atlases::find(sprite.atlas);
  uint16_t texture = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  // Tested before the capacity, so a sprite without a loaded texture takes no slot and cannot
  // trigger the warning about a full list.
  if (!textureOf(region, texture, width, height)) return;
  if (spriteCount_ >= SpriteCapacity) {
    reportFull(Sprites);
    return;
  }
  // An explicit source replaces the region's rectangle outright. Its coordinates therefore count
  // from the corner of the texture, not from the corner of the region.
  const PixelRect& rect = source ? *source : region->textureRect;
  SpriteInstance& record = sprites_[spriteCount_++];
  setSource(record, rect, texture, width, height);
  setColor(record.color, sprite.color);
  setPair(record.position, sprite.position);
  setPair(record.origin, sprite.origin);
  setPair(record.scale, sprite.scale);
  record.angle = sprite.angle * DegreesToRadians;
  record.z = currentDepth(depth);
  record.illumination = illumination;
  // Texture in the high 16 bits, material in the low 16: texture 3 with material 5 gives
  // 0x00030005. sortSprites orders by this value and flushSprites splits it again, so all three
  // must agree on the layout.
  record.key = uint32_t{texture} << 16 | material;
}

void Renderer::draw(const Sprite& sprite, uint8_t depth) { queueSprite(sprite, nullptr, depth, sprite.material, 0.0f); }

// The Sprite constructor fills in the default sprite material, but the one passed here is what
// gets queued.
void Renderer::drawParticle(const Particle& particle, uint16_t material) {
  Sprite sprite;
  sprite.atlas = particle.atlas;
  sprite.position = Vector(particle.x, particle.y);
  sprite.scale = Vector(particle.scale, particle.scale);
  sprite.angle = particle.angle;
  sprite.color = particle.color;
  queueSprite(sprite, nullptr, 0, material, 0.0f);
}

void Renderer::draw(const Sprite& sprite, const Rect& source, uint8_t depth) {
  // The casts cut fractions off toward zero, so a source x of 3.9 reads from column 3.
  const PixelRect rect(static_cast<int32_t>(source.x), static_cast<int32_t>(source.y), static_cast<int32_t>(source.width),
                       static_cast<int32_t>(source.height));
  queueSprite(sprite, &rect, depth, sprite.material, 0.0f);
}

void Renderer::draw(const LineShape& line, uint8_t depth) {
  if (lineCount_ >= LineCapacity) {
    reportFull(Lines);
    return;
  }
  LineInstance& record = lines_[lineCount_++];
  setColor(record.color, line.color);
  setPair(record.start, line.start);
  setPair(record.end, line.end);
  setPair(record.origin, line.origin);
  setPair(record.scale, line.scale);
  record.angle = line.angle * DegreesToRadians;
  record.z = currentDepth(depth);
}

// Rectangles, circles and convex shapes always lie at depth 0 of their layer.
void Renderer::draw(const RectangleShape& rectangle, uint8_t) {
  if (rectangleCount_ >= RectangleCapacity) {
    reportFull(Rectangles);
    return;
  }
  RectangleInstance& record = rectangles_[rectangleCount_++];
  setColor(record.color, rectangle.color);
  record.area[0] = rectangle.area.x;
  record.area[1] = rectangle.area.y;
  record.area[2] = rectangle.area.width;
  record.area[3] = rectangle.area.height;
  setPair(record.origin, rectangle.origin);
  setPair(record.scale, rectangle.scale);
  record.angle = rectangle.angle * DegreesToRadians;
  record.z = currentDepth(0);
}

void Renderer::draw(const CircleShape& circle, uint8_t) {
  if (circleCount_ >= CircleCapacity) {
    reportFull(Circles);
    return;
  }
  CircleInstance& record = circles_[circleCount_++];
  setColor(record.color, circle.color);
  setPair(record.center, circle.center);
  setPair(record.origin, circle.origin);
  // Scale is multiplied into the radius here, since the circle record has no scale field as the
  // other shapes do. Unequal scales give an ellipse: radius 10 with scale (2, 0.5) becomes radii
  // 20 and 5.
  record.radius[0] = circle.radius * circle.scale.x;
  record.radius[1] = circle.radius * circle.scale.y;
  record.angle = circle.angle * DegreesToRadians;
  record.z = currentDepth(0);
}

// A shape is drawn whole or not at all.
void Renderer::draw(const ConvexShape& shape, uint8_t) {
  const size_t count = shape.vertices.size();
  // The room for all edges is checked up front because the loop queues them through the line
  // overload, which would otherwise start dropping edges halfway round the outline.
  if (lineCount_ + count >= LineCapacity) {
    reportFull(Lines);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    // The modulo closes the outline: three vertices give the edges 0-1, 1-2 and 2-0. With no
    // vertices the loop never runs, so there is no division by zero.
    draw(LineShape{shape.vertices[i], shape.vertices[(i + 1) % count], shape.color, shape.scale, shape.origin, shape.angle}, 0);
  }
}

// The caller's sprite serves as the template: its colour, scale, angle and material apply to every
// tile, while its atlas and position are overwritten and keep the last values used.
void Renderer::drawTiled(Sprite& sprite, const std::vector<TileVector>& tiles, const std::vector<uint16_t>& atlasIds,
                         uint16_t decoration) {
  // Masks run from 0 to 15 and index atlasIds directly, hence the demand for 16 entries.
  if (tiles.empty() || atlasIds.size() < 16) return;
  const AtlasRegion* first = atlases::find(atlasIds[0]);
  if (first == nullptr) return;
  // Centres art larger than the 16-pixel cell: a region 24 wide gives dx = 4, so it sticks out 4
  // pixels on both sides. The first region's size is used for all 16 and for the decoration.
  const int32_t dx = (first->textureRect.width - 16) / 2;
  const int32_t dy = (first->textureRect.height - 16) / 2;
  // Going through uint32_t keeps negative coordinates distinct and stops the sign bits of y from
  // spilling into the half that holds x.
  auto cell = [](int32_t x, int32_t y) { return static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y); };
  absl::flat_hash_set<uint64_t> occupied;
  for (const TileVector& tile : tiles) occupied.insert(cell(tile.x, tile.y));
  auto maskOf = [&](const TileVector& t) {
    uint32_t mask = 0;
    if (occupied.contains(cell(t.x, t.y - 1))) mask |= 1;
    if (occupied.contains(cell(t.x + 1, t.y))) mask |= 2;
    if (occupied.contains(cell(t.x, t.y + 1))) mask |= 4;
    if (occupied.contains(cell(t.x - 1, t.y))) mask |= 8;
    return mask;
  };
  std::vector<TileVector> tops;
  for (const TileVector& tile : tiles) {
    const uint32_t mask = maskOf(tile);
    sprite.atlas = atlasIds[mask];
    sprite.position = Vector(static_cast<float>(16 * tile.x - dx), static_cast<float>(16 * tile.y - dy));
    draw(sprite, 0);
    // 14 is right 2 + down 4 + left 8 with nothing above: an upper edge that is not a corner. In a
    // block five wide and two high, the top row's masks are 6, 14, 14, 14, 12, so its run is the
    // middle three tiles.
    if (mask == 14) tops.push_back(tile);
  }
  if (decoration == atlases::None || tops.empty()) return;
  // Sorting by row and then by column puts the tiles of a run next to each other, which the single
  // pass below relies on.
  std::sort(tops.begin(), tops.end(), [](const TileVector& a, const TileVector& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  sprite.atlas = decoration;
  auto placeOn = [&](const TileVector& start, int32_t length) {
    // The halved length is an integer, so a run starting at x = 5 puts its decoration on tile 6
    // when 3 long and on tile 7 when 4 long.
    sprite.position = Vector(static_cast<float>(16 * (start.x + length / 2) - dx), static_cast<float>(16 * start.y - dy));
    draw(sprite, 1);
  };
  TileVector start = tops[0];
  TileVector previous = tops[0];
  int32_t length = 1;
  for (size_t i = 1; i < tops.size(); ++i) {
    const TileVector& tile = tops[i];
    // A tile listed twice would otherwise be counted twice, which would push the middle of the run
    // to the right.
    if (tile == previous) continue;
    if (tile.y == previous.y && tile.x - previous.x <= 1) {
      ++length;
    } else {
      placeOn(start, length);
      start = tile;
      length = 1;
    }
    previous = tile;
  }
  // The loop places a run only when the next one begins, so the last run is still open here.
  placeOn(start, length);
}

// The whole list shares one atlas, looked up once, and one depth. If the sprite list fills up
// partway, the quads already queued stay and the rest are dropped.
void Renderer::drawQuads(const QuadList& list, const Vector& offset, uint8_t depth) {
  uint16_t texture = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  if (!regionTexture(list.atlas, texture, width, height)) return;
  const float z = currentDepth(depth);
  for (const UIQuad& quad : list.quads) {
    if (spriteCount_ >= SpriteCapacity) {
      reportFull(Sprites);
      return;
    }
    SpriteInstance& record = sprites_[spriteCount_++];
    setSource(record, quad.source, texture, width, height);
    setColor(record.color, quad.color);
    record.position[0] = static_cast<float>(quad.position.x) + offset.x;
    record.position[1] = static_cast<float>(quad.position.y) + offset.y;
    record.origin[0] = record.origin[1] = 0.0f;
    // Records hold a scale rather than a size, so the target size is divided by the source size:
    // 32 pixels from a source 16 wide gives 2. An empty source gives 0 instead of a division by
    // zero.
    record.scale[0] = quad.source.width ? static_cast<float>(quad.size.x) / static_cast<float>(quad.source.width) : 0.0f;
    record.scale[1] = quad.source.height ? static_cast<float>(quad.size.y) / static_cast<float>(quad.source.height) : 0.0f;
    record.angle = 0.0f;
    record.z = z;
    record.illumination = 0.0f;
    record.key = uint32_t{texture} << 16 | list.material;
  }
}

void Renderer::drawTileBatch(const TileBatch& batch) {
  if (tileBatchCount_ >= TileBatchCapacity) {
    reportFull(TileBatches);
    return;
  }
  // The batch refers to its vertex buffers by handle and they are first used in flushTileBatches,
  // so they must still exist when the layer is submitted.
  tileBatches_[tileBatchCount_++] = batch;
}

// Submits into the current view without advancing viewId_, so the layer's later submitLayer uses
// the same view for its queued records.
void Renderer::drawFullscreen(RenderLayer& layer, uint16_t region, uint16_t material) {
  uint16_t texture = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  if (!regionTexture(region, texture, width, height) || !knownMaterial(material) || viewId_ >= gpu::MaxViews) return;
  setupLayerView(layer);
  const gpu::ProgramHandle program = applyMaterial(material);
  const float z = -static_cast<float>(currentLayer_ ? currentLayer_->index : layer.index) / 1024.0f;
  gpu::TransientVertexBuffer buffer;
  if (gpu::getAvailTransientVertexBuffer(3, posTexColor_) < 3) return;
  gpu::allocTransientVertexBuffer(&buffer, 3, posTexColor_);
  // One triangle covers the unit square, its long side passing through the corner (0, 1). Along y
  // from 0 to 1, v runs from 0 to 1, or from 1 to 0 where texture origins are at the bottom left;
  // the values -1 and 2 are those lines extended to y = 2.
  const bool bottomLeft = gpu::getCaps().originBottomLeft;
  const float top = bottomLeft ? 1.0f : 0.0f;
  const float bottom = bottomLeft ? -1.0f : 2.0f;
  struct Vertex {
    float x, y, z, u, v;
    uint32_t abgr;
  };
  const Vertex vertices[3] = {{-1, 0, z, -1, top, 0xFFFFFFFF}, {1, 0, z, 1, top, 0xFFFFFFFF}, {1, 2, z, 1, bottom, 0xFFFFFFFF}};
  std::memcpy(buffer.data, vertices, sizeof(vertices));
  gpu::setVertexBuffer(&buffer);
  gpu::setTexture(0, textureSampler_, gpu::TextureHandle{texture}, 0);
  gpu::submit(viewId_, program, 0, gpu::discard::All);
  drawnTargets_.insert(viewTarget_);
}

// -------------------------------------------------------------------------------------------------
// The flush

void Renderer::setupLayerView(const RenderLayer& layer) {
  if (viewId_ >= gpu::MaxViews) return;
  const RenderPass& pass = passes_[static_cast<size_t>(layer.pass)];
  if (const auto zoom = uniforms_.find(HashString("zoom")); zoom != uniforms_.end()) {
    const float value[4] = {pass.scale, 0.0f, 0.0f, 0.0f};
    gpu::setUniform(zoom->second.handle, value, 1);
  }
  const float eye[3] = {0.0f, 0.0f, -0.9f};
  const float at[3] = {0.0f, 0.0f, 0.0f};
  const float up[3] = {0.0f, 1.0f, 0.0f};
  float view[16];
  gpu::lookAt(view, eye, at, up);
  const Rect& camera = pass.camera;
  const float cx = camera.x + camera.width / 2;
  const float cy = camera.y + camera.height / 2;
  float projection[16];
  // Each edge is floored to a whole world unit: a camera at x = 10.4 and 320 wide shows 10 to 330.
  // The larger y is passed as the bottom, which makes y grow downwards.
  gpu::orthographic(projection, std::floor(cx - camera.width / 2), std::floor(cx + camera.width / 2),
                    std::floor(cy + camera.height / 2), std::floor(cy - camera.height / 2), -1.0f, 1.0f, 0.0f,
                    gpu::getCaps().homogeneousDepth);

  // A slot beyond the table falls back to the back buffer instead of reading out of range.
  const RenderTarget& target = targets_[layer.target < targets_.size() ? layer.target : BackBufferSlot];
  // insert reports true only for a frame buffer not yet in the set, so just the first view on it
  // clears. Clearing again for a later layer would wipe what earlier layers drew there.
  if (clearedTargets_.insert(target.frameBuffer.idx).second) {
    gpu::setViewClear(viewId_, gpu::clear::Color | gpu::clear::Depth,
                      uint32_t{target.clear.r} << 24 | uint32_t{target.clear.g} << 16 | uint32_t{target.clear.b} << 8 |
                          target.clear.a,
                      1.0f, 0);
  }
  viewTarget_ = target.frameBuffer.idx;
  gpu::setViewFrameBuffer(viewId_, target.frameBuffer);
  gpu::setViewTransform(viewId_, view, projection);
  gpu::setViewMode(viewId_, gpu::ViewMode::DepthAscending);
  // The view's size is in pixels: a camera of 320 x 180 at scale 2 fills 640 x 360.
  gpu::setViewRect(viewId_, 0, 0, static_cast<uint16_t>(pass.scale * camera.width),
                   static_cast<uint16_t>(pass.scale * camera.height));
  gpu::touch(viewId_);
}

// viewId_ may run past the last view, so code that uses it compares it with MaxViews first.
void Renderer::nextView() {
  ++viewId_;
  if (viewId_ < gpu::MaxViews) gpu::resetView(viewId_);
}

void Renderer::submitLayer(RenderLayer& layer) {
  // A flush takes two views, one for the lists and one for text, so both must be available before
  // it starts.
  if (viewId_ + 1 >= gpu::MaxViews) {
    if (!reportedViews_) {
      reportedViews_ = true;
      LOG_WARN << "Out of views: layers after the first " << gpu::MaxViews / 2 << " flushes are not drawn this frame";
    }
  } else if (initialized_) {
    const gpu::ViewId view = viewId_;
    setupLayerView(layer);
    if (spriteCount_ + rectangleCount_ + lineCount_ + circleCount_ + tileBatchCount_ > 0) drawnTargets_.insert(viewTarget_);
    if (spriteCount_ > 0) flushSprites(view);
    if (rectangleCount_ > 0) submitInstances(rectangles_.get(), sizeof(RectangleInstance), rectangleCount_, rectangleOutline_, rectangleMaterial_, view);
    if (lineCount_ > 0) submitInstances(lines_.get(), sizeof(LineInstance), lineCount_, line_, lineMaterial_, view);
    if (circleCount_ > 0) submitInstances(circles_.get(), sizeof(CircleInstance), circleCount_, circleOutline_, circleMaterial_, view);
    if (tileBatchCount_ > 0) flushTileBatches(layer, view);
  }
  // Emptied even when nothing was drawn; leftovers would otherwise come out in the next layer's
  // view. This has to follow the flushes, which read these counts.
  spriteCount_ = rectangleCount_ = lineCount_ = circleCount_ = tileBatchCount_ = 0;
  // The second view of a layer is its text view (set up after the advance, which resets it).
  nextView();
  if (initialized_ && viewId_ < gpu::MaxViews) flushTexts(layer, viewId_);
  for (auto& [font, texts] : texts_) texts.clear();
  nextView();
}

void Renderer::sortSprites() {
  // One 64-bit word per record orders it: z descending in the high half (the float's bits made
  // to compare as unsigned, then inverted), the key ascending in the low half. Records equal on
  // both keep the order they were queued in: a panel queues its fill before its frame, and the
  // frame must stay on top.
  auto orderOf = [](const SpriteInstance& record) {
    uint32_t bits = 0;
    const float z = record.z + 0.0f;  // -0 and +0 are one depth
    std::memcpy(&bits, &z, sizeof bits);
    // Worked values after the inversion below: z = 1 gives 0x407FFFFF, z = 0 gives 0x7FFFFFFF and
    // z = -1 gives 0xBF800000, so the larger z sorts first.
    bits = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
    return uint64_t{~bits} << 32 | record.key;
  };
  SpriteInstance* records = sprites_.get();
  const uint32_t count = spriteCount_;
  if (count < 2) return;
  // Most layers queue one texture and material at one depth: already in order, nothing moves.
  uint32_t first = 1;
  for (uint64_t previous = orderOf(records[0]); first < count; ++first) {
    const uint64_t next = orderOf(records[first]);
    if (next < previous) break;
    previous = next;
  }
  if (first >= count) return;
  SpriteOrder* order = spriteOrder_.get();
  // Small key and index pairs are sorted in place of the full records, each of which is then
  // copied just once.
  for (uint32_t i = 0; i < count; ++i) order[i] = SpriteOrder{orderOf(records[i]), i};
  // std::sort does not keep equal elements in order; comparing the index as well is what preserves
  // the queueing order.
  std::sort(order, order + count, [](const SpriteOrder& a, const SpriteOrder& b) {
    return a.key != b.key ? a.key < b.key : a.index < b.index;
  });
  SpriteInstance* sorted = sortedSprites_.get();
  for (uint32_t i = 0; i < count; ++i) sorted[i] = records[order[i].index];
  // Exchanges the two arrays' owners, so a pointer taken from sprites_ before this call now refers
  // to the unsorted records.
  std::swap(sprites_, sortedSprites_);
}

void Renderer::flushSprites(gpu::ViewId view) {
  sortSprites();
  SpriteInstance* records = sprites_.get();
  uint32_t start = 0;
  while (start < spriteCount_) {
    // A run is a stretch of neighbours with equal keys, whatever their depths. Keys A A B A give
    // three draws, since joining the last A to the first two would break the depth order.
    const uint32_t key = records[start].key;
    uint32_t end = start + 1;
    while (end < spriteCount_ && records[end].key == key) ++end;
    const uint16_t material = static_cast<uint16_t>(key);
    const gpu::TextureHandle texture{static_cast<uint16_t>(key >> 16)};
    if (knownMaterial(material)) {
      for (uint32_t next = start; next < end;) {
        // The instance buffer may have room for only part of the run, so the rest goes round
        // again. When no room is left, the remainder of the run is dropped.
        const uint32_t available = gpu::getAvailInstanceDataBuffer(end - next, sizeof(SpriteInstance));
        if (available == 0) break;
        gpu::InstanceDataBuffer buffer;
        gpu::allocInstanceDataBuffer(&buffer, available, sizeof(SpriteInstance));
        std::memcpy(buffer.data, records + next, size_t{buffer.count} * sizeof(SpriteInstance));
        gpu::setInstanceDataBuffer(&buffer);
        gpu::setVertexBuffer(unitQuad_.vertices);
        gpu::setIndexBuffer(unitQuad_.indices);
        gpu::setTexture(0, textureSampler_, texture, gpu::sampler::Point);
        gpu::submit(view, applyMaterial(material), 0, gpu::discard::All);
        next += buffer.count;
      }
    }
    start = end;
  }
}

// The untextured counterpart of flushSprites: records go out in the order they were queued. The
// stride must be the exact size of the record type, as it is used to step through the raw bytes.
void Renderer::submitInstances(const void* records, uint16_t stride, uint32_t count, const Geometry& geometry,
                               uint16_t material, gpu::ViewId view) {
  if (!knownMaterial(material)) return;
  const auto* bytes = static_cast<const uint8_t*>(records);
  for (uint32_t next = 0; next < count;) {
    const uint32_t available = gpu::getAvailInstanceDataBuffer(count - next, stride);
    if (available == 0) return;
    gpu::InstanceDataBuffer buffer;
    gpu::allocInstanceDataBuffer(&buffer, available, stride);
    std::memcpy(buffer.data, bytes + size_t{next} * stride, size_t{buffer.count} * stride);
    gpu::setInstanceDataBuffer(&buffer);
    gpu::setVertexBuffer(geometry.vertices);
    gpu::setIndexBuffer(geometry.indices);
    gpu::submit(view, applyMaterial(material), 0, gpu::discard::All);
    next += buffer.count;
  }
}

void Renderer::flushTileBatches(const RenderLayer& layer, gpu::ViewId view) {
  const bool illum = layer.pass == RenderPassTypes::Illum;
  for (uint16_t i = 0; i < tileBatchCount_; ++i) {
    const TileBatch& batch = tileBatches_[i];
    const uint16_t material = illum ? tileIllumMaterial_ : batch.material;
    if (!knownMaterial(material)) continue;
    if (illum) {
      // The material is shared by all batches, so the value has to be set before applyMaterial
      // passes it on for this batch's submits.
      if (Material* tileIllum = getMaterial(tileIllumMaterial_)) {
        tileIllum->setUniform(HashString("illumination"), batch.illumination, 0.0f, 0.0f, 0.0f);
      }
    }
    // The shared index buffer spans QuadIndexCapacity quads: longer batches are drawn in runs,
    // each starting at its first vertex. A submit discards the draw state, so each run sets it.
    const gpu::VertexBufferHandle vertices{illum ? batch.illuminationVertices : batch.vertices};
    // A batch of 2500 quads goes out as 1024, 1024 and 452. With four vertices a quad the runs
    // start at vertices 0, 4096 and 8192, and each reuses the six indices per quad from the start
    // of the index buffer.
    for (uint32_t first = 0; first < batch.quadCount; first += QuadIndexCapacity) {
      const uint32_t quads = std::min(batch.quadCount - first, QuadIndexCapacity);
      gpu::setVertexBuffer(vertices, first * 4, quads * 4);
      const gpu::ProgramHandle program = applyMaterial(material);
      gpu::setIndexBuffer(quadIndices_, 0, quads * 6);
      gpu::setTexture(0, textureSampler_, gpu::TextureHandle{batch.texture}, gpu::sampler::Point);
      gpu::submit(view, program, 0, gpu::discard::All);
    }
  }
}

}  // namespace torvo
