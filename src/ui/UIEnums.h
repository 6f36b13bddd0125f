#pragma once

// The small enumerations the UI shares with scripts (published as read-only Lua tables of the same
// names) and the two process-wide scale factors: the UI scale multiplies sizes and layout offsets,
// the text scale multiplies font sizes.

#include <cstdint>

namespace torvo {

// Bit flags of an element's state byte. Only Dialog sets Hidden; show and hide toggle Visible.
struct ElementState {
  enum Bits : uint8_t { Visible = 1, Highlighted = 2, Disabled = 4, Pressed = 8, Hidden = 16 };
};

enum class Alignment : int32_t {
  None = 0,
  Left = 1,
  Top = 2,
  Right = 3,
  Bottom = 4,
  LeftTop = 5,
  RightTop = 6,
  LeftBottom = 7,
  RightBottom = 8,
  TopLeft = 9,
  TopRight = 10,
  BottomLeft = 11,
  BottomRight = 12,
  Center = 13,
};

enum class ContainerAlignment : int32_t { ContainerNone = 0, X = 1, Y = 2 };
enum class FocusTypes : int32_t { NoFocus = 0, KeyboardFocus = 1, GamepadFocus = 2 };
enum class SectionType : uint8_t { Header = 0, Subheader = 1, SubheaderInset = 2, Content = 3, Footer = 4 };
enum class UITypes : int32_t { View = 0, Dialog = 1, HUD = 2 };

struct DialogFeatures {
  enum Bits : uint8_t { None = 0, Closable = 1, Expandable = 2 };
};

enum class MenuInputTypes : int32_t {
  Up = 0,
  Down = 1,
  Left = 2,
  Right = 3,
  UpSecondary = 4,
  DownSecondary = 5,
  LeftSecondary = 6,
  RightSecondary = 7,
  PreviousCategory = 8,
  NextCategory = 9,
  PreviousSubcategory = 10,
  NextSubcategory = 11,
  Confirm = 12,
  Cancel = 13,
  Action1 = 14,
  Action2 = 15,
  Menu = 16,
  Select = 17,
};

enum class DialogPlacement : int32_t { None = 0, Center = 1, Left = 2, Right = 3, Fullscreen = 4 };

namespace ui {

// Both 1.0 at start. Setting one stores it and nothing else: rescaling what exists is the UI
// manager's job.
float uiScale();
void setUiScale(float scale);
float textScale();
void setTextScale(float scale);

// Start-up: the settings entries "UIScale" and "TextScale" are whole percentages; an absent entry
// leaves its factor as it is.
void applyScaleSettings();

// A length in unscaled pixels at the current UI scale, truncated toward zero.
inline int32_t scaled(int32_t length) { return static_cast<int32_t>(static_cast<float>(length) * uiScale()); }

}  // namespace ui
}  // namespace torvo
