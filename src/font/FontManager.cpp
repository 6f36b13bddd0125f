/*
 * Turns TrueType bytes into sized fonts whose glyphs are rasterized on first request and packed
 * into one shared atlas. createTtf stores a face, createFontByPixelSize derives pixel metrics from
 * it, and getGlyphInfo caches what rasterize returns. A font refers to its face by handle, so the
 * face must stay as long as new glyphs or kerning are wanted. Rasterizing changes CPU pixels
 * alone; atlasTexture later sends the changed rectangle to the GPU. Atlas space is given back as a
 * whole, when the last font is destroyed.
 */
#include "base/log/Log.h"
#include "font/Font.h"

#include <absl/container/flat_hash_map.h>
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace torvo::font {
namespace {

constexpr uint16_t GlyphPadding = 1;  // empty texels between glyph images, so filtering never bleeds

// `info` points into `bytes`, so the bytes must not change once the font is initialised. Moving
// the pair is fine, but a copy's `info` would still point at the source's bytes.
struct TrueType {
  std::vector<uint8_t> bytes;
  stbtt_fontinfo info{};
};

struct SizedFont {
  TrueTypeHandle ttf = InvalidHandle;
  FontInfo info;
  // A glyph that found no room is remembered as none, so it is not tried on every draw.
  absl::flat_hash_map<CodePoint, std::optional<GlyphInfo>> glyphs;
};

// Slots addressed by 16-bit handles; a freed slot is reused.
template <class T>
class Slots {
public:
  // Takes the first free slot: after handle 1 of 0, 1 and 2 is removed, the next item becomes 1.
  // Holders must therefore drop a handle when its item is removed.
  uint16_t add(T value) {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (!items_[i]) {
        items_[i] = std::make_unique<T>(std::move(value));
        return static_cast<uint16_t>(i);
      }
    }
    // The largest index given out is 65534, which keeps 0xFFFF free to mean invalid.
    if (items_.size() >= InvalidHandle) return InvalidHandle;
    items_.push_back(std::make_unique<T>(std::move(value)));
    return static_cast<uint16_t>(items_.size() - 1);
  }
  // Null for a freed slot or an unknown handle, InvalidHandle included.
  T* get(uint16_t handle) const { return handle < items_.size() ? items_[handle].get() : nullptr; }
  void remove(uint16_t handle) {
    if (handle < items_.size()) items_[handle].reset();
  }
  bool empty() const {
    return std::none_of(items_.begin(), items_.end(), [](const auto& item) { return item != nullptr; });
  }

private:
  // Held by pointer so that an item keeps its address while the vector grows; what get returns is
  // valid until that item is removed.
  std::vector<std::unique_ptr<T>> items_;
};

// Glyph images packed in rows ("shelves") on one square atlas of single-byte texels.
class GlyphAtlas {
public:
  explicit GlyphAtlas(uint16_t side) : side_(side), pixels_(size_t{side} * side, 0) {}

  uint16_t side() const { return side_; }
  std::span<const uint8_t> pixels() const { return pixels_; }

  // The top-left of a free width × height area, or none when the atlas is full.
  std::optional<std::pair<uint16_t, uint16_t>> allocate(uint16_t width, uint16_t height) {
    const uint32_t w = width + GlyphPadding;
    const uint32_t h = height + GlyphPadding;
    if (w > side_ || h > side_) return std::nullopt;
    // A glyph too wide for the rest of the shelf opens a new one below the tallest glyph so far.
    // On a side of 512, a pen at 500 and a padded width of 21 make 521, so the glyph moves to x 0.
    if (x_ + w > side_) {
      x_ = 0;
      y_ += rowHeight_;
      rowHeight_ = 0;
    }
    // The pen does not advance on this failure, so a lower glyph may still find room later.
    if (y_ + h > side_) return std::nullopt;
    const auto position = std::make_pair(static_cast<uint16_t>(x_), static_cast<uint16_t>(y_));
    x_ += w;
    rowHeight_ = std::max(rowHeight_, h);
    return position;
  }

  // Copies without checking bounds, so the area must come from allocate. `stride` is the distance
  // in bytes between rows of `image`.
  void write(uint16_t x, uint16_t y, uint16_t width, uint16_t height, const uint8_t* image, int stride) {
    for (uint16_t row = 0; row < height; ++row)
      std::copy_n(image + size_t(row) * stride, width, pixels_.data() + size_t(y + row) * side_ + x);
    markDirty(x, y, x + width, y + height);
  }
  uint8_t* at(uint16_t x, uint16_t y) { return pixels_.data() + size_t(y) * side_ + x; }

  // Grows one rectangle around all changes, with exclusive right and bottom edges: (0, 0, 10, 10)
  // and (30, 5, 40, 20) become (0, 0, 40, 20).
  void markDirty(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    dirty_[0] = std::min(dirty_[0], x0), dirty_[1] = std::min(dirty_[1], y0);
    dirty_[2] = std::max(dirty_[2], x1), dirty_[3] = std::max(dirty_[3], y1);
  }

  void reset() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    x_ = y_ = rowHeight_ = 0;
    // The whole side is marked so that the next upload also wipes the old glyphs from the texture.
    markDirty(0, 0, side_, side_);
  }

  gpu::TextureHandle texture() {
    // The dirty rectangle is kept when there is no GPU, so a later call still uploads everything
    // added until then.
    if (!gpu::isInitialized()) return {};
    if (!texture_.isValid()) {
      texture_ = gpu::createTexture2D(side_, side_, gpu::TextureFormat::RGBA8, gpu::sampler::UvwClamp);
      // A new texture has none of the pixels yet, so the first upload must cover the full atlas.
      markDirty(0, 0, side_, side_);
    }
    if (dirty_[0] < dirty_[2] && dirty_[1] < dirty_[3]) {
      const uint32_t width = dirty_[2] - dirty_[0];
      const uint32_t height = dirty_[3] - dirty_[1];
      // Four bytes per texel: the colour is white and the atlas byte becomes the alpha.
      const gpu::Memory* memory = gpu::alloc(width * height * 4);
      uint8_t* out = memory->data;
      for (uint32_t y = dirty_[1]; y < dirty_[3]; ++y) {
        for (uint32_t x = dirty_[0]; x < dirty_[2]; ++x) {
          *out++ = 255, *out++ = 255, *out++ = 255;
          *out++ = pixels_[size_t(y) * side_ + x];
        }
      }
      gpu::updateTexture2D(texture_, static_cast<uint16_t>(dirty_[0]), static_cast<uint16_t>(dirty_[1]),
                           static_cast<uint16_t>(width), static_cast<uint16_t>(height), memory);
      // Back to the empty rectangle, whose minimum lies above its maximum; until something is
      // marked, the next call skips the upload.
      dirty_ = {UINT32_MAX, UINT32_MAX, 0, 0};
    }
    return texture_;
  }

  void releaseTexture() {
    // After a GPU shutdown the texture is not destroyed through the API; the handle is dropped
    // either way.
    if (texture_.isValid() && gpu::isInitialized()) gpu::destroy(texture_);
    texture_ = {};
  }

private:
  uint16_t side_;
  std::vector<uint8_t> pixels_;
  // The pen on the current shelf, the shelf's top, and the height of its tallest glyph including
  // padding.
  uint32_t x_ = 0, y_ = 0, rowHeight_ = 0;
  std::array<uint32_t, 4> dirty_ = {UINT32_MAX, UINT32_MAX, 0, 0};
  gpu::TextureHandle texture_;
};

// TrueType numbers are big-endian: bytes 04 B0 read as 1200.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

struct FontManager::Impl {
  explicit Impl(uint16_t side) : atlas(side) {}

  GlyphAtlas atlas;
  Slots<TrueType> ttfs;
  Slots<SizedFont> fonts;
  bool reportedFull = false;

  // Gives none only when the face is gone or the atlas is full. A glyph without an image, such as
  // a space, is still a result: its size is 0, it keeps its advance and it takes no atlas room.
  std::optional<GlyphInfo> rasterize(const SizedFont& font, CodePoint codePoint) {
    const TrueType* face = ttfs.get(font.ttf);
    if (face == nullptr) return std::nullopt;  // its face was destroyed before the font
    const stbtt_fontinfo& info = face->info;
    const float scale = font.info.scale;
    GlyphInfo glyph;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(codePoint), &advance, &bearing);
    glyph.advanceX = static_cast<float>(advance) * scale;

    int width = 0, height = 0, xoff = 0, yoff = 0;
    unsigned char* image = nullptr;
    std::vector<uint8_t> plain;
    if (isDistanceField(font.info.type)) {
      // The outline has the value 128, which falls by 128 / margin per pixel outwards. With a
      // margin of 6, a texel 3 pixels outside holds about 64 and one 6 pixels outside reaches 0.
      // The image includes this margin on its sides.
      const int margin = font.info.margin;
      image = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(codePoint), margin, 128, 128.0f / static_cast<float>(margin),
                                    &width, &height, &xoff, &yoff);
    } else {
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetCodepointBitmapBox(&info, static_cast<int>(codePoint), scale, scale, &x0, &y0, &x1, &y1);
      // y runs downwards from the baseline: a box from -12 to 3 gives a height of 15 and an offset
      // of -12, so the image starts 12 pixels above the baseline.
      width = x1 - x0, height = y1 - y0, xoff = x0, yoff = y0;
      if (width > 0 && height > 0) {
        plain.assign(size_t(width) * height, 0);
        stbtt_MakeCodepointBitmap(&info, plain.data(), width, height, width, scale, scale, static_cast<int>(codePoint));
      }
    }
    if (width > 0 && height > 0) {
      // Clamping makes allocate refuse an oversized image; a plain cast would turn a width of
      // 65546 into 10. Once a place is found, the casts below lose nothing.
      const auto place = atlas.allocate(static_cast<uint16_t>(std::min(width, 0xFFFF)), static_cast<uint16_t>(std::min(height, 0xFFFF)));
      if (!place) {
        // stb_truetype allocated the distance field, so each way out after this point has to free
        // it.
        if (image != nullptr) stbtt_FreeSDF(image, nullptr);
        if (!reportedFull) {
          LOG_WARN << "Glyph atlas is full: glyph " << static_cast<uint32_t>(codePoint) << " of size "
                   << font.info.pixelSize << " is not drawn";
          reportedFull = true;
        }
        return std::nullopt;
      }
      // Both kinds of image have rows of exactly `width` bytes, so the width is also the stride.
      atlas.write(place->first, place->second, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                  image != nullptr ? image : plain.data(), width);
      glyph.atlasX = place->first;
      glyph.atlasY = place->second;
      glyph.width = static_cast<float>(width);
      glyph.height = static_cast<float>(height);
    }
    if (image != nullptr) stbtt_FreeSDF(image, nullptr);
    glyph.offsetX = static_cast<float>(xoff);
    glyph.offsetY = static_cast<float>(yoff);
    return glyph;
  }
};

FontManager::FontManager(uint16_t atlasSide) : impl_(std::make_unique<Impl>(atlasSide)) {}
// The atlas does not release its texture by itself, so this must happen while impl_ still exists.
FontManager::~FontManager() { impl_->atlas.releaseTexture(); }

TrueTypeHandle FontManager::createTtf(std::span<const uint8_t> bytes) {
  TrueType ttf;
  ttf.bytes.assign(bytes.begin(), bytes.end());
  // stb_truetype takes no length, so empty input is turned away before the library looks at it.
  const int offset = ttf.bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(ttf.bytes.data(), 0);
  if (offset < 0 || stbtt_InitFont(&ttf.info, ttf.bytes.data(), offset) == 0) {
    LOG_WARN << "Not a TrueType font (" << bytes.size() << " bytes)";
    return InvalidHandle;
  }
  // The font info points into the bytes, which a move of the vector keeps where they are.
  return impl_->ttfs.add(std::move(ttf));
}

// Glyphs already rasterized stay usable. While the slot is empty, a new glyph of a font on this
// face is remembered as none and kerning is 0.
void FontManager::destroyTtf(TrueTypeHandle ttf) { impl_->ttfs.remove(ttf); }

FontHandle FontManager::createFontByPixelSize(TrueTypeHandle ttf, uint32_t typeface, uint32_t pixelSize, FontType type,
                                              uint16_t marginWidth, uint16_t marginHeight) {
  TrueType* face = impl_->ttfs.get(ttf);
  if (face == nullptr || typeface != 0 || pixelSize == 0) return InvalidHandle;
  SizedFont font;
  font.ttf = ttf;
  FontInfo& info = font.info;
  // Scales so that ascent minus descent spans pixelSize: with an ascent of 1500, a descent of -500
  // and 20 pixels, the scale is 0.01, the ascender 15 and the descender -5.
  info.scale = stbtt_ScaleForPixelHeight(&face->info, static_cast<float>(pixelSize));
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &lineGap);
  info.ascender = static_cast<float>(ascent) * info.scale;
  info.descender = static_cast<float>(descent) * info.scale;
  info.lineGap = static_cast<float>(lineGap) * info.scale;
  // advanceWidthMax of the horizontal header.
  if (face->info.hhea > 0 && size_t(face->info.hhea) + 12 <= face->bytes.size())
    info.maxAdvanceWidth = static_cast<float>(readU16(face->bytes.data() + face->info.hhea + 10)) * info.scale;
  info.pixelSize = static_cast<uint16_t>(pixelSize);
  // One margin serves both directions, so the larger wins: 6 and 4 give 6. It is at least 1
  // because rasterize divides by it.
  info.margin = std::max<uint16_t>(1, std::max(marginWidth, marginHeight));
  info.type = type;
  return impl_->fonts.add(std::move(font));
}

void FontManager::destroyFont(FontHandle font) {
  // The glyph cache goes with the font, so pointers from getGlyphInfo and references from
  // getFontInfo for it end here.
  impl_->fonts.remove(font);
  // With no font left no glyph is in use: the atlas starts over instead of filling up for good
  // as fonts are made at new sizes.
  if (impl_->fonts.empty()) {
    impl_->atlas.reset();
    impl_->reportedFull = false;
  }
}

bool FontManager::isValid(FontHandle font) const { return impl_->fonts.get(font) != nullptr; }

const GlyphInfo* FontManager::getGlyphInfo(FontHandle handle, CodePoint codePoint) {
  SizedFont* font = impl_->fonts.get(handle);
  if (font == nullptr) return nullptr;
  // A new key starts as none and is rasterized once; a failure stays none for later calls. The map
  // may move its values when it grows, so a returned pointer holds only until another new glyph of
  // this font is requested.
  auto [it, inserted] = font->glyphs.try_emplace(codePoint);
  if (inserted) it->second = impl_->rasterize(*font, codePoint);
  return it->second ? &*it->second : nullptr;
}

float FontManager::getKerning(FontHandle handle, CodePoint previous, CodePoint codePoint) const {
  const SizedFont* font = impl_->fonts.get(handle);
  // A previous code point of 0 means there is none, as at the start of a text.
  if (font == nullptr || previous == 0) return 0;
  const TrueType* face = impl_->ttfs.get(font->ttf);
  if (face == nullptr) return 0;
  // Kerning comes in font units: -50 at a scale of 0.01 moves the pen back by half a pixel.
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&face->info, static_cast<int>(previous), static_cast<int>(codePoint))) *
         font->info.scale;
}

const FontInfo& FontManager::getFontInfo(FontHandle handle) const {
  // Static, so the reference returned for an unknown font stays valid.
  static const FontInfo none;
  const SizedFont* font = impl_->fonts.get(handle);
  return font != nullptr ? font->info : none;
}

uint16_t FontManager::atlasSide() const { return impl_->atlas.side(); }
std::span<const uint8_t> FontManager::atlasPixels() const { return impl_->atlas.pixels(); }
gpu::TextureHandle FontManager::atlasTexture() { return impl_->atlas.texture(); }

}  // namespace torvo::font
