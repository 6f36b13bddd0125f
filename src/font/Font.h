#pragma once

// The engine's font kit over stb_truetype: TrueType faces from memory, fonts by pixel size whose
// glyphs are rasterized into one glyph atlas on first use (plain alpha, or signed distance fields
// that the text shader draws with an outline and a drop shadow), text buffers that lay UTF-8 text
// out and submit it to a GPU view, and text metrics.
//
// Everything but `TextBufferManager::submit` works without a GPU: glyphs, metrics and layout are
// plain CPU work, so the UI can measure text with no window. The atlas texture is made and
// updated on the first submit after glyphs were added.

#include "gpu/Gpu.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace torvo::font {

using CodePoint = char32_t;
using TrueTypeHandle = uint16_t;
using FontHandle = uint16_t;
using TextBufferHandle = uint16_t;
inline constexpr uint16_t InvalidHandle = 0xFFFF;

// How glyphs are rasterized and drawn. The codes with a drop shadow have bit 0x2000 set.
enum FontType : uint32_t {
  Alpha = 0x100,
  DistanceOutline = 0x600,
  DistanceDropShadow = 0x2700,
  DistanceOutlineDropShadow = 0x3900,
};
constexpr bool isDistanceField(FontType type) { return type != Alpha; }
constexpr bool hasOutline(FontType type) { return type == DistanceOutline || type == DistanceOutlineDropShadow; }
constexpr bool hasDropShadow(FontType type) { return (type & 0x2000) != 0; }

// A glyph of a sized font, in pixels relative to the pen on the baseline.
struct GlyphInfo {
  float offsetX = 0;
  float offsetY = 0;
  float width = 0;
  float height = 0;
  float advanceX = 0;
  float advanceY = 0;
  uint16_t atlasX = 0;  // the glyph's image in the atlas (width × height texels)
  uint16_t atlasY = 0;
};

struct FontInfo {
  float ascender = 0;   // above the baseline, positive
  float descender = 0;  // below the baseline, negative
  float lineGap = 0;
  float maxAdvanceWidth = 0;
  float scale = 0;  // font units to pixels
  uint16_t pixelSize = 0;
  uint16_t margin = 0;  // how far a distance field spreads around each glyph, in pixels
  FontType type = Alpha;

  float lineHeight() const { return ascender - descender + lineGap; }
};

class FontManager {
public:
  explicit FontManager(uint16_t atlasSide = 512);
  ~FontManager();
  FontManager(const FontManager&) = delete;
  FontManager& operator=(const FontManager&) = delete;

  // Copies the file. Invalid when the bytes hold no TrueType font (logged).
  TrueTypeHandle createTtf(std::span<const uint8_t> bytes);
  void destroyTtf(TrueTypeHandle ttf);

  // Invalid for an unknown face. `margin` is room kept around every glyph image (a distance
  // field spreads into it, so outlines and shadows fit).
  FontHandle createFontByPixelSize(TrueTypeHandle ttf, uint32_t typeface, uint32_t pixelSize, FontType type,
                                   uint16_t marginWidth = 6, uint16_t marginHeight = 6);
  void destroyFont(FontHandle font);
  bool isValid(FontHandle font) const;

  // The glyph, rasterized on first use; null for an unknown font, or when the atlas has no room
  // for it (logged once per manager).
  const GlyphInfo* getGlyphInfo(FontHandle font, CodePoint codePoint);
  float getKerning(FontHandle font, CodePoint previous, CodePoint codePoint) const;
  // Zeros for an unknown font.
  const FontInfo& getFontInfo(FontHandle font) const;

  uint16_t atlasSide() const;
  // One byte per texel, row 0 at the top.
  std::span<const uint8_t> atlasPixels() const;
  // The atlas as a texture, updated with every glyph added since the last call. Needs the GPU.
  gpu::TextureHandle atlasTexture();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Width and height of appended text: the widest line, and the line count times the line height.
class TextMetrics {
public:
  explicit TextMetrics(FontManager& fonts) : fonts_(fonts) {}
  void clear();
  void appendText(FontHandle font, std::string_view utf8);
  float getWidth() const { return width_; }
  float getHeight() const { return height_; }

private:
  FontManager& fonts_;
  float width_ = 0;
  float height_ = 0;
  float lineWidth_ = 0;
  float lineHeight_ = 0;  // of the current line
  CodePoint previous_ = 0;
};

enum class BufferType : uint8_t { Transient };

class TextBufferManager {
public:
  explicit TextBufferManager(FontManager& fonts);
  ~TextBufferManager();
  TextBufferManager(const TextBufferManager&) = delete;
  TextBufferManager& operator=(const TextBufferManager&) = delete;

  TextBufferHandle createTextBuffer(FontType type, BufferType bufferType);
  void destroyTextBuffer(TextBufferHandle buffer);

  void clearTextBuffer(TextBufferHandle buffer);
  // The top-left of the next line of text, in the view's pixels.
  void setPenPosition(TextBufferHandle buffer, float x, float y);
  // Colours are 0xRRGGBBAA.
  void setTextColor(TextBufferHandle buffer, uint32_t rgba);
  void setOutlineWidth(TextBufferHandle buffer, float width);
  void setOutlineColor(TextBufferHandle buffer, uint32_t rgba);
  void setDropShadowOffset(TextBufferHandle buffer, float dx, float dy);
  void setDropShadowColor(TextBufferHandle buffer, uint32_t rgba);
  void setDropShadowSoftener(TextBufferHandle buffer, float softener);
  // Lays the text out from the pen, which then stands after it; "\n" starts a new line below.
  void appendText(TextBufferHandle buffer, FontHandle font, std::string_view utf8);
  // Draws the buffer's glyphs into `view`. Nothing happens without a GPU.
  void submitTextBuffer(TextBufferHandle buffer, gpu::ViewId view, uint32_t depth = 0);

  // The number of glyph quads in a buffer (for tests and statistics).
  size_t glyphCount(TextBufferHandle buffer) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace torvo::font
