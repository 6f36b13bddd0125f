#pragma once

// Text as scripts and the UI hand it to the renderer, and the engine's font cache: one sized font
// per (font type, TrueType face, pixel size), one transient text buffer per font type, and the
// measurement helpers the UI lays text out with. All of it works without a window (only the
// submit of text buffers draws), so text can be measured headless.

#include "base/math/Color.h"
#include "base/ResourceHandle.h"
#include "base/math/Vector.h"
#include "font/Font.h"

#include <span>
#include <string>

namespace torvo {

struct Text {
  std::string value;  // UTF-8
  PixelVector position;  // the pen position in the layer's text view
  uint8_t depth = 0;
  ResourceHandle handle;  // the Font resource of the TrueType file
  uint32_t size = 12;
  Color color{255, 255, 255, 255};
  float outlineThickness = 0;  // above 0 draws an outline
  Color outlineColor{0, 0, 0, 255};
  Vector shadowOffset;  // not (0, 0) draws a drop shadow
  Color shadowColor{0, 0, 0, 255};
  float shadowSoftener = 0;

  // Pixels, each step truncated to an integer: kerning between neighbouring code points, then the
  // glyph's advance. 0 while the font is not loaded.
  uint32_t getWidth() const;
};

namespace font {

// How a text's glyphs are made: a NaN outline counts as none, a NaN shadow component as set.
FontType fontTypeOf(const Text& text);
// 0xRRGGBBAA, as the font kit takes colours.
uint32_t packColor(const Color& color);

// Makes the kit, replacing an earlier one, and the four transient text buffers.
void init();
// Destroys every sized font, face and text buffer and the kit itself.
void shutdown();
bool isInitialized();

// The face of a loaded Font resource; the loader keeps the returned handle as the resource's
// payload. Invalid when the bytes are no font or the cache is not running.
TrueTypeHandle registerTtf(ResourceHandle resource, std::span<const uint8_t> bytes);
void releaseTtf(ResourceHandle resource);
// The face registered for a resource, or InvalidHandle.
TrueTypeHandle trueTypeOf(ResourceHandle resource);

FontHandle getSizedFont(TrueTypeHandle ttf, uint32_t pixelSize, FontType type);
// The sized font a text draws with; InvalidHandle while its face is not loaded.
FontHandle sizedFontOf(const Text& text);
// Drops every sized font; the next use makes them again (after a UI or text scale change).
void clearFonts();

// Width and height of the text as laid out by its font.
Vector measureText(const Text& text);
const GlyphInfo* getGlyphInfo(FontHandle font, CodePoint codePoint);
float getKerning(FontHandle font, CodePoint previous, CodePoint codePoint);
float getMaxAdvance(FontHandle font);
const FontInfo& getFontInfo(FontHandle font);

// Lays out every text of one sized font in the transient buffer of its type and submits it to
// `view` at depth 0: one draw per style change, texts in queue order.
void submitTexts(FontHandle font, std::span<const Text> texts, gpu::ViewId view);

// The kit, for what the helpers above do not cover; null before `init`.
FontManager* fontManager();
TextBufferManager* textBufferManager();
TextBufferHandle textBufferOf(FontType type);

}  // namespace font
}  // namespace torvo
