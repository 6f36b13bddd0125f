/*
 * Keeps the edited UTF-8 text, caret, selection and shown part of the text consistent, and draws
 * them. Edits mark offsets_ dirty, and rebuildOffsets() measures again before an index is turned
 * into an x. refreshDisplay() first calls setCaretIndex(), which places the caret and picks
 * scrollMode_, then shows the placeholder, the whole text or the window that updateVisibleWindow()
 * derives from that mode. applyTextStyle() supplies the widths both steps compare against. draw()
 * rebuilds stale frames and derives the selection bar from caretX_ and the window start, and
 * drawOverlay() adds the caret.
 */
#include "ui/widgets/EditLabel.h"

#include "base/log/Log.h"
#include "base/Utf8.h"
#include "core/image/Atlases.h"
#include "core/locale/Locale.h"
#include "system/render/Renderer.h"
#include "ui/Model.h"
#include "ui/Quads.h"
#include "ui/screens/UIManager.h"
#include "ui/widgets/TextMeasure.h"

#include <algorithm>
#include <cmath>

namespace torvo {
namespace {

constexpr char32_t Bullet = 0x2022;
constexpr uint16_t NoMaterial = 0xFFFF;  // the renderer's sprite material, known once it draws

std::string bullets(size_t count) {
  std::string shown;
  for (size_t i = 0; i < count; ++i) utf8::append(shown, Bullet);
  return shown;
}

// A model number as an index, or nothing when the field is no number.
std::optional<int64_t> modelIndex(const binding::Object& model, const char* key) {
  const binding::Object field = ui::modelField(model, key);
  if (field.type() != LUA_TNUMBER) return std::nullopt;
  return binding::detail::toInteger(field.as<double>());
}

}  // namespace

EditLabel::EditLabel(const std::string& name, const std::string& placeholder)
    : Label(name, placeholder), placeholder_(placeholder), showingPlaceholder_(!placeholder.empty()) {
  for (QuadList* batch : {&outlineQuads_, &backgroundQuads_, &selectionQuads_}) batch->material = NoMaterial;
  caretSprite_.material = NoMaterial;
}

std::shared_ptr<EditLabel> EditLabel::create(const std::string& name, const std::string& placeholder) {
  return std::make_shared<EditLabel>(name, placeholder);
}

HashedString EditLabel::typeName() {
  static const HashedString name = HashString("editLabel");
  return name;
}

// --- the edited text, by code point ---

int32_t EditLabel::length() const { return static_cast<int32_t>(utf8::length(edited_)); }

int32_t EditLabel::offsetAt(int32_t index) const {
  // Turns a code-point index into a byte offset, with negative indices counted as 0. In a text
  // starting with "é", index 1 is byte 2.
  return static_cast<int32_t>(utf8::offsetOf(edited_, static_cast<size_t>(std::max(index, 0))));
}

void EditLabel::eraseCharacters(int32_t start, int32_t count) {
  if (count <= 0) return;
  const int32_t from = offsetAt(start);
  // Both ends are converted to bytes, so a character is never split: erasing one character at
  // index 1 of "aéb" removes bytes 1 and 2. Caret and selection are left for the caller to
  // correct.
  edited_.erase(static_cast<size_t>(from), static_cast<size_t>(offsetAt(start + count) - from));
  offsetsDirty_ = true;
}

void EditLabel::insertCharacters(int32_t index, const std::string& piece) {
  if (piece.empty()) return;
  edited_.insert(static_cast<size_t>(offsetAt(index)), piece);
  offsetsDirty_ = true;
}

std::string EditLabel::characters(int32_t start, int32_t count) const {
  if (count <= 0) return {};
  const int32_t from = offsetAt(start);
  return edited_.substr(static_cast<size_t>(from), static_cast<size_t>(offsetAt(start + count) - from));
}

void EditLabel::deleteSelection() {
  // Needs a selection: selectionIndex_ is used as a real index here, and -1 would make the range
  // start before the text. With the anchor at 2 and the caret at 5, three characters go and the
  // caret moves to 2; the other way round it is already at the start.
  const int32_t start = std::min(caretIndex_, selectionIndex_);
  eraseCharacters(start, std::abs(caretIndex_ - selectionIndex_));
  if (selectionIndex_ < caretIndex_) caretIndex_ = selectionIndex_;
  selectionIndex_ = -1;
}

// --- public text operations ---

void EditLabel::setText(const std::string& text) {
  edited_ = utf8::sanitize(text);
  offsetsDirty_ = true;
  const int32_t count = length();
  // The caret keeps its index if the new text reaches that far: from 7 it drops to 4 in a text of
  // four characters.
  caretIndex_ = std::min(caretIndex_, count);
  overflowIndex_ = std::min(overflowIndex_, count);
  refreshDisplay();
  // The old anchor counted characters of the replaced text, so it is dropped.
  selectionIndex_ = -1;
}

void EditLabel::setPlaceholder(const std::string& placeholder) {
  placeholder_ = placeholder;
  refreshDisplay();
  selectionIndex_ = -1;
}

// --- caret offsets, caret and the shown window ---

void EditLabel::rebuildOffsets() {
  if (!offsetsDirty_) return;
  offsets_.clear();
  ui::TextMeasure& measure = ui::textMeasure();
  // Until the font has loaded every offset would be 0: measure again next time.
  offsetsDirty_ = !measure.hasFont(text_);
  // An empty text leaves the table empty rather than holding a single 0, so code that indexes it
  // has to check for that. Otherwise it has one entry more than there are characters.
  if (edited_.empty()) return;
  offsets_.reserve(utf8::length(edited_) + 1);
  offsets_.push_back(0);
  // The sum stays a float and is truncated per boundary, so rounding does not build up: advances
  // of 7.5 without kerning give 0, 7, 15, 22.
  float sum = 0;
  char32_t previous = 0;
  const bool masked = hideCharacters.get();
  utf8::forEach(edited_, [&](char32_t c) {
    // Replaced before measuring, so a masked space or tab is as wide as a bullet and matches what
    // setDisplayText() shows.
    if (masked) c = Bullet;
    sum += measure.kerning(text_, previous, c);
    if (c == ' ') sum += measure.advance(text_, ' ');
    else if (c == '\t') sum += 4.0f * measure.advance(text_, ' ');
    else sum += measure.advance(text_, c);
    previous = c;
    offsets_.push_back(static_cast<int32_t>(sum));
  });
}

void EditLabel::setCaretIndex(int32_t index) {
  rebuildOffsets();
  caretIndex_ = std::clamp(index, 0, length());
  const int32_t base = caretOffset.get().x;
  caretX_ = base + (offsets_.empty() ? 0 : offsets_[static_cast<size_t>(caretIndex_)]);
  if (hasMaxCharacters()) {
    overflowIndex_ = std::clamp(overflowIndex_, 0, length());
    // The table starts at the text's first character, so the part scrolled off to the left is
    // subtracted.
    if (overflowIndex_ > 0) caretX_ -= offsets_[static_cast<size_t>(overflowIndex_)];
    // Picks how the window must move. With offsets in steps of 10, base 4, the window starting at
    // 2 and caretMaxX_ 30, caret 5 lands at 34 and scrolls Right, caret 1 lands at -6 and scrolls
    // Left, and caret 3 lands at 14 and leaves the window alone. The window itself moves in
    // updateVisibleWindow().
    if (caretX_ >= caretMaxX_) {
      caretX_ = caretMaxX_;
      scrollMode_ = Scroll::Right;
    } else if (caretX_ < base) {
      caretX_ = base;
      scrollMode_ = Scroll::Left;
    } else {
      scrollMode_ = Scroll::Center;
    }
  }
  markChanged();
}

void EditLabel::showPlaceholderColors() {
  text_.color = placeholderFontColor.get();
  text_.shadowColor = placeholderShadowFontColor.get();
}

void EditLabel::refreshDisplay() {
  // Has to come first: it brings the offsets up to date, clamps the caret and sets the scroll mode
  // used below.
  setCaretIndex(caretIndex_);
  if (edited_.empty()) {
    // The placeholder is a hint like any label text: localized, never masked.
    text_.value = locale::get(placeholder_);
    overflowIndex_ = 0;
    visibleCount_ = 0;
    showPlaceholderColors();
    showingPlaceholder_ = true;
    return;
  }
  if (hasMaxCharacters()) updateVisibleWindow();
  else setDisplayText(edited_);
  // The font colours return only on the change from placeholder to text, as
  // showPlaceholderColors() had overwritten them.
  if (showingPlaceholder_) {
    text_.color = style.fontColor.get();
    text_.shadowColor = style.fontShadowColor.get();
    showingPlaceholder_ = false;
  }
}

// A masked text shows one bullet per character, as its caret offsets are measured.
void EditLabel::setDisplayText(const std::string& shown) {
  text_.value = hideCharacters.get() ? bullets(utf8::length(shown)) : shown;
}

void EditLabel::updateVisibleWindow() {
  rebuildOffsets();
  if (offsets_.empty()) {
    overflowIndex_ = visibleCount_ = 0;
    setDisplayText({});
    return;
  }
  const int32_t count = length();
  const int32_t caret = std::clamp(caretIndex_, 0, count);
  const int32_t room = textAreaWidth_;
  auto at = [this](int32_t i) { return offsets_[static_cast<size_t>(i)]; };
  // Counts the whole characters that fit from a given start. With offsets 0, 10, 20, 30 and room
  // 25, two fit from 0, as the third would end at 30.
  auto fittingFrom = [&](int32_t from) {
    int32_t k = 0;
    while (from + k < count && at(from + k + 1) - at(from) <= room) ++k;
    return k;
  };
  switch (scrollMode_) {
    // The caret went off the left side, so the character after it becomes the first one shown.
    case Scroll::Left:
      overflowIndex_ = caret;
      visibleCount_ = fittingFrom(caret);
      text_.position = textOffset.get();
      break;
    case Scroll::Right: {
      // The window ends at the caret and grows backwards while it fits. With offsets in steps of
      // 10, room 25 and caret 5, it stops at 3 and shows two characters.
      int32_t first = caret;
      while (first > 0 && at(caret) - at(first - 1) <= room) --first;
      overflowIndex_ = first;
      visibleCount_ = caret - first;
      text_.position = textOffset.get();
      break;
    }
    case Scroll::Center:
      // Once the whole text fits again the window returns to the start; otherwise it keeps its
      // place, clamped in case the text became shorter.
      if (at(count) < room) {
        overflowIndex_ = 0;
        text_.position = textOffset.get();
      }
      overflowIndex_ = std::clamp(overflowIndex_, 0, count);
      visibleCount_ = fittingFrom(overflowIndex_);
      break;
  }
  // Computed again because the window start may have moved since setCaretIndex() set caretX_.
  caretX_ = caretOffset.get().x + at(caret) - (overflowIndex_ > 0 ? at(overflowIndex_) : 0);
  setDisplayText(characters(overflowIndex_, visibleCount_));
}

// To the nearer boundary of the character under the pointer.
void EditLabel::placeCaretAtMouse(PixelVector mouse) {
  rebuildOffsets();
  const int32_t d = mouse.x - area_.x;
  const int32_t tx = text_.position.x;
  const int32_t count = length();
  // A click left of the text goes to the start of the whole text, even when the window is
  // scrolled.
  if (count == 0 || d < tx) {
    setCaretIndex(0);
    return;
  }
  auto at = [this](int32_t i) { return offsets_[static_cast<size_t>(i)]; };
  const bool windowed = hasMaxCharacters();
  const int32_t first = windowed ? std::clamp(overflowIndex_, 0, count) : 0;
  const int32_t shown = windowed ? std::min(visibleCount_, count - first) : count;
  const int32_t base = at(first);
  // Likewise, a click past the last shown character goes to the end of the whole text, not of the
  // window.
  if (d >= tx + at(first + shown) - base) {
    setCaretIndex(count);
    return;
  }
  int32_t previous = tx;
  for (int32_t k = 1; k <= shown; ++k) {
    const int32_t boundary = tx - base + at(first + k);
    if (d < boundary) {
      // For a character between 14 and 24 the middle is 19: a click at 18 puts the caret before
      // it, one at 19 after it.
      setCaretIndex(d - previous >= (boundary - previous) / 2 ? first + k : first + k - 1);
      return;
    }
    previous = boundary;
  }
}

bool EditLabel::inside(PixelVector mouse) const {
  return mouse.x >= area_.x && mouse.x < area_.x + area_.width && mouse.y >= area_.y && mouse.y < area_.y + area_.height;
}

// --- styling ---

bool EditLabel::applyTextStyle() {
  bool changed = Label::applyTextStyle();
  // Marked before the steps below, which may call refreshDisplay() and so measure again.
  if (changed) offsetsDirty_ = true;  // a new font or size measures differently
  if (image.refresh()) {
    for (QuadList* batch : {&outlineQuads_, &backgroundQuads_, &selectionQuads_}) batch->atlas = image.atlas;
    changed = true;
  }
  if (caret.refresh()) {
    caretSprite_.atlas = caret.atlas;
    caretSprite_.scale = {ui::uiScale(), ui::uiScale()};
    changed = true;
  }
  textSelection.refresh();
  if (material.refresh()) {
    // Without a renderer the marker stays, and draw() and drawOverlay() replace it with the sprite
    // material.
    uint16_t handle = NoMaterial;
    if (Renderer* renderer = Renderer::instance()) handle = renderer->getMaterialHandle(HashString(material.get()));
    caretSprite_.material = handle;
    for (QuadList* batch : {&outlineQuads_, &backgroundQuads_, &selectionQuads_}) batch->material = handle;
    changed = true;
  }
  bool sizeChanged = false;
  if (size.refresh()) {
    resize(ui::scaled(size.get().x), ui::scaled(size.get().y));
    changed = sizeChanged = true;
  }
  if (textOffset.refresh()) {
    const PixelVector offset = textOffset.get();
    text_.position = offset;
    textOffsetY_ = offset.y;
    // Caret position taken from the text offset; a caretOffset refreshed in the same pass
    // overrides it below.
    caretX_ = offset.x;
    caretY_ = offset.y + 2;
    changed = true;
  }
  // Both widths depend on area_ and textOffset, so they follow the two refreshes above. A width of
  // 200 and an offset of 10 give 190 and 183.
  caretMaxX_ = area_.width - textOffset.get().x;
  textAreaWidth_ = area_.width - 2 * textOffset.get().x + 3;
  if (caretOffset.refresh()) {
    caretX_ = caretOffset.get().x;
    caretY_ = caretOffset.get().y;
    changed = true;
  }
  changed = caretVisibleTime.refresh() || changed;
  changed = caretBlinkTime.refresh() || changed;
  // Refreshed on its own line, because inside the || below a changed background would skip it.
  const bool outlineChanged = outlineData.refresh();
  if (backgroundData.refresh() || outlineChanged || sizeChanged) framesDirty_ = true;
  if (maxCharacters.refresh()) {
    // Capped before the cast, since a larger unsigned value would turn negative and disable the
    // limit test.
    const auto limit = static_cast<int32_t>(std::min<uint32_t>(maxCharacters.get(), INT32_MAX));
    if (limit > 0 && length() > limit) {
      eraseCharacters(limit, length() - limit);
      // The anchor may point past the shortened text, so the selection goes.
      selectionIndex_ = -1;
      refreshDisplay();
    }
    changed = true;
  }
  changed = fulltime.refresh() || changed;
  numericOnly.refresh();
  if (hideCharacters.refresh()) {
    // Bullets have other widths than the characters they hide, so the caret and window must be
    // measured again.
    offsetsDirty_ = true;
    refreshDisplay();
  }
  placeholderFontColor.refresh();
  placeholderShadowFontColor.refresh();
  // Applied after the refreshes, as the refreshDisplay() calls above may have used the old
  // placeholder colours.
  if (showingPlaceholder_) {
    showPlaceholderColors();
    changed = true;
  }
  return changed;
}

void EditLabel::applyStyles() {
  Label::applyStyles();
  resolveAttribute(HashString("image"), image);
  resolveAttribute(HashString("material"), material);
  resolveAttribute(HashString("size"), size);
  resolveAttribute(HashString("textOffset"), textOffset);
  resolveAttribute(HashString("caret"), caret);
  resolveAttribute(HashString("caretOffset"), caretOffset);
  resolveAttribute(HashString("caretVisibleTime"), caretVisibleTime);
  resolveAttribute(HashString("caretBlinkTime"), caretBlinkTime);
  resolveAttribute(HashString("outlineData"), outlineData);
  resolveAttribute(HashString("backgroundData"), backgroundData);
  resolveAttribute(HashString("maxCharacters"), maxCharacters);
  resolveAttribute(HashString("fulltime"), fulltime);
  resolveAttribute(HashString("numericOnly"), numericOnly);
  resolveAttribute(HashString("hideCharacters"), hideCharacters);
  resolveAttribute(HashString("wrapText"), wrapText);
  resolveAttribute(HashString("textSelection"), textSelection);
  resolveAttribute(HashString("placeholderFontColor"), placeholderFontColor);
  resolveAttribute(HashString("placeholderShadowFontColor"), placeholderShadowFontColor);
}

void EditLabel::onScaleChanged(float scale) {
  Element::onScaleChanged(scale);
  caretSprite_.scale = {ui::uiScale(), ui::uiScale()};
  framesDirty_ = true;
  // The size style is unscaled, so it is multiplied again from the style and not from the current
  // area.
  resize(ui::scaled(size.get().x), ui::scaled(size.get().y));
}

void EditLabel::onTextScaleChanged(float scale) {
  Label::onTextScaleChanged(scale);
  // The offsets are pixels at the old text scale.
  offsetsDirty_ = true;
  refreshDisplay();
}

// --- state ---

void EditLabel::setState(uint8_t state) {
  if (state == state_) return;
  if (((state | state_) & ElementState::Highlighted) != 0) markChanged();
  // Two bits decide: Visible must be set and Hidden clear, or the field counts as hidden.
  const bool hidden = (state & ElementState::Visible) == 0 || (state & ElementState::Hidden) != 0;
  if (hidden || (state & ElementState::Disabled) != 0) setFocus(false);
  Element::setState(state);
}

// A field inside a container that hides is hidden too.
void EditLabel::parentHidden() { setFocus(false); }

void EditLabel::highlight() {
  if (isHighlighted()) return;
  if (UIManager* ui = UIManager::getInstance()) ui->setCursor(CursorType::TextInput);
  Element::highlight();
}

void EditLabel::unhighlight() {
  if (!isHighlighted()) return;
  if (UIManager* ui = UIManager::getInstance()) ui->setCursor(CursorType::Basic);
  Element::unhighlight();
}

void EditLabel::update(PixelVector, const FrameTime& time) {
  if (focused_ && caretTimer_.update(time)) {
    // Toggled first, so the new timer gets the length of the phase now starting: caretVisibleTime
    // while shown, caretBlinkTime while not. Without focus the caret timer stands still.
    caretVisible_ = !caretVisible_;
    caretTimer_ = Timer(static_cast<float>(caretVisible_ ? caretVisibleTime.get() : caretBlinkTime.get()));
  }
  wheelTimer_.update(time);
}

// --- model ---

void EditLabel::saveToModel(const binding::Object& model) {
  Element::saveToModel(model);
  ui::setModelField(model, "text", edited_);
  ui::setModelField(model, "hasFocus", focused_);
  ui::setModelField(model, "overflowIndex", static_cast<double>(overflowIndex_));
  ui::setModelField(model, "caretIndex", static_cast<double>(caretIndex_));
  ui::setModelField(model, "selectionIndex", static_cast<double>(selectionIndex_));
}

// Indices from a model must address the loaded text; one that does not is refused with a warning.
void EditLabel::loadFromModel(const binding::Object& model) {
  Label::loadFromModel(model);
  const binding::Object focus = ui::modelField(model, "hasFocus");
  // A model without a boolean here keeps the current focus.
  setFocus(focus.type() == LUA_TBOOLEAN ? focus.as<bool>() : focused_);
  const int64_t count = length();
  // Compared as 64-bit values before narrowing: 4294967296 would become 0 as an int32_t and pass
  // the check.
  auto checked = [&](const char* key, int64_t index, int64_t lowest) {
    if (index >= lowest && index <= count) return true;
    LOG_WARN << "Text field model \"" << key << "\" " << index << " lies outside the text (0.." << count << "); ignored";
    return false;
  };
  if (std::optional<int64_t> index = modelIndex(model, "overflowIndex"); index && checked("overflowIndex", *index, 0)) {
    overflowIndex_ = static_cast<int32_t>(*index);
  }
  if (std::optional<int64_t> index = modelIndex(model, "caretIndex"); index && checked("caretIndex", *index, 0)) {
    caretIndex_ = static_cast<int32_t>(*index);
  }
  // Runs once the window start and caret are both loaded, since it works out the shown part from
  // the two.
  refreshDisplay();
  // The lowest value is -1, which saveToModel() writes when nothing is selected.
  if (std::optional<int64_t> index = modelIndex(model, "selectionIndex"); index && checked("selectionIndex", *index, -1)) {
    selectionIndex_ = static_cast<int32_t>(*index);
  }
}

// --- drawing ---

void EditLabel::draw(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) {
  for (QuadList* batch : {&outlineQuads_, &backgroundQuads_, &selectionQuads_}) {
    if (batch->material == NoMaterial) batch->material = renderer.spriteMaterial();
  }
  const PixelVector at = origin + getPosition();
  const Vector position(static_cast<float>(at.x), static_cast<float>(at.y));
  // The frames are built at the first draw after a change, relative to the field's corner, so a
  // move needs no rebuild.
  if (framesDirty_) {
    const PixelRect frame(0, 0, area_.width, area_.height);
    backgroundQuads_.quads.clear();
    ui::appendNineSlice(backgroundQuads_.quads, backgroundData.get(), frame, true, false, 0.0f);
    outlineQuads_.quads.clear();
    ui::appendNineSlice(outlineQuads_.quads, outlineData.get(), frame, false, true, 0.0f);
    framesDirty_ = false;
  }
  rebuildOffsets();
  if (hasSelection() && !offsets_.empty()) {
    const auto at = [this](int32_t i) {
      return offsets_[static_cast<size_t>(std::clamp(i, 0, static_cast<int32_t>(offsets_.size()) - 1))];
    };
    const AtlasRegion* selection = atlases::find(textSelection.atlas);
    const AtlasRegion* caretRegion = atlases::find(caret.atlas);
    const int32_t caretHeight = caretRegion != nullptr ? caretRegion->textureRect.height : 0;
    // The bar takes its height from the caret image: 16 at scale 1.5 gives 26.
    const auto height = static_cast<int32_t>(ui::uiScale() * static_cast<float>(caretHeight) + 2.0f);
    const int32_t y = caretOffset.get().y - 1;
    const int32_t shift = overflowIndex_ > 0 ? at(overflowIndex_) : 0;
    int32_t x = 0;
    int32_t width = 0;
    if (caretIndex_ > selectionIndex_) {
      // An anchor scrolled off to the left is pulled to the window's start. With offsets in steps
      // of 10, caretOffset 4, window start 1, anchor 0 and caret 3, the bar runs from 4 to 24.
      x = caretOffset.get().x + at(std::max(selectionIndex_, overflowIndex_)) - shift;
      width = caretX_ - x;
    } else {
      int32_t right = selectionIndex_;
      // An anchor beyond the window is cut at the last shown character, so the bar does not run
      // past the text.
      if (hasMaxCharacters()) right = std::min(right, overflowIndex_ + visibleCount_);
      x = caretX_;
      width = caretOffset.get().x + at(right) - shift - caretX_;
    }
    selectionQuads_.quads.clear();
    selectionQuads_.quads.push_back(
        {PixelVector(x, y), PixelVector(width, height), selection != nullptr ? selection->textureRect : PixelRect(),
         Color(255, 255, 255, 255)});
    renderer.drawQuads(selectionQuads_, position, layer);
  }
  // Focus wins over hover, so a focused field under the pointer draws its background and no
  // outline.
  if (focused_ || fulltime.get()) renderer.drawQuads(backgroundQuads_, position, layer);
  else if (isHighlighted()) renderer.drawQuads(outlineQuads_, position, layer);
  if (!wrapText.get() || focused_) renderer.draw(text_, at, layer);
}

void EditLabel::drawOverlay(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) {
  if (!focused_ || !caretVisible_) return;
  // The caret is not among the batches draw() prepares, so its material is settled here.
  if (caretSprite_.material == NoMaterial) caretSprite_.material = renderer.spriteMaterial();
  const PixelVector at = origin + getPosition();
  caretSprite_.position = {static_cast<float>(at.x + caretX_), static_cast<float>(at.y + caretY_)};
  renderer.draw(caretSprite_, layer);
}

}  // namespace torvo
