#pragma once

// The single-line text field: a Label whose shown text is the edited text (or a placeholder while
// it is empty), with a blinking caret, a selection, a nine-slice frame (an outline while hovered,
// a background while focused) and two ways of handling long text: refuse what does not fit the
// field's width (maxCharacters 0), or hold at most maxCharacters characters and show a window of
// them that scrolls with the caret.
//
// Indices (caret, selection, window) count code points of the UTF-8 text, never bytes. The caret
// offsets table holds the x of every boundary between code points and is rebuilt after every
// change of the text, its mask or its font.
//
// Editing (EditLabelEditing.cpp): typed text from SDL text input, the editing keys, Shift
// selection, Ctrl word jumps, the clipboard, Return and Escape, the mouse, and number stepping.

#include "base/time/Timer.h"
#include "system/render/Shapes.h"
#include "ui/widgets/Label.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvo {

using UiTextEvent = Event<binding::Object, const std::string&>;

class EditLabel : public Label {
public:
  EditLabel(const std::string& name, const std::string& placeholder);
  static std::shared_ptr<EditLabel> create(const std::string& name, const std::string& placeholder);

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  // The edited text, not the shown one.
  const std::string& getText() const override { return edited_; }
  // Replaces the edited text (not localized; invalid UTF-8 is repaired); fires no event.
  void setText(const std::string& text) override;
  const std::string& getPlaceholder() const { return placeholder_; }
  void setPlaceholder(const std::string& placeholder);

  virtual void setFocus(bool focus);
  bool hasFocus() const { return focused_; }
  bool hasMaxCharacters() const { return maxCharacters.get() > 0; }
  bool hasSelection() const { return selectionIndex_ != -1; }

  bool applyTextStyle() override;
  // The field's size comes from its "size" style, not from its text.
  void layoutText() override {}

  void update(PixelVector mouse, const FrameTime& time) override;
  bool handleEvent(PixelVector mouse, const SDL_Event& event) override;
  void applyStyles() override;
  void saveToModel(const binding::Object& model) override;
  void loadFromModel(const binding::Object& model) override;
  // A hidden or disabled field drops its focus.
  void setState(uint8_t state) override;
  void parentHidden() override;
  void unhighlight() override;
  void highlight() override;
  void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void drawOverlay(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void onScaleChanged(float scale) override;
  void onTextScaleChanged(float scale) override;

  int32_t getCaretIndex() const { return caretIndex_; }
  int32_t getSelectionIndex() const { return selectionIndex_; }
  int32_t getOverflowIndex() const { return overflowIndex_; }
  int32_t getVisibleCount() const { return visibleCount_; }
  PixelVector getCaretPosition() const { return {caretX_, caretY_}; }
  const std::vector<int32_t>& getOffsets() const { return offsets_; }
  bool isShowingPlaceholder() const { return showingPlaceholder_; }
  const std::string& getShownText() const { return text_.value; }
  // Moves the caret to a code-point index (clamped to the text).
  void setCaretIndex(int32_t index);

  UiEvent onGainFocus;
  UiEvent onLoseFocus;
  UiTextEvent onTextChange;
  UiTextEvent onTextSubmit;

  AtlasElementAttribute image;
  ElementAttribute<std::string> material;
  ElementAttribute<PixelVector> size;  // unscaled
  ElementAttribute<PixelVector> textOffset;
  AtlasElementAttribute caret;
  ElementAttribute<PixelVector> caretOffset;
  ElementAttribute<uint32_t> caretVisibleTime;  // milliseconds
  ElementAttribute<uint32_t> caretBlinkTime;    // milliseconds
  ElementAttribute<ExpandData> outlineData;     // shown while hovered
  ElementAttribute<ExpandData> backgroundData;  // shown while focused, or always with fulltime
  ElementAttribute<uint32_t> maxCharacters;     // 0: limited by the width
  ElementAttribute<bool> fulltime;
  ElementAttribute<bool> numericOnly;
  ElementAttribute<bool> hideCharacters;
  ElementAttribute<bool> wrapText;  // the text shows only while focused
  AtlasElementAttribute textSelection;
  ElementAttribute<Color> placeholderFontColor;
  ElementAttribute<Color> placeholderShadowFontColor;

private:
  enum class Scroll { Left, Right, Center };

  // Editing (EditLabelEditing.cpp).
  bool handleTextInput(const char* typed);
  bool handleKey(const SDL_Event& event);
  void moveLeft(bool shift, bool ctrl);
  void moveRight(bool shift, bool ctrl);
  void paste();
  void copySelection() const;
  // One step of a numeric field; false when the number cannot step or the result does not fit.
  bool stepNumber(int32_t delta);
  bool handleWheel(PixelVector mouse, const SDL_Event& event);
  // Fires onTextChange when the text differs from `before`.
  void textEdited(const std::string& before);
  // Applies the Shift rule before a caret move.
  void anchorSelection(bool shift);
  bool insertFits(const std::string& piece) const;

  // Display (EditLabel.cpp).
  void refreshDisplay();
  void updateVisibleWindow();
  void rebuildOffsets();
  void setDisplayText(const std::string& shown);
  void placeCaretAtMouse(PixelVector mouse);
  bool inside(PixelVector mouse) const;
  int32_t length() const;
  int32_t offsetAt(int32_t index) const;
  void eraseCharacters(int32_t start, int32_t count);
  void insertCharacters(int32_t index, const std::string& piece);
  std::string characters(int32_t start, int32_t count) const;
  void deleteSelection();
  void showPlaceholderColors();
  float widestCharacter() const;

  std::vector<int32_t> offsets_;
  bool offsetsDirty_ = true;
  int32_t caretMaxX_ = 0;
  int32_t textOffsetY_ = 0;
  int32_t overflowIndex_ = 0;
  int32_t visibleCount_ = 0;
  Scroll scrollMode_ = Scroll::Center;
  int32_t selectionIndex_ = -1;
  QuadList outlineQuads_;
  QuadList backgroundQuads_;
  bool focused_ = false;
  std::string edited_;
  std::string placeholder_;
  bool showingPlaceholder_;
  int32_t textAreaWidth_ = 0;
  SpriteUI caretSprite_;
  int32_t caretIndex_ = 0;
  Timer caretTimer_{1.0f};
  int32_t caretX_ = 0;
  int32_t caretY_ = 0;
  QuadList selectionQuads_;
  bool caretVisible_ = false;
  Timer wheelTimer_;
  bool framesDirty_ = false;
};

}  // namespace torvo
