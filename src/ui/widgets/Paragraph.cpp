/*
 * Turns a localization key into positioned lines of text. setText() looks the key up, copies the
 * style into a template Text and hands both to wrapWords() or wrapCharacters(), which fill lines_
 * and width_ through a LineWriter; layout() then sizes the element and aligns the lines. The key
 * is kept in key_, so a change of style or text scale simply runs setText() again. The constructor
 * only stores the key: there are no lines until setText() has run.
 */
#include "ui/widgets/Paragraph.h"

#include "base/Utf8.h"
#include "core/locale/Locale.h"
#include "system/render/Renderer.h"
#include "ui/Model.h"
#include "ui/widgets/TextMeasure.h"

#include <algorithm>

namespace torvo {
namespace {

// Word wrapping is assumed when no localization is loaded. The constructor reads this once; a
// later change of language reaches an existing paragraph only through setWordWrap().
bool currentWordWrap() {
  const std::shared_ptr<locale::Localization> current = locale::getLocalization();
  return current ? current->wordWrap : true;
}

// The text as code points with the byte offset of each (and of the end).
struct CodePoints {
  std::vector<char32_t> points;
  std::vector<size_t> offsets;

  explicit CodePoints(const std::string& text) {
    size_t position = 0;
    while (position < text.size()) {
      // decode() moves position past the code point, so the start offset has to be stored first.
      offsets.push_back(position);
      points.push_back(utf8::decode(text, position));
    }
    // The extra entry gives a range that ends at size() its byte end: "aé" has 2 points and the
    // offsets 0, 1, 3.
    offsets.push_back(text.size());
  }
  size_t size() const { return points.size(); }
};

// Emits lines from code point ranges and keeps the pen and the widest estimate.
struct LineWriter {
  // lines and width refer to the paragraph's own lines_ and width_, so emitting a line updates the
  // paragraph directly. text and cps must describe the same string, since emit() cuts text at the
  // offsets in cps.
  const std::string& text;
  const CodePoints& cps;
  const Text& line;
  std::vector<Text>& lines;
  float& width;
  float wrapWidth;
  float advance;
  float y = 0;

  void emit(size_t start, size_t end, float estimate) {
    Text& added = lines.emplace_back(line);
    added.value = text.substr(cps.offsets[start], cps.offsets[end] - cps.offsets[start]);
    added.position = PixelVector(0, static_cast<int32_t>(y));
    y += advance;
    // One word wider than a whole line is not split, so its estimate can exceed wrapWidth; the cap
    // keeps the element within it.
    width = std::max(width, std::min(estimate, wrapWidth));
  }
  // An empty line adds no Text, it only moves the pen down.
  void blank() { y += advance; }
};

struct Glyphs {
  ui::TextMeasure& measure;
  const Text& line;
  float space;

  // previous is 0 where no glyph precedes on the line. A tab counts as four spaces.
  float width(char32_t previous, char32_t c) const {
    const float kerning = measure.kerning(line, previous, c);
    if (c == ' ') return kerning + space;
    if (c == '\t') return kerning + 4 * space;
    return kerning + measure.advance(line, c);
  }
};

}  // namespace

Paragraph::Paragraph(const std::string& name, const std::string& text, float maxWidth, Alignment alignment)
    : Element(name), alignment_(alignment), key_(text), maxWidth_(maxWidth), wordWrap_(currentWordWrap()) {}

HashedString Paragraph::typeName() {
  static const HashedString name = HashString("paragraph");
  return name;
}

void Paragraph::setText(const std::string& key) {
  // Cleared before the font check: without a font the paragraph shows nothing rather than the old
  // text, and the stored key lets a later call try again.
  lines_.clear();
  key_ = key;
  const std::string text = locale::get(key);
  Text line;
  style.copyTo(line);
  if (!ui::textMeasure().hasFont(line)) return;
  width_ = 0;
  if (wordWrap_) wrapWords(text, line);
  else wrapCharacters(text, line);
  layout();
  markChanged();
}

// Greedy wrapping: committed is the width accepted for the current line, pending that of the word
// being read, and pendingChars its length in code points. A word is accepted or moved down only
// when a separator, a newline or the end of the text closes it.
void Paragraph::wrapWords(const std::string& text, const Text& line) {
  const CodePoints cps(text);
  const Glyphs glyphs{ui::textMeasure(), line, ui::textMeasure().advance(line, U' ')};
  LineWriter out{text, cps, line, lines_, width_, ui::uiScale() * maxWidth_,
                 static_cast<float>(lineHeight.get() + static_cast<int32_t>(line.size))};
  const float wrap = out.wrapWidth;
  size_t lineStart = 0, pendingChars = 0;
  float committed = 0, pending = 0;
  char32_t previous = 0;
  const size_t n = cps.size();
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = cps.points[i];
    const bool separator = c == ' ' || c == '\t';
    // Tested before the last-character case, so a final newline on an empty line emits no Text
    // either.
    if (c == '\n' && committed == 0 && pending == 0) {
      out.blank();
      lineStart = i + 1;
      continue;
    }
    if (i + 1 == n) {
      // The last character: the pending word either fits or moves to a line of its own, and the
      // separator before it is dropped.
      if (c != '\n') pending += glyphs.width(previous, c);
      if (c != '\n' && !separator) ++pendingChars;
      // Index where the last word begins. For "aa bb", i is 4 and pendingChars 2, so start is 3
      // and a wrapped first line ends at 2, without the space. If the text ends in a separator or
      // newline, that character is not part of the word and i itself is the word's end.
      const size_t start = c != '\n' && !separator ? i + 1 - pendingChars : i - pendingChars;
      if (committed + pending > wrap) {
        // start > 0 keeps the unsigned subtraction from wrapping around, and std::max keeps the
        // range from ending before it begins when the word is the first on its line.
        out.emit(lineStart, std::max(lineStart, start > 0 ? start - 1 : 0), committed);
        lineStart = start;
        committed = pending;
        pending = 0;
      }
      out.emit(lineStart, n, committed + pending);
      break;
    }
    if (c == '\n') {
      out.emit(lineStart, i, committed + pending);
      lineStart = i + 1;
      committed = pending = 0;
      pendingChars = 0;
      previous = 0;
    } else if (separator) {
      pending += glyphs.width(previous, c);
      if (committed + pending > wrap) {
        // The line ends where the pending word begins, and that word opens the next line with its
        // width already committed.
        out.emit(lineStart, i - pendingChars, committed);
        lineStart = i - pendingChars;
        committed = pending;
        pending = glyphs.space;
        previous = 0;
      } else {
        committed += pending;
        pending = glyphs.space;
        previous = c;
      }
      pendingChars = 0;
    } else {
      pending += glyphs.width(previous, c);
      ++pendingChars;
      previous = c;
    }
  }
}

// Breaks before the character that would overflow. With glyphs 10 wide, no kerning and a wrap
// width of 25, "abcd" gives "ab" and "cd": the third glyph would reach 30.
void Paragraph::wrapCharacters(const std::string& text, const Text& line) {
  const CodePoints cps(text);
  const Glyphs glyphs{ui::textMeasure(), line, ui::textMeasure().advance(line, U' ')};
  LineWriter out{text, cps, line, lines_, width_, ui::uiScale() * maxWidth_,
                 static_cast<float>(lineHeight.get() + static_cast<int32_t>(line.size))};
  size_t lineStart = 0;
  float committed = 0;
  char32_t previous = 0;
  const size_t n = cps.size();
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = cps.points[i];
    if (c == '\n') {
      if (committed == 0) {
        out.blank();
      } else {
        // A newline that ends the text stays in the last line's value; others are left out.
        out.emit(lineStart, i + 1 == n ? n : i, committed);
      }
      lineStart = i + 1;
      committed = 0;
      previous = 0;
      continue;
    }
    const float w = glyphs.width(previous, c);
    if (committed + w > out.wrapWidth) {
      out.emit(lineStart, i, committed);
      lineStart = i;
      committed = w;
      previous = 0;
    } else {
      committed += w;
      previous = c;
    }
  }
  // After a final newline lineStart equals n and nothing is left to emit; empty text emits nothing
  // either.
  if (lineStart < n) out.emit(lineStart, n, committed);
}

void Paragraph::layout() {
  const auto count = static_cast<int32_t>(lines_.size());
  const float scale = ui::textScale();
  // There is one gap fewer than lines: 3 lines of size 20 with lineHeight 4 are 3 * 20 + 2 * 4 =
  // 68 high at scale 1. No lines is a case of its own, or the gap term would be negative.
  const int32_t height =
      count == 0 ? 0
                 : static_cast<int32_t>(scale * static_cast<float>(count * static_cast<int32_t>(style.fontSize.get())) +
                                        scale * static_cast<float>((count - 1) * lineHeight.get()));
  // The size must be set before aligning, because resizeToElements() reads area_.width.
  resize(static_cast<int32_t>(width_), height);
  if (alignment_ != Alignment::Left) resizeToElements(false);
}

void Paragraph::resizeToElements(bool) {
  if (alignment_ != Alignment::Right && alignment_ != Alignment::Center) return;
  const int32_t width = area_.width;
  for (Text& line : lines_) {
    const auto measured = static_cast<int32_t>(ui::textMeasure().measure(line).x);
    // In a width of 100, a line measuring 41 starts at 59 when right-aligned and at 50 - 20 = 30
    // when centred.
    line.position.x = alignment_ == Alignment::Right ? width - measured : width / 2 - measured / 2;
  }
}

void Paragraph::refreshAttributes() {
  Element::refreshAttributes();
  bool changed = style.refresh();
  changed = lineHeight.refresh() || changed;
  changed = verticalAlignment.refresh() || changed;
  if (changed) {
    setText(key_);
    // setText() returns before its own markChanged() when the font is missing; this call reports
    // the change in that case too.
    markChanged();
  }
}

void Paragraph::applyStyles() {
  Element::applyStyles();
  style.resolve(*this);
  resolveAttribute(HashString("lineHeight"), lineHeight);
  resolveAttribute(HashString("verticalAlignment"), verticalAlignment);
}

void Paragraph::saveToModel(const binding::Object& model) {
  Element::saveToModel(model);
  // The key is saved, not the localized text, so loading looks it up again in the language then
  // active.
  ui::setModelField(model, "text", key_);
}

void Paragraph::loadFromModel(const binding::Object& model) {
  Element::loadFromModel(model);
  const binding::Object field = ui::modelField(model, "text");
  const int type = field.type();
  // A number is accepted as text; other types, a missing field included, leave an empty key.
  setText(type == LUA_TSTRING || type == LUA_TNUMBER ? field.as<std::string>() : std::string());
}

void Paragraph::draw(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) {
  const PixelVector at = origin + getPosition();
  for (const Text& line : lines_) renderer.draw(line, at, layer);
}

// Glyph widths depend on the text scale, so the line breaks have to be found again.
void Paragraph::onTextScaleChanged(float) { setText(key_); }

}  // namespace torvo
