/*
 * Packs the frames of a parsed sprite into one RGBA8 texture and registers the regions and
 * animations that name its parts. buildAtlas hands the content to a single-use Builder, whose
 * build() sizes a grid of equal cells from the image count and then goes through the layer
 * combinations group by group. Each combination takes the next free cells, blends its layers into
 * them and records which region each frame received. Slices and tags are attached last because
 * they read that record. createTextureFromContent uploads the finished pixels, while the regions
 * are registered even when there is no GPU.
 */
#include "base/log/Log.h"
#include "core/animation/Animations.h"
#include "core/image/Atlases.h"
#include "core/image/Blend.h"
#include "core/image/ImageUtil.h"
#include "gpu/Gpu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace torvo::aseprite {
namespace {

constexpr uint32_t MaxAtlasSide = 16384;
constexpr int32_t MaxPadding = 256;

// Drops the folder and only the last extension, so "ui/hero.v2.ase" gives "hero.v2". A leading dot
// does not count as an extension, which keeps ".ase" from becoming an empty name. The result
// starts the key of every region and animation made here.
std::string stemOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

// The cel drawn for a frame: linked cels lead to the frame they link to (a chain is followed at
// most once around the frames, so a cycle ends); null for an absent or unusable cel.
const AsepriteCel* celAt(const AsepriteLayer& layer, uint32_t frame, uint16_t bytesPerPixel) {
  // A link to a frame past the end fails the bounds test and gives null as well.
  for (size_t step = 0; step <= layer.cels.size() && frame < layer.cels.size(); ++step) {
    const AsepriteCel& cel = layer.cels[frame];
    if (cel.type == AsepriteCel::Linked) {
      frame = cel.linkedFrame;
      continue;
    }
    if (cel.type != AsepriteCel::Raw && cel.type != AsepriteCel::Compressed) return nullptr;
    // composite relies on this test and does not check its reads: a 10 x 10 cel at 4 bytes per
    // pixel must hold at least 400 bytes.
    if (cel.pixels.size() < size_t{cel.width} * cel.height * bytesPerPixel) return nullptr;  // from another file
    return &cel;
  }
  return nullptr;
}

// Per layer: whether it is drawn, that is it and every group above it are visible. A layer belongs
// to the nearest group before it of a lower child level.
std::vector<bool> shownLayers(const std::vector<AsepriteLayer>& layers) {
  struct OpenGroup {
    uint16_t level;
    bool shown;
  };
  // The groups still open around the current layer, outermost first, with strictly rising levels.
  // Each stores its effective visibility: a visible group inside a hidden one is stored as not
  // shown, so looking at the nearest group covers all its ancestors.
  std::vector<OpenGroup> groups;
  std::vector<bool> shown(layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    const AsepriteLayer& layer = layers[i];
    while (!groups.empty() && groups.back().level >= layer.childLevel) groups.pop_back();
    shown[i] = (layer.flags & AsepriteLayer::Visible) && (groups.empty() || groups.back().shown);
    if (layer.layerType == AsepriteLayer::Group) groups.push_back({layer.childLevel, shown[i]});
  }
  return shown;
}

// Good for one build() only, since cell_ keeps counting and atlas_ is moved out. The content and
// the path are held by reference and must outlive the object.
class Builder {
public:
  Builder(const AsepriteContent& content, ResourceHandle handle, const std::string& path)
      : content_(content), handle_(handle), path_(path), stem_(stemOf(path)), shown_(shownLayers(content.layers)) {}

  AtlasImage build() {
    // Nothing to draw (no cels, or only tilemaps): no texture and no region, not even the whole
    // texture's, which would have no area.
    if (content_.imageCount == 0) return {};
    if (content_.width == 0 || content_.height == 0) {
      LOG_WARN << "Image " << path_ << " has a canvas of " << content_.width << " x " << content_.height << " pixels; nothing is built";
      return {};
    }
    const auto padding = content_.userData.values.find(HashString("padding"));
    // Without user data the padding is 2. The clamp also keeps it from being negative, which the
    // unsigned sums below depend on.
    p_ = padding != content_.userData.values.end() ? std::clamp(padding->second, 0, MaxPadding) : 2;
    const uint32_t cellWidth = content_.width + 2u * p_;
    const uint32_t cellHeight = content_.height + 2u * p_;
    const uint32_t images = content_.imageCount;
    uint32_t columnWidth = cellWidth;
    uint64_t stacked = uint64_t{cellHeight} * images;
    columns_ = 1;
    // Widens the grid in steps of 128 until it is at least as wide as it is tall. With 100 cells
    // of 36 x 36 the width goes 36, 164, 292, 420 and the height 3600, 900, 468, 360, so it stops
    // at 11 columns and 10 rows.
    while (columnWidth < stacked) {
      columnWidth += 128;
      columns_ = columnWidth / cellWidth;
      stacked = uint64_t{cellHeight} * static_cast<uint64_t>(std::ceil(static_cast<float>(images) / static_cast<float>(columns_)));
    }
    columns_ = std::max(1u, columnWidth / cellWidth);
    atlas_.width = 2u * p_ + columnWidth;
    const uint64_t height = 2u * p_ + stacked;
    if (atlas_.width > MaxAtlasSide || height > MaxAtlasSide) {
      LOG_WARN << "Image " << path_ << " needs an atlas of " << atlas_.width << " x " << height << ", more than a texture can be";
      return {};
    }
    atlas_.height = static_cast<uint32_t>(height);
    // Zero is fully transparent, so the padding and any cell that nothing is drawn into stay
    // clear.
    atlas_.pixels.assign(size_t{atlas_.width} * atlas_.height, 0);
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;

    // Registered after the size checks, so a refused image leaves no region behind, and before the
    // combinations, because addSlices writes into it. The border is left out: one 32 x 32 image
    // with padding 2 makes a 40 x 40 texture and a region of 32 x 32 at (4, 4).
    whole_ = atlases::registerRegion(HashString(stem_), path_, handle_,
                                     PixelRect(2 * p_, 2 * p_, static_cast<int32_t>(atlas_.width) - 4 * p_,
                                               static_cast<int32_t>(atlas_.height) - 4 * p_));
    for (size_t group = 0; group < content_.groups.size(); ++group) {
      for (uint32_t combination = 0; combination < content_.combinationCount; ++combination)
        buildCombination(static_cast<uint8_t>(group), combination);
    }
    // A member is not moved implicitly on return; without the move the whole pixel buffer would be
    // copied.
    return std::move(atlas_);
  }

private:
  // Hands out cells row by row and returns the canvas area without its padding, leaving 2 * p_
  // pixels between neighbours. There is no bound here: the grid has room for imageCount calls.
  PixelRect nextCell() {
    const uint32_t k = cell_++;
    return PixelRect(static_cast<int32_t>((k % columns_) * cellWidth_ + 2 * p_),
                     static_cast<int32_t>(2 * p_ + (k / columns_) * cellHeight_), content_.width, content_.height);
  }

  void buildCombination(uint8_t groupNumber, uint32_t combination) {
    const AsepriteGroup& group = content_.groups[groupNumber];
    const auto& layers = content_.layers;
    // One chosen layer per non-empty composite list, the first list varying fastest.
    constexpr uint32_t NoLayer = UINT32_MAX;
    std::vector<uint32_t> chosen(layers.size(), NoLayer);
    std::string base = stem_;
    if (!group.name.empty()) base += "_" + group.name;
    uint32_t rest = combination;
    for (size_t i = 0; i < content_.compositeLists.size(); ++i) {
      const auto& list = content_.compositeLists[i];
      if (list.empty()) continue;
      // Reads the combination as a number with one digit per list. For lists of 2 and 3 layers,
      // combination 3 picks entry 3 % 2 = 1 from the first, leaving 1, and entry 1 % 3 = 1 from
      // the second.
      const uint32_t pick = list[rest % list.size()];
      rest /= static_cast<uint32_t>(list.size());
      if (pick < layers.size()) chosen[i] = pick;
      // A list with a single layer is the same in every combination, so its name would distinguish
      // nothing.
      if (list.size() >= 2 && chosen[i] != NoLayer) base += "_" + layers[pick].name;
    }

    // Indexed by the sprite's own frame number, not by position in the group. None marks frames
    // without a region, which the later steps skip.
    std::vector<uint16_t> frameRegions(content_.frameCount, atlases::None);
    for (uint16_t frame : group.frames) {
      if (frame >= content_.frameCount) continue;
      const PixelRect cell = nextCell();
      const uint16_t id = atlases::registerRegion(HashString(base + "-" + std::to_string(frame + 1)), path_, handle_, cell);
      if (id == atlases::None) continue;
      frameRegions[frame] = id;
      AtlasRegion& region = atlases::getRegion(id);
      for (uint32_t index : chosen) {
        if (index == NoLayer) continue;
        const AsepriteLayer& layer = layers[index];
        if (const AsepriteCel* cel = celAt(layer, frame, content_.bytesPerPixel)) {
          // The first chosen layer to supply a key wins. Values are gathered from chosen layers of
          // other groups and from hidden ones too, although those are not drawn.
          for (const auto& [key, value] : cel->userData.values) region.values.try_emplace(key, value);
        }
        if (layer.group == groupNumber && !(layer.flags & AsepriteLayer::Illumination)) composite(index, cell, frame);
      }
    }
    // Illumination is drawn into a cell of its own and attached to the frame's existing region, so
    // this must follow the loop above. It uses all illumination layers of the group, whatever the
    // combination chose.
    for (uint16_t frame : group.illuminationFrames) {
      if (frame >= content_.frameCount || frameRegions[frame] == atlases::None) continue;
      const PixelRect cell = nextCell();
      atlases::getRegion(frameRegions[frame]).illumRect = cell;
      for (uint32_t index = 0; index < layers.size(); ++index) {
        const AsepriteLayer& layer = layers[index];
        if (layer.group == groupNumber && (layer.flags & AsepriteLayer::Illumination)) composite(index, cell, frame);
      }
    }
    addSlices(base, frameRegions);
    addTags(base, frameRegions);
  }

  void addSlices(const std::string& base, const std::vector<uint16_t>& frameRegions) {
    for (const AsepriteSlice& slice : content_.slices) {
      if (slice.keys.empty()) continue;
      const AsepriteSliceKey& first = slice.keys.front();
      if ((slice.flags & AsepriteSlice::Named) && !fitsRegion(first)) {
        LOG_WARN << "Image " << path_ << ": slice " << slice.name << " has no area or lies far off the texture; it gets no region";
      } else if (slice.flags & AsepriteSlice::Named) {
        // Placed relative to the first cell of the texture, whichever group or combination is
        // being built.
        atlases::registerRegion(HashString(base + slice.name), path_, handle_,
                                PixelRect(static_cast<int32_t>(2 * p_ + first.x), static_cast<int32_t>(2 * p_ + first.y),
                                          static_cast<int32_t>(first.width), static_cast<int32_t>(first.height)));
      }
      atlases::getRegion(whole_).metas[slice.key] = metaOf(first);
      size_t active = 0;
      // A key holds until the next one starts, which requires keys sorted by frame: with keys at
      // frames 0 and 3, frames 0 to 2 use the first. Frames before the first key get no meta.
      for (uint32_t frame = first.frame; frame < content_.frameCount; ++frame) {
        while (active + 1 < slice.keys.size() && slice.keys[active + 1].frame <= frame) ++active;
        const AsepriteSliceKey& key = slice.keys[active];
        // A 1 x 1 key at the origin gives the frame no meta, though the whole-texture region still
        // receives it when it is the first key.
        const bool unit = key.x == 0 && key.y == 0 && key.width == 1 && key.height == 1;
        if (!unit && frameRegions[frame] != atlases::None) atlases::getRegion(frameRegions[frame]).metas[slice.key] = metaOf(key);
      }
    }
  }

  // A region has an area and lies where its corners still fit 32 bits once placed on the texture.
  static bool fitsRegion(const AsepriteSliceKey& key) {
    constexpr float Far = MaxAtlasSide;
    return key.width >= 1 && key.height >= 1 && key.width <= Far && key.height <= Far && std::abs(key.x) <= Far &&
           std::abs(key.y) <= Far;
  }

  static AtlasMeta metaOf(const AsepriteSliceKey& key) {
    return {Rect(key.x, key.y, key.width, key.height), Rect(key.centerX, key.centerY, key.centerWidth, key.centerHeight),
            Vector(key.pivotX, key.pivotY)};
  }

  void addTags(const std::string& base, const std::vector<uint16_t>& frameRegions) {
    for (const AsepriteTag& tag : content_.tags) {
      std::vector<uint32_t> order;
      if (tag.direction == 0) {
        for (uint32_t f = tag.from; f <= tag.to; ++f) order.push_back(f);
      } else if (tag.direction == 1) {
        // The signed counter lets the loop end when the tag starts at frame 0; an unsigned one
        // would wrap instead of reaching -1.
        for (int64_t f = tag.to; f >= tag.from; --f) order.push_back(static_cast<uint32_t>(f));
      } else if (tag.direction == 2) {
        // Forward and back without repeating either end: frames 0 to 3 give 0, 1, 2, 3, 2, 1. A
        // single-frame tag gives just that frame.
        for (uint32_t f = tag.from; f <= tag.to; ++f) order.push_back(f);
        for (int64_t f = int64_t{tag.to} - 1; f > tag.from; --f) order.push_back(static_cast<uint32_t>(f));
      } else {
        continue;
      }
      Animation animation;
      for (uint32_t frame : order) {
        // A tag may reach beyond the group; only frames that have a region here are kept, and only
        // their durations count.
        if (frame >= frameRegions.size() || frameRegions[frame] == atlases::None) continue;
        animation.frames.push_back({frameRegions[frame], content_.frameDurations[frame]});
        animation.duration += content_.frameDurations[frame];
      }
      if (animation.frames.empty()) continue;
      const HashedString name = HashString(base + "." + tag.name);
      animation.name = name;
      const uint32_t handle = animation::add(name, std::move(animation));
      animation::associate(HashString(base), HashString(tag.name), handle);
    }
  }

  // The layer's cel at the frame, blended into the cell. Pixels outside the cell are clipped to it,
  // so a cel placed partly off the canvas never reaches the border or a neighbouring cell.
  void composite(uint32_t index, const PixelRect& cell, uint16_t frame) {
    if (!shown_[index]) return;
    const AsepriteLayer& layer = content_.layers[index];
    const AsepriteCel* cel = celAt(layer, frame, content_.bytesPerPixel);
    if (cel == nullptr) return;
    // Both opacities are scaled to 0..1, multiplied and truncated: 128 and 128 give 64.
    const int opacity = static_cast<int>(layer.opacity / 255.0f * (cel->opacity / 255.0f) * 255.0f);
    const auto mode = static_cast<image::LayerBlendMode>(layer.blendMode);
    const bool gray = content_.bytesPerPixel == 2;
    const image::Blender blend = gray ? image::getGrayBlender(mode, true) : image::getRgbaBlender(mode, true);
    // Indexed sprites leave their transparent entry out of every layer but the background.
    const bool keyed = !(layer.flags & AsepriteLayer::Background);
    // These bounds are in cel coordinates. A cel 10 wide at x = -3 starts at column 3 and lands on
    // the cell's left edge; one at x = 28 on a 32-wide canvas stops after 4 columns. A cel wholly
    // outside leaves the loops empty.
    const int rowStart = std::max(0, -static_cast<int>(cel->y));
    const int columnStart = std::max(0, -static_cast<int>(cel->x));
    const int rows = std::min<int>(cel->height, cell.height - cel->y);
    const int columns = std::min<int>(cel->width, cell.width - cel->x);
    for (int i = rowStart; i < rows; ++i) {
      const size_t row = size_t(cell.y + cel->y + i) * atlas_.width;
      for (int j = columnStart; j < columns; ++j) {
        const size_t s = size_t(j) + size_t(i) * cel->width;
        uint32_t& pixel = atlas_.pixels[row + size_t(cell.x + cel->x + j)];
        if (gray) {
          const uint32_t source = uint32_t{cel->pixels[s * 2]} | uint32_t{cel->pixels[s * 2 + 1]} << 8;
          // The gray blender works on value in the low byte and alpha in the next, so the RGBA
          // pixel is reduced to that form and expanded afterwards: a result of 0xFF80 is stored as
          // 0xFF808080.
          const uint32_t backdrop = (pixel & 0xFF) | ((pixel >> 24) << 8);
          const uint32_t result = blend(backdrop, source, opacity);
          const uint32_t v = result & 0xFF;
          pixel = v | v << 8 | v << 16 | ((result >> 8) & 0xFF) << 24;
        } else if (content_.bytesPerPixel == 1) {
          const uint8_t entry = cel->pixels[s];
          if (keyed && entry == content_.transparentIndex) continue;
          // An entry beyond the palette is blended as 0 rather than read out of bounds.
          pixel = blend(pixel, entry < content_.palette.size() ? content_.palette[entry] : 0, opacity);
        } else {
          uint32_t source;
          std::memcpy(&source, &cel->pixels[s * 4], 4);
          pixel = blend(pixel, source, opacity);
        }
      }
    }
  }

  const AsepriteContent& content_;
  ResourceHandle handle_;
  const std::string& path_;
  std::string stem_;
  std::vector<bool> shown_;  // per layer
  AtlasImage atlas_;
  int32_t p_ = 2;
  uint32_t columns_ = 1;
  uint32_t cellWidth_ = 0;
  uint32_t cellHeight_ = 0;
  // Next free cell, counted across all groups and combinations so that none share one.
  uint32_t cell_ = 0;
  uint16_t whole_ = atlases::None;
};

}  // namespace

AtlasImage buildAtlas(const AsepriteContent& content, ResourceHandle handle, const std::string& path) {
  if (content.frameCount == 0) return {};
  return Builder(content, handle, path).build();
}

void createTextureFromContent(const AsepriteContent& content, ResourceHandle handle, resource::TextureResource& texture,
                              const std::string& path) {
  const AtlasImage atlas = buildAtlas(content, handle, path);
  // Tested after the build, so regions and animations exist without a GPU too. When there are no
  // pixels, the previous texture is kept.
  if (atlas.pixels.empty() || !gpu::isInitialized()) return;
  // A reload replaces the texture; the old one goes at the end of the frame.
  if (texture.handle != resource::NoGpuHandle) gpu::destroy(gpu::TextureHandle{texture.handle});
  texture.width = atlas.width;
  texture.height = atlas.height;
  // The narrowing casts hold because of MaxAtlasSide: 16384 fits 16 bits, and 16384 x 16384 x 4
  // bytes is 2^30.
  texture.handle = gpu::createTexture2D(static_cast<uint16_t>(atlas.width), static_cast<uint16_t>(atlas.height),
                                        gpu::TextureFormat::RGBA8, 0,
                                        gpu::copy(atlas.pixels.data(), static_cast<uint32_t>(atlas.pixels.size() * 4)))
                       .idx;
}

}  // namespace torvo::aseprite
