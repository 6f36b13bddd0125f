/*
 * Turns SDL events into edits of a focused one-line field. handleEvent sorts them: text goes to
 * handleTextInput, keys to handleKey and the wheel to stepNumber, while the mouse moves focus and
 * caret. An edit keeps a copy of the old text, changes edited_ and the caret, calls refreshDisplay
 * and then textEdited, which compares old and new before it tells the script. The caret and the
 * selection's anchor share one unit, code points, and an anchor of -1 means that nothing is
 * selected.
 */
#include "base/Utf8.h"
#include "ui/widgets/EditLabel.h"
#include "ui/widgets/TextMeasure.h"

#include <SDL2/SDL_clipboard.h>
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

// How a text field gains and loses focus and edits its text. Every index counts code points.
namespace torvo {
namespace {

// The most a paste adds to a field limited by its width.
constexpr size_t PasteLimit = 100;
constexpr float WheelPauseMs = 30.0f;

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }
bool isDelimiter(char32_t c) { return c == '\t' || c == ' ' || c == '.'; }

// Text as it may enter a field: well-formed UTF-8 without control characters.
std::string printable(std::string_view text) {
  // Sanitizing comes first, so the loop sees well-formed text and the result can be counted and
  // cut by code points.
  std::string kept;
  utf8::forEach(utf8::sanitize(text), [&](char32_t c) {
    if (!isControl(c)) utf8::append(kept, c);
  });
  return kept;
}

// Gives the word jumps an array that a caret index can address directly. In "é.a" the dot has
// index 1 here but starts at byte 2 of the UTF-8 string.
std::u32string codePoints(std::string_view text) {
  std::u32string points;
  utf8::forEach(text, [&](char32_t c) { points.push_back(c); });
  return points;
}

// The number a numeric field starts with: leading blanks and a sign allowed, reading stops at the
// first other character. Nothing when there are no digits or the number leaves the 32-bit range.
std::optional<int32_t> leadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  // std::from_chars accepts a minus sign but no plus, so the plus is skipped by hand. " +42px"
  // gives 42, and "2147483648" gives nothing because it is one above the 32-bit maximum.
  if (i < text.size() && text[i] == '+') ++i;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

void EditLabel::setFocus(bool focus) {
  if (focus == focused_) return;
  // The flag changes before the callbacks run, so a handler that asks for the same state again
  // returns at once instead of recursing.
  focused_ = focus;
  if (focus) {
    SDL_StartTextInput();
    fire(onGainFocus);
    // Placed after the callback, so the end is that of the text as the handler left it.
    setCaretIndex(length());
  } else {
    SDL_StopTextInput();
    fire(onLoseFocus);
    selectionIndex_ = -1;
  }
  markChanged();
}

// Callers pass the text from before their edit; an edit that ends in the same text raises no
// event. The handler receives a copy, which stays intact if it changes the field while running.
void EditLabel::textEdited(const std::string& before) {
  if (edited_ == before || onTextChange.empty()) return;
  const std::string text = edited_;
  onTextChange.invoke(getLuaObject(), text);
}

float EditLabel::widestCharacter() const { return ui::textMeasure().maxAdvance(text_); }

bool EditLabel::handleEvent(PixelVector mouse, const SDL_Event& event) {
  switch (event.type) {
    case SDL_TEXTINPUT:
      if (!focused_) return false;
      handleTextInput(event.text.text);
      return true;
    case SDL_MOUSEBUTTONDOWN:
      if (!focused_) return false;
      if (inside(mouse)) {
        const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
        // Shift turns the old caret position into the anchor, so this must precede the move to the
        // mouse. A selection that already exists keeps its anchor and is extended.
        if (!hasSelection() && shift) selectionIndex_ = caretIndex_;
        else if (hasSelection() && !shift) selectionIndex_ = -1;
        placeCaretAtMouse(mouse);
      } else {
        setFocus(false);
      }
      return false;
    case SDL_MOUSEBUTTONUP:
      if (!focused_ && inside(mouse)) {
        // Focus is taken on release. setFocus puts the caret at the end, so the mouse position has
        // to be applied after it.
        setFocus(true);
        placeCaretAtMouse(mouse);
      }
      return false;
    case SDL_KEYDOWN: return focused_ && event.key.state == SDL_PRESSED && handleKey(event);
    case SDL_MOUSEWHEEL: return handleWheel(mouse, event);
    default: return false;
  }
}

// Whether one more piece of text fits the field's width (measured without the placeholder).
bool EditLabel::insertFits(const std::string& piece) const {
  // A character limit replaces the width test altogether: with a limit of 10 and 9 characters
  // present, one more fits and two do not.
  if (hasMaxCharacters()) {
    return static_cast<uint32_t>(length()) + utf8::length(piece) <= maxCharacters.get();
  }
  Text measured = text_;
  measured.value = edited_;
  const auto width = static_cast<int32_t>(ui::textMeasure().measure(measured).x);
  // The piece is not measured; room for the widest character is demanded instead. At a width of
  // 180 and a widest advance of 12, an area of 191 refuses even a narrow letter, and 192 accepts
  // it.
  return static_cast<float>(width) + widestCharacter() <= static_cast<float>(textAreaWidth_);
}

// Each typed character goes in while it fits; the first refused one ends the input.
bool EditLabel::handleTextInput(const char* typed) {
  if ((SDL_GetModState() & KMOD_CTRL) != 0 || !utf8::isValid(typed)) return false;
  const std::string input = printable(typed);
  if (input.empty()) return false;
  const std::string before = edited_;
  if (hasSelection()) deleteSelection();
  bool inserted = false;
  // Once a character is refused, later ones are skipped even if they would fit: "1a2" typed into a
  // numeric field enters "1", not "12".
  utf8::forEach(input, [&, refused = false](char32_t c) mutable {
    if (refused) return;
    std::string piece;
    utf8::append(piece, c);
    const bool numeric = (c >= '0' && c <= '9') || c == '.';
    if (!insertFits(piece) || (numericOnly.get() && !numeric)) {
      refused = true;
      return;
    }
    insertCharacters(caretIndex_, piece);
    ++caretIndex_;
    inserted = true;
  });
  // The text is compared rather than the inserted flag, because deleting the selection alters the
  // field even when no character gets in.
  if (edited_ != before) refreshDisplay();
  textEdited(before);
  return inserted;
}

// Must run before the caret moves, since with shift the present caret becomes the fixed end of a
// new selection. Without shift an existing selection is dropped.
void EditLabel::anchorSelection(bool shift) {
  if (hasSelection() && !shift) selectionIndex_ = -1;
  else if (!hasSelection() && shift) selectionIndex_ = caretIndex_;
}

bool EditLabel::handleKey(const SDL_Event& event) {
  const SDL_Keymod mods = SDL_GetModState();
  const bool ctrl = (mods & KMOD_CTRL) != 0;
  const bool shift = (mods & KMOD_SHIFT) != 0;
  const std::string before = edited_;
  // Most keys report true even when they do nothing, so a focused field keeps them from others;
  // the letters themselves arrive separately as SDL_TEXTINPUT. Up and Down are passed on by a
  // field that is not numeric.
  switch (event.key.keysym.sym) {
    case SDLK_RETURN:
      if (!onTextSubmit.empty()) {
        const std::string text = edited_;
        onTextSubmit.invoke(getLuaObject(), text);
      }
      setFocus(false);
      return true;
    case SDLK_ESCAPE:
      // A cancel: the text goes without a change event.
      setText({});
      setFocus(false);
      return true;
    case SDLK_a:
      if (ctrl) {
        selectionIndex_ = 0;
        setCaretIndex(length());
        if (scrollMode_ == Scroll::Right) updateVisibleWindow();
      }
      return true;
    case SDLK_x:
      if (ctrl && hasSelection()) {
        copySelection();
        deleteSelection();
        refreshDisplay();
        textEdited(before);
      }
      return true;
    case SDLK_c:
      if (ctrl && hasSelection()) copySelection();
      return true;
    case SDLK_v:
      if (ctrl && SDL_HasClipboardText()) paste();
      return true;
    case SDLK_LEFT:
      if (caretIndex_ > 0) moveLeft(shift, ctrl);
      return true;
    case SDLK_RIGHT:
      if (caretIndex_ < length()) moveRight(shift, ctrl);
      return true;
    case SDLK_BACKSPACE:
      if (hasSelection()) {
        // Read before the deletion uses up the selection. With a selection from 2 to 5 and
        // overflowIndex_ at 6, the index falls back to 2; erasing a single character instead moves
        // it from 6 to 5.
        const int32_t start = std::min(caretIndex_, selectionIndex_);
        deleteSelection();
        if (start < overflowIndex_) overflowIndex_ = start;
      } else if (caretIndex_ > 0) {
        eraseCharacters(caretIndex_ - 1, 1);
        --caretIndex_;
        if (overflowIndex_ > 0) --overflowIndex_;
      }
      refreshDisplay();
      textEdited(before);
      return true;
    case SDLK_DELETE:
      if (hasSelection()) deleteSelection();
      else if (caretIndex_ < length()) eraseCharacters(caretIndex_, 1);
      refreshDisplay();
      textEdited(before);
      return true;
    case SDLK_HOME:
      if (caretIndex_ > 0) {
        anchorSelection(shift);
        setCaretIndex(0);
        if (scrollMode_ == Scroll::Left) updateVisibleWindow();
      }
      return true;
    case SDLK_END:
      if (caretIndex_ < length()) {
        anchorSelection(shift);
        setCaretIndex(length());
        if (scrollMode_ == Scroll::Right) updateVisibleWindow();
      }
      return true;
    case SDLK_UP:
    case SDLK_DOWN:
      if (!numericOnly.get()) return false;
      stepNumber(event.key.keysym.sym == SDLK_UP ? 1 : -1);
      return true;
    default: return true;
  }
}

// Needs a caret above 0, which handleKey checks. Without shift a selection from 2 to 6 merely
// collapses to 2. With ctrl in "go on now", a caret at 9 goes to the space at 5, and the next jump
// starts from 4 and reaches the space at 2.
void EditLabel::moveLeft(bool shift, bool ctrl) {
  if (hasSelection() && !shift) {
    caretIndex_ = std::min(caretIndex_, selectionIndex_);
    selectionIndex_ = -1;
  } else {
    if (!hasSelection() && shift) selectionIndex_ = caretIndex_;
    --caretIndex_;
    if (ctrl) {
      // Back to the delimiter before the word, or to the start.
      const std::u32string points = codePoints(edited_);
      int32_t i = std::min(caretIndex_, static_cast<int32_t>(points.size()) - 1);
      while (i > 0 && !isDelimiter(points[static_cast<size_t>(i)])) --i;
      caretIndex_ = i > 0 ? i : 0;
    }
  }
  setCaretIndex(caretIndex_);
  if (scrollMode_ == Scroll::Left) updateVisibleWindow();
}

// The mirror of moveLeft, for a caret below the length. A selection collapses to its right end.
// With ctrl in "go on now", a caret at 0 steps to 1 and finds the space at 2; stepping first keeps
// a caret that already stands on a delimiter from being stuck there.
void EditLabel::moveRight(bool shift, bool ctrl) {
  if (hasSelection() && !shift) {
    caretIndex_ = std::max(caretIndex_, selectionIndex_);
    selectionIndex_ = -1;
  } else {
    if (!hasSelection() && shift) selectionIndex_ = caretIndex_;
    ++caretIndex_;
    if (ctrl && caretIndex_ < length()) {
      // On to the next delimiter; without one the caret stays one character further.
      const std::u32string points = codePoints(edited_);
      for (auto i = static_cast<size_t>(caretIndex_); i < points.size(); ++i) {
        if (isDelimiter(points[i])) {
          caretIndex_ = static_cast<int32_t>(i);
          break;
        }
      }
    }
  }
  setCaretIndex(caretIndex_);
  if (scrollMode_ == Scroll::Right) updateVisibleWindow();
}

// Callers check for a selection first, as an anchor of -1 would count as a position here. Either
// end may come first: anchor 5 and caret 2 copy three characters from index 2.
void EditLabel::copySelection() const {
  const int32_t start = std::min(caretIndex_, selectionIndex_);
  const std::string selected = characters(start, std::abs(caretIndex_ - selectionIndex_));
  SDL_SetClipboardText(selected.c_str());
}

// A Windows line break becomes the two characters '\' 'n' (the field holds one line); every other
// control character is dropped. Pasting is not filtered by numericOnly.
void EditLabel::paste() {
  const std::string before = edited_;
  if (hasSelection()) deleteSelection();
  char* clipboard = SDL_GetClipboardText();
  std::string raw = clipboard != nullptr ? clipboard : "";
  // SDL hands over ownership of the clipboard text, so it is freed once raw holds a copy.
  SDL_free(clipboard);
  // Has to happen before printable, which would drop both characters of the line break.
  for (size_t at = raw.find("\r\n"); at != std::string::npos; at = raw.find("\r\n", at + 2)) raw.replace(at, 2, "\\n");
  std::string piece = printable(raw);
  const auto pieceLength = static_cast<int32_t>(utf8::length(piece));
  if (hasMaxCharacters()) {
    // Signed 64-bit arithmetic lets a text over the limit give zero room instead of wrapping. With
    // a limit of 10 and 7 characters present, "hello" is cut to "hel".
    const int64_t room = std::max<int64_t>(0, static_cast<int64_t>(maxCharacters.get()) - length());
    if (pieceLength > room) piece = std::string(utf8::prefix(piece, static_cast<size_t>(room)));
  } else {
    piece = std::string(utf8::prefix(piece, PasteLimit));
    // The selection may just have gone, so the offsets are rebuilt before the last one is read as
    // the space in use. By width a paste is all or nothing: area 200, last offset 150 and widest
    // advance 10 admit 5 characters, while 6 need 60 and none enter.
    rebuildOffsets();
    const auto needed = widestCharacter() * static_cast<float>(utf8::length(piece));
    if (!offsets_.empty() && static_cast<float>(textAreaWidth_ - offsets_.back()) < needed) piece.clear();
  }
  insertCharacters(caretIndex_, piece);
  caretIndex_ += static_cast<int32_t>(utf8::length(piece));
  refreshDisplay();
  textEdited(before);
}

// Replaces the whole text by its leading number plus delta; an empty field counts as 0, and "3.7"
// stepped up becomes "4". The sum is formed in 64 bits so that leaving the 32-bit range is
// refused, not wrapped. Width matters when the text grows, as from "9" to "10". False means that
// nothing changed.
bool EditLabel::stepNumber(int32_t delta) {
  const std::optional<int32_t> value = edited_.empty() ? std::optional<int32_t>(0) : leadingNumber(edited_);
  if (!value) return false;
  const int64_t stepped = static_cast<int64_t>(*value) + delta;
  if (stepped < INT32_MIN || stepped > INT32_MAX) return false;
  const std::string text = std::to_string(stepped);
  if (static_cast<int32_t>(text.size()) > length() &&
      widestCharacter() * static_cast<float>(text.size()) > static_cast<float>(textAreaWidth_)) {
    return false;
  }
  const std::string before = edited_;
  edited_ = text;
  offsetsDirty_ = true;
  selectionIndex_ = -1;
  caretIndex_ = static_cast<int32_t>(text.size());
  refreshDisplay();
  textEdited(before);
  return true;
}

// Over the field the wheel is always consumed; it steps a numeric field at most once a pause.
bool EditLabel::handleWheel(PixelVector mouse, const SDL_Event& event) {
  if (!inside(mouse)) return false;
  if (wheelTimer_.remaining() > 0 || !numericOnly.get()) return true;
  // The pause starts after a successful step, so a refused one does not delay the next. Focus is
  // not required.
  if (stepNumber(event.wheel.y > 0 ? 1 : -1)) wheelTimer_ = Timer(WheelPauseMs);
  return true;
}

}  // namespace torvo
