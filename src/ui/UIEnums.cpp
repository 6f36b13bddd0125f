/*
 * Holds the two scale factors the UI multiplies by and publishes the UI enumerations to Lua. At
 * start-up the factors are read from the settings as whole percentages, turned into multipliers
 * and stored through the same setters that other code can call; the getters return whatever was
 * stored last. The Lua half shares no state with the factors: it pairs the names scripts write
 * with the C++ values, one table for each enumeration it registers.
 */
#include "ui/UIEnums.h"

#include "base/HashedString.h"
#include "base/settings/Settings.h"
#include "binding/Binding.h"

#include <optional>

namespace torvo {
namespace ui {
namespace {
// Plain floats without a lock, so setters and getters have to be called from one thread. Starting
// at 1.0 means that layout done before the settings are read comes out unscaled.
float uiScaleFactor = 1.0f;
float textScaleFactor = 1.0f;
}  // namespace

float uiScale() { return uiScaleFactor; }
void setUiScale(float scale) { uiScaleFactor = scale; }
float textScale() { return textScaleFactor; }
void setTextScale(float scale) { textScaleFactor = scale; }

// The two entries are looked up independently: a settings file with only "TextScale" changes the
// font factor and keeps the UI factor.
void applyScaleSettings() {
  if (std::optional<int32_t> percent = settings::findInt(HashString("UIScale"))) {
    // The cast comes before the division so that the fraction survives: 125 gives 1.25, where
    // dividing as integers would give 1.
    setUiScale(static_cast<float>(*percent) / 100.0f);
  }
  if (std::optional<int32_t> percent = settings::findInt(HashString("TextScale"))) {
    setTextScale(static_cast<float>(*percent) / 100.0f);
  }
}

}  // namespace ui

// The strings are what scripts write, so renaming one breaks the scripts that use it, and a new
// enumerator stays invisible to Lua until it is added to its list here. DialogPlacement is
// registered together with the View type instead.
void lua_expose_usertypes_UIEnums(binding::StateView state) {
  // These values are bits and can be combined: visible and disabled is 1 + 4 = 5. A script has to
  // test a single bit rather than compare the whole state with one value.
  state.enumeration("ElementState", {{"Visible", ElementState::Visible},
                                     {"Highlighted", ElementState::Highlighted},
                                     {"Disabled", ElementState::Disabled},
                                     {"Pressed", ElementState::Pressed},
                                     {"Hidden", ElementState::Hidden}});
  // The corner names exist in both word orders and are different values: LeftTop is 5, TopLeft is
  // 9. Swapping the words therefore selects another alignment.
  state.enumeration("Alignment", {{"None", Alignment::None},
                                  {"Left", Alignment::Left},
                                  {"Top", Alignment::Top},
                                  {"Right", Alignment::Right},
                                  {"Bottom", Alignment::Bottom},
                                  {"LeftTop", Alignment::LeftTop},
                                  {"RightTop", Alignment::RightTop},
                                  {"LeftBottom", Alignment::LeftBottom},
                                  {"RightBottom", Alignment::RightBottom},
                                  {"TopLeft", Alignment::TopLeft},
                                  {"TopRight", Alignment::TopRight},
                                  {"BottomLeft", Alignment::BottomLeft},
                                  {"BottomRight", Alignment::BottomRight},
                                  {"Center", Alignment::Center}});
  state.enumeration("ContainerAlignment", {{"ContainerNone", ContainerAlignment::ContainerNone},
                                           {"X", ContainerAlignment::X},
                                           {"Y", ContainerAlignment::Y}});
  state.enumeration("FocusTypes", {{"NoFocus", FocusTypes::NoFocus},
                                   {"KeyboardFocus", FocusTypes::KeyboardFocus},
                                   {"GamepadFocus", FocusTypes::GamepadFocus}});
  state.enumeration("SectionType", {{"Header", SectionType::Header},
                                    {"Subheader", SectionType::Subheader},
                                    {"SubheaderInset", SectionType::SubheaderInset},
                                    {"Content", SectionType::Content},
                                    {"Footer", SectionType::Footer}});
  state.enumeration("UITypes", {{"View", UITypes::View}, {"Dialog", UITypes::Dialog}, {"HUD", UITypes::HUD}});
  // Also bits: a dialog that is both closable and expandable has the value 3, and None is the
  // absence of both.
  state.enumeration("DialogFeatures", {{"None", DialogFeatures::None},
                                       {"Closable", DialogFeatures::Closable},
                                       {"Expandable", DialogFeatures::Expandable}});
  state.enumeration("MenuInputTypes", {{"Up", MenuInputTypes::Up},
                                       {"Down", MenuInputTypes::Down},
                                       {"Left", MenuInputTypes::Left},
                                       {"Right", MenuInputTypes::Right},
                                       {"UpSecondary", MenuInputTypes::UpSecondary},
                                       {"DownSecondary", MenuInputTypes::DownSecondary},
                                       {"LeftSecondary", MenuInputTypes::LeftSecondary},
                                       {"RightSecondary", MenuInputTypes::RightSecondary},
                                       {"PreviousCategory", MenuInputTypes::PreviousCategory},
                                       {"NextCategory", MenuInputTypes::NextCategory},
                                       {"PreviousSubcategory", MenuInputTypes::PreviousSubcategory},
                                       {"NextSubcategory", MenuInputTypes::NextSubcategory},
                                       {"Confirm", MenuInputTypes::Confirm},
                                       {"Cancel", MenuInputTypes::Cancel},
                                       {"Action1", MenuInputTypes::Action1},
                                       {"Action2", MenuInputTypes::Action2},
                                       {"Menu", MenuInputTypes::Menu},
                                       {"Select", MenuInputTypes::Select}});
}

}  // namespace torvo
