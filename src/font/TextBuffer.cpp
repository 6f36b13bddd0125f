/*
 * Lays UTF-8 text out at a moving pen, either just measuring it or storing glyph quads that are
 * later drawn by instancing. A buffer gathers its quads in runs of equal style: the setters change
 * the current style, appending copies it into a run, and submitting issues one draw per non-empty
 * run. Setters must therefore come before the text they are to affect. Handles are indices into a
 * list of slots. Submitting leaves the buffer's contents alone, so the same text can be submitted
 * again until it is cleared.
 */
#include "base/Utf8.h"
#include "font/Font.h"
#include "font/TextShaders.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace torvo::font {

// ---- metrics ---------------------------------------------------------------------------------

void TextMetrics::clear() {
  width_ = height_ = lineWidth_ = lineHeight_ = 0;
  previous_ = 0;
}

// Successive calls continue the same line, so one line can mix fonts. Height is added when a line
// starts: with a line height of 20, "a" measures 20 and "a\nb" 40, and a trailing newline also
// counts as a line. An empty first text still adds one line.
void TextMetrics::appendText(FontHandle font, std::string_view text) {
  const FontInfo& info = fonts_.getFontInfo(font);
  if (lineHeight_ == 0) {
    lineHeight_ = info.lineHeight();
    height_ += lineHeight_;
  }
  utf8::forEach(text, [&](CodePoint c) {
    if (c == '\n') {
      lineWidth_ = 0;
      previous_ = 0;
      lineHeight_ = info.lineHeight();
      height_ += lineHeight_;
      return;
    }
    if (const GlyphInfo* glyph = fonts_.getGlyphInfo(font, c)) {
      lineWidth_ += fonts_.getKerning(font, previous_, c) + glyph->advanceX;
      // The width is that of the widest line so far, since a newline resets only the line's own
      // width.
      width_ = std::max(width_, lineWidth_);
    }
    previous_ = c;
  });
}

// ---- text buffers ----------------------------------------------------------------------------

namespace {

namespace state = gpu::state;
// Colour is weighted by source alpha but alpha itself by one. Half-transparent text over a target
// alpha of 0.5 gives 0.5 + 0.5 * 0.5 = 0.75; weighting alpha by itself would leave 0.5.
constexpr uint64_t TextBlend =
    state::blendFuncSeparate(state::BlendSrcAlpha, state::BlendInvSrcAlpha, state::BlendOne, state::BlendInvSrcAlpha);

// Compared field by field to decide whether a run can go on, so a new field that reaches the
// shader as a uniform belongs here. Colours hold red in the top byte and alpha in the lowest:
// 0x000000FF is opaque black.
struct Style {
  uint32_t textColor = 0xFFFFFFFF;
  float outlineWidth = 0;
  uint32_t outlineColor = 0x000000FF;
  float shadowX = 0, shadowY = 0;
  uint32_t shadowColor = 0x000000FF;
  float softener = 0;
  float spread = 0;  // of the font's distance field
  friend bool operator==(const Style&, const Style&) = default;
};

// One glyph quad as the text shader's instance record: rectangle, texture rectangle, colour.
struct GlyphQuad {
  float rect[4];
  float uv[4];
  float color[4];
};
// Quads are copied byte for byte into the instance buffer and read there as three vec4, so padding
// or an extra field would shift every later glyph.
static_assert(sizeof(GlyphQuad) == 48);

// Glyphs of one style; a style change starts a new run (the style travels as uniforms).
struct Run {
  Style style;
  std::vector<GlyphQuad> quads;
};

struct TextBuffer {
  FontType type = Alpha;
  float originX = 0;
  float penX = 0, penY = 0;
  CodePoint previous = 0;
  Style style;
  std::vector<Run> runs;
  size_t usedRuns = 0;  // runs keep their storage across clears

  // Only the last run is compared, so styles A, B, A give three runs and keep the drawing order. A
  // run left from before a clear is reused with its quads' storage. The reference holds until the
  // next call, which may grow the vector and move the runs.
  Run& currentRun() {
    if (usedRuns == 0 || runs[usedRuns - 1].style != style) {
      if (usedRuns == runs.size()) runs.emplace_back();
      runs[usedRuns].style = style;
      runs[usedRuns].quads.clear();
      ++usedRuns;
    }
    return runs[usedRuns - 1];
  }
};

// 0xFF8000FF becomes 1, 0.502, 0, 1.
void unpackColor(uint32_t rgba, float* out) {
  out[0] = static_cast<float>(rgba >> 24) / 255.0f;
  out[1] = static_cast<float>((rgba >> 16) & 0xFF) / 255.0f;
  out[2] = static_cast<float>((rgba >> 8) & 0xFF) / 255.0f;
  out[3] = static_cast<float>(rgba & 0xFF) / 255.0f;
}

}  // namespace

struct TextBufferManager::Impl {
  explicit Impl(FontManager& manager) : fonts(manager) {}

  FontManager& fonts;
  std::vector<std::unique_ptr<TextBuffer>> buffers;
  TextShaders shaders;

  // Null for a handle out of range or a destroyed buffer; the public methods turn that into a
  // no-op or a zero.
  TextBuffer* get(TextBufferHandle handle) const { return handle < buffers.size() ? buffers[handle].get() : nullptr; }
};

TextBufferManager::TextBufferManager(FontManager& fonts) : impl_(std::make_unique<Impl>(fonts)) {}
TextBufferManager::~TextBufferManager() = default;

TextBufferHandle TextBufferManager::createTextBuffer(FontType type, BufferType) {
  auto buffer = std::make_unique<TextBuffer>();
  buffer->type = type;
  // The first empty slot is filled before the list grows: with 0, 1 and 2 made and 1 destroyed,
  // the next buffer is 1 again. A handle kept after its destruction can thus come to name another
  // buffer.
  for (size_t i = 0; i < impl_->buffers.size(); ++i) {
    if (!impl_->buffers[i]) {
      impl_->buffers[i] = std::move(buffer);
      return static_cast<TextBufferHandle>(i);
    }
  }
  impl_->buffers.push_back(std::move(buffer));
  return static_cast<TextBufferHandle>(impl_->buffers.size() - 1);
}

void TextBufferManager::destroyTextBuffer(TextBufferHandle handle) {
  if (handle < impl_->buffers.size()) impl_->buffers[handle].reset();
}

// The style survives a clear; text, pen and kerning state do not.
void TextBufferManager::clearTextBuffer(TextBufferHandle handle) {
  if (TextBuffer* buffer = impl_->get(handle)) {
    buffer->usedRuns = 0;
    buffer->penX = buffer->penY = buffer->originX = 0;
    buffer->previous = 0;
  }
}

void TextBufferManager::setPenPosition(TextBufferHandle handle, float x, float y) {
  if (TextBuffer* buffer = impl_->get(handle)) {
    // The x given here is also where each newline returns to.
    buffer->originX = buffer->penX = x;
    buffer->penY = y;
    buffer->previous = 0;
  }
}

void TextBufferManager::setTextColor(TextBufferHandle handle, uint32_t rgba) {
  if (TextBuffer* buffer = impl_->get(handle)) buffer->style.textColor = rgba;
}
void TextBufferManager::setOutlineWidth(TextBufferHandle handle, float width) {
  if (TextBuffer* buffer = impl_->get(handle)) buffer->style.outlineWidth = width;
}
void TextBufferManager::setOutlineColor(TextBufferHandle handle, uint32_t rgba) {
  if (TextBuffer* buffer = impl_->get(handle)) buffer->style.outlineColor = rgba;
}
void TextBufferManager::setDropShadowOffset(TextBufferHandle handle, float dx, float dy) {
  if (TextBuffer* buffer = impl_->get(handle)) buffer->style.shadowX = dx, buffer->style.shadowY = dy;
}
void TextBufferManager::setDropShadowColor(TextBufferHandle handle, uint32_t rgba) {
  if (TextBuffer* buffer = impl_->get(handle)) buffer->style.shadowColor = rgba;
}
void TextBufferManager::setDropShadowSoftener(TextBufferHandle handle, float softener) {
  if (TextBuffer* buffer = impl_->get(handle)) buffer->style.softener = softener;
}

void TextBufferManager::appendText(TextBufferHandle handle, FontHandle font, std::string_view text) {
  TextBuffer* buffer = impl_->get(handle);
  if (buffer == nullptr || !impl_->fonts.isValid(font)) return;
  FontManager& fonts = impl_->fonts;
  const FontInfo& info = fonts.getFontInfo(font);
  const float side = fonts.atlasSide();
  // Set before the run is chosen, because the spread is part of the style: a font with another
  // margin has to start a new run.
  buffer->style.spread = info.margin;
  // The style cannot change inside the loop, so the whole text goes into this one run and the
  // reference stays good.
  Run& run = buffer->currentRun();
  float color[4];
  unpackColor(buffer->style.textColor, color);
  utf8::forEach(text, [&](CodePoint c) {
    if (c == '\n') {
      buffer->penX = buffer->originX;
      buffer->penY += info.lineHeight();
      buffer->previous = 0;
      return;
    }
    const GlyphInfo* glyph = fonts.getGlyphInfo(font, c);
    if (glyph == nullptr) return;
    // Kerning moves the pen before the quad is placed, so it shifts this glyph and those after it.
    buffer->penX += fonts.getKerning(font, buffer->previous, c);
    buffer->previous = c;
    // Glyphs without an area, such as a space, add no quad but still advance the pen.
    if (glyph->width > 0 && glyph->height > 0) {
      GlyphQuad& quad = run.quads.emplace_back();
      const float x = buffer->penX + glyph->offsetX;
      // The pen marks the top of the line, and the ascender leads down to the baseline. With pen
      // 10, ascender 12 and offset -9 the quad's top is at 13.
      const float y = buffer->penY + info.ascender + glyph->offsetY;
      quad.rect[0] = x, quad.rect[1] = y, quad.rect[2] = x + glyph->width, quad.rect[3] = y + glyph->height;
      // Texels become fractions of the square atlas: on a side of 1024, a glyph 32 wide at 256
      // spans 0.25 to 0.28125.
      quad.uv[0] = glyph->atlasX / side, quad.uv[1] = glyph->atlasY / side;
      quad.uv[2] = (glyph->atlasX + glyph->width) / side, quad.uv[3] = (glyph->atlasY + glyph->height) / side;
      std::copy_n(color, 4, quad.color);
    }
    buffer->penX += glyph->advanceX;
  });
}

void TextBufferManager::submitTextBuffer(TextBufferHandle handle, gpu::ViewId view, uint32_t depth) {
  TextBuffer* buffer = impl_->get(handle);
  if (buffer == nullptr || !gpu::isInitialized()) return;
  const gpu::TextureHandle atlas = impl_->fonts.atlasTexture();
  TextShaders& shaders = impl_->shaders;
  if (!shaders.ready() || !atlas.isValid()) return;
  const float side = impl_->fonts.atlasSide();
  const bool field = isDistanceField(buffer->type);

  for (size_t r = 0; r < buffer->usedRuns; ++r) {
    const Run& run = buffer->runs[r];
    if (run.quads.empty()) continue;
    gpu::InstanceDataBuffer instances;
    gpu::allocInstanceDataBuffer(&instances, static_cast<uint32_t>(run.quads.size()), sizeof(GlyphQuad));
    // Fewer instances than asked for may be granted; the copy below takes the granted count, so a
    // run is cut short rather than written past the buffer.
    if (instances.count == 0) break;  // the frame's transient memory is used up
    std::memcpy(instances.data, run.quads.data(), size_t(instances.count) * sizeof(GlyphQuad));

    const Style& style = run.style;
    // Outline and shadow need a distance field, and the outline also a width above zero; otherwise
    // their flags stay 0 and the shader skips them.
    const float mode[4] = {field ? 1.0f : 0.0f, field && hasOutline(buffer->type) && style.outlineWidth > 0 ? 1.0f : 0.0f,
                           field && hasDropShadow(buffer->type) ? 1.0f : 0.0f, style.spread};
    // The shadow offset is divided by the atlas side because the shader shifts its texture lookup:
    // 2 texels on a side of 1024 are about 0.00195.
    const float params[4] = {style.outlineWidth, style.softener, style.shadowX / side, style.shadowY / side};
    float outline[4], shadow[4];
    unpackColor(style.outlineColor, outline);
    unpackColor(style.shadowColor, shadow);
    gpu::setUniform(shaders.mode, mode);
    gpu::setUniform(shaders.style, params);
    gpu::setUniform(shaders.outlineColor, outline);
    gpu::setUniform(shaders.shadowColor, shadow);
    // Distance fields are interpolated between texels to give a smooth edge when scaled; plain
    // coverage glyphs are point-sampled.
    gpu::setTexture(0, shaders.atlas, atlas, field ? gpu::sampler::UvwClamp : gpu::sampler::UvwClamp | gpu::sampler::Point);
    gpu::setVertexBuffer(shaders.quad);
    gpu::setInstanceDataBuffer(&instances);
    // Alpha adds up as coverage, as for sprites: the target keeps the text premultiplied.
    gpu::setState(gpu::state::WriteRgb | gpu::state::WriteA | TextBlend | gpu::state::PrimitiveTriStrip);
    gpu::submit(view, shaders.program, depth);
  }
}

size_t TextBufferManager::glyphCount(TextBufferHandle handle) const {
  const TextBuffer* buffer = impl_->get(handle);
  if (buffer == nullptr) return 0;
  size_t count = 0;
  // Stops at the used runs, since those beyond still hold quads from before the last clear. "a b"
  // counts 2 when the space has no area.
  for (size_t r = 0; r < buffer->usedRuns; ++r) count += buffer->runs[r].quads.size();
  return count;
}

}  // namespace torvo::font
