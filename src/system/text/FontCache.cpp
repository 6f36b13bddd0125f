/*
 * Turns a text's resource, size and style into a sized font, and measures or submits texts with
 * it. Loading a Font resource registers its face under the resource's uid; getSizedFont then
 * creates sized fonts from that face on first use and keeps them. All functions share the one
 * Cache, which init has to fill first: before that, lookups give InvalidHandle, null, zero or
 * empty results.
 */
#include "base/log/Log.h"
#include "base/Module.h"
#include "base/Utf8.h"
#include "core/resource/Resource.h"
#include "system/text/Text.h"

#include <absl/container/flat_hash_map.h>

#include <cmath>

namespace torvo {
namespace modules {
Module Font("Font", {&Renderer}, {}, [] { font::shutdown(); });
}  // namespace modules

namespace font {
namespace {

constexpr uint16_t AtlasSide = 512;
constexpr uint16_t GlyphMargin = 6;
constexpr FontType Types[] = {Alpha, DistanceOutline, DistanceDropShadow, DistanceOutlineDropShadow};

// fonts is declared first because members are destroyed in reverse order, so the manager outlives
// the two objects built on it even if shutdown never ran.
struct Cache {
  std::unique_ptr<FontManager> fonts;
  std::unique_ptr<TextBufferManager> buffers;
  std::unique_ptr<TextMetrics> metrics;
  absl::flat_hash_map<uint32_t, TrueTypeHandle> trueTypes;  // by Font resource uid
  absl::flat_hash_map<uint64_t, FontHandle> sized;          // (type << 32) | (face << 16) | size
  absl::flat_hash_map<uint32_t, TextBufferHandle> textBuffers;
};

Cache& cache() {
  static Cache instance;
  return instance;
}

}  // namespace

FontType fontTypeOf(const Text& text) {
  const bool outline = text.outlineThickness > 0;  // false for NaN
  const bool shadow = text.shadowOffset.x != 0 || text.shadowOffset.y != 0;  // true for NaN
  if (outline) return shadow ? DistanceOutlineDropShadow : DistanceOutline;
  return shadow ? DistanceDropShadow : Alpha;
}

uint32_t packColor(const Color& color) {
  // Opaque red (255, 0, 0, 255) becomes 0xFF0000FF.
  return uint32_t{color.r} << 24 | uint32_t{color.g} << 16 | uint32_t{color.b} << 8 | color.a;
}

// Font files become faces of the cache; the resource keeps the face's handle as its payload.
void loadFontResource(ResourceHandle handle, const std::string& path, ReadStream& stream) {
  uint16_t& face = resource::getFont(handle);
  // The payload is overwritten on failure too, so a file that is no font leaves InvalidHandle
  // there.
  face = registerTtf(handle, std::span(stream.data(), stream.size()));
  if (face == InvalidHandle) LOG_WARN << "Failed to load font " << path;
}

void init() {
  // Makes a repeated init possible, but drops every registered face: Font resources loaded earlier
  // must be loaded again before their texts resolve.
  shutdown();
  resource::setLoader(resource::ResourceType::Font, loadFontResource);
  Cache& c = cache();
  c.fonts = std::make_unique<FontManager>(AtlasSide);
  c.buffers = std::make_unique<TextBufferManager>(*c.fonts);
  c.metrics = std::make_unique<TextMetrics>(*c.fonts);
  // Types has to list each type fontTypeOf can return, otherwise textBufferOf finds no buffer for
  // it.
  for (FontType type : Types) c.textBuffers[type] = c.buffers->createTextBuffer(type, BufferType::Transient);
}

void shutdown() {
  Cache& c = cache();
  // Buffers and metrics refer to the font manager: they go first.
  c.metrics.reset();
  c.buffers.reset();
  c.fonts.reset();
  // The tables hold plain handles of the manager just destroyed. An entry left behind would be
  // returned as a valid font after the next init.
  c.sized.clear();
  c.trueTypes.clear();
  c.textBuffers.clear();
}

bool isInitialized() { return cache().fonts != nullptr; }

TrueTypeHandle registerTtf(ResourceHandle resource, std::span<const uint8_t> bytes) {
  Cache& c = cache();
  if (!c.fonts) return InvalidHandle;
  // Reloading a resource replaces its face, and the sized fonts of the old face go too. This
  // happens before the new bytes are tried, so a failed reload leaves the resource without a face.
  releaseTtf(resource);
  const TrueTypeHandle ttf = c.fonts->createTtf(bytes);
  if (ttf != InvalidHandle) c.trueTypes[resource.uid] = ttf;
  return ttf;
}

void releaseTtf(ResourceHandle resource) {
  Cache& c = cache();
  auto it = c.trueTypes.find(resource.uid);
  if (it == c.trueTypes.end() || !c.fonts) return;
  // Sized fonts of the face go with it.
  for (auto font = c.sized.begin(); font != c.sized.end();) {
    // Bits 16 to 31 of the key are the face: 0x100020010 gives 2.
    if (((font->first >> 16) & 0xFFFF) == it->second) {
      c.fonts->destroyFont(font->second);
      // Erasing invalidates this iterator and returns no next one, so it is advanced first.
      c.sized.erase(font++);
    } else {
      ++font;
    }
  }
  // The face goes after the sized fonts made from it. The iterator is still valid, as the loop
  // erased from another table.
  c.fonts->destroyTtf(it->second);
  c.trueTypes.erase(it);
}

TrueTypeHandle trueTypeOf(ResourceHandle resource) {
  const auto& table = cache().trueTypes;
  auto it = table.find(resource.uid);
  return it != table.end() ? it->second : InvalidHandle;
}

FontHandle getSizedFont(TrueTypeHandle ttf, uint32_t pixelSize, FontType type) {
  Cache& c = cache();
  if (!c.fonts || ttf == InvalidHandle) return InvalidHandle;
  // Type 1, face 2 and size 16 give 0x100020010. The mask keeps a size above 65535 from spilling
  // into the face's bits, and the same masked size is used to create the font.
  const uint64_t key = uint64_t{type} << 32 | uint64_t{ttf} << 16 | (pixelSize & 0xFFFF);
  auto [it, inserted] = c.sized.try_emplace(key, InvalidHandle);
  // The result is stored whatever it is, so a failed creation is not tried again until clearFonts,
  // releaseTtf or shutdown removes the entry.
  if (inserted) it->second = c.fonts->createFontByPixelSize(ttf, 0, pixelSize & 0xFFFF, type, GlyphMargin, GlyphMargin);
  return it->second;
}

FontHandle sizedFontOf(const Text& text) { return getSizedFont(trueTypeOf(text.handle), text.size, fontTypeOf(text)); }

void clearFonts() {
  Cache& c = cache();
  if (c.fonts) {
    // The faces stay registered, so the next lookup can make the fonts again. Handles fetched
    // before this call, including those the renderer queues texts under, no longer name a font.
    for (const auto& [key, font] : c.sized) c.fonts->destroyFont(font);
  }
  c.sized.clear();
}

Vector measureText(const Text& text) {
  Cache& c = cache();
  const FontHandle font = sizedFontOf(text);
  if (!c.metrics || font == InvalidHandle) return {};
  // The metrics object is shared by all calls and accumulates, so the previous text has to be
  // cleared out first.
  c.metrics->clear();
  c.metrics->appendText(font, text.value);
  return {c.metrics->getWidth(), c.metrics->getHeight()};
}

const GlyphInfo* getGlyphInfo(FontHandle font, CodePoint codePoint) {
  return cache().fonts ? cache().fonts->getGlyphInfo(font, codePoint) : nullptr;
}

float getKerning(FontHandle font, CodePoint previous, CodePoint codePoint) {
  return cache().fonts ? cache().fonts->getKerning(font, previous, codePoint) : 0.0f;
}

const FontInfo& getFontInfo(FontHandle font) {
  // Gives callers a valid reference to default values while there is no manager.
  static const FontInfo none;
  return cache().fonts ? cache().fonts->getFontInfo(font) : none;
}

float getMaxAdvance(FontHandle font) { return getFontInfo(font).maxAdvanceWidth; }

void submitTexts(FontHandle font, std::span<const Text> texts, gpu::ViewId view) {
  Cache& c = cache();
  if (!c.buffers || texts.empty()) return;
  // The type is part of a sized font's key, so texts queued under one font share it and the first
  // can speak for all.
  const FontType type = fontTypeOf(texts.front());
  const TextBufferHandle buffer = textBufferOf(type);
  TextBufferManager& buffers = *c.buffers;
  // Fonts of the same type share this buffer; without clearing, the texts of the font submitted
  // before would be drawn again.
  buffers.clearTextBuffer(buffer);
  for (const Text& text : texts) {
    // Position and style are state of the buffer, so they have to be set before the text they
    // apply to is appended.
    buffers.setPenPosition(buffer, static_cast<float>(text.position.x), static_cast<float>(text.position.y));
    if (text.outlineThickness > 0) {
      buffers.setOutlineWidth(buffer, text.outlineThickness);
      buffers.setOutlineColor(buffer, packColor(text.outlineColor));
    }
    if (hasDropShadow(type)) {
      buffers.setDropShadowOffset(buffer, text.shadowOffset.x, text.shadowOffset.y);
      buffers.setDropShadowColor(buffer, packColor(text.shadowColor));
      buffers.setDropShadowSoftener(buffer, text.shadowSoftener);
    }
    buffers.setTextColor(buffer, packColor(text.color));
    buffers.appendText(buffer, font, text.value);
  }
  buffers.submitTextBuffer(buffer, view, 0);
}

FontManager* fontManager() { return cache().fonts.get(); }
TextBufferManager* textBufferManager() { return cache().buffers.get(); }

TextBufferHandle textBufferOf(FontType type) {
  const auto& buffers = cache().textBuffers;
  auto it = buffers.find(type);
  return it != buffers.end() ? it->second : InvalidHandle;
}

}  // namespace font

uint32_t Text::getWidth() const {
  const font::FontHandle font = font::sizedFontOf(*this);
  if (font == font::InvalidHandle) return 0;
  int64_t width = 0;
  font::CodePoint previous = 0;
  utf8::forEach(value, [&](font::CodePoint c) {
    // Truncating at each step can give less than the exact sum: two advances of 7.6 without
    // kerning go 7, then 14, where the sum would be 15.2.
    width = static_cast<int64_t>(static_cast<float>(width) + font::getKerning(font, previous, c));
    if (const font::GlyphInfo* glyph = font::getGlyphInfo(font, c))
      width = static_cast<int64_t>(static_cast<float>(width) + glyph->advanceX);
    // Also done for a code point without a glyph: it adds no advance but still counts as the left
    // neighbour for kerning.
    previous = c;
  });
  // Negative kerning can bring the sum below zero, which would wrap to a huge unsigned width.
  return width > 0 ? static_cast<uint32_t>(width) : 0;
}

}  // namespace torvo
