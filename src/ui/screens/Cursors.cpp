// The cursor half of the UI manager: the cursor table, the request rules and the two ways a cursor
// is shown (the SDL colour cursor, or a sprite drawn at the mouse in the UI pass).

#include "ui/screens/UIManager.h"

#include "base/log/Log.h"
#include "core/image/Atlases.h"

#include <SDL2/SDL.h>

namespace torvo {

// Built once, on the first call, and shared afterwards. applyCursor indexes this table by the enum
// value, so the rows must stay in the order of CursorType.
const std::array<CursorDefinition, CursorTypeCount>& cursorDefinitions() {
  static const std::array<CursorDefinition, CursorTypeCount> table = [] {
    auto entry = [](CursorType type, const char* name, const char* file, PixelVector hotspot) {
      return CursorDefinition{hotspot, HashString(name), std::string("data/textures/ui/cursors/") + file, type};
    };
    return std::array<CursorDefinition, CursorTypeCount>{
        entry(CursorType::Basic, "cursor_basic", "basic.bmp", {0, 0}),
        entry(CursorType::ItemGrab, "cursor_item_grab", "item_grab.bmp", {0, 0}),
        entry(CursorType::ItemHold, "cursor_item_hold", "item_hold.bmp", {0, 0}),
        entry(CursorType::TextInput, "cursor_text_input", "text_input.bmp", {7, 7}),
        entry(CursorType::Point, "cursor_thing_point", "thing_point.bmp", {0, 0}),
        entry(CursorType::Attack, "cursor_attack", "attack.bmp", {0, 0}),
        entry(CursorType::Target, "cursor_target", "target.bmp", {0, 0}),
        entry(CursorType::Harvest, "cursor_harvest", "harvest.bmp", {0, 0}),
        entry(CursorType::Inspect, "cursor_inspect", "inspect.bmp", {0, 0}),
        entry(CursorType::Repair, "cursor_repair", "repair.bmp", {0, 0}),
        entry(CursorType::Research, "cursor_research", "research.bmp", {0, 0}),
        entry(CursorType::Container, "cursor_container", "container.bmp", {0, 0}),
        entry(CursorType::Peep, "cursor_peep", "peep.bmp", {6, 4}),
        entry(CursorType::Aim, "cursor_aim", "aim.bmp", {6, 6}),
        entry(CursorType::Hold, "cursor_hold", "hold.bmp", {6, 6}),
    };
  }();
  return table;
}

// Tells how a requested cursor reacts to later requests. The table is indexed by the enum value,
// so a new cursor type needs its entry at the matching place; a value past the end counts as
// Basic.
CursorFunctionality cursorFunctionality(CursorType type) {
  using F = CursorFunctionality;
  static constexpr std::array<F, CursorTypeCount> table{
      F::Basic,      F::Basic,      F::Lock,       F::Basic,      F::Basic,      F::FrameReset, F::FrameReset, F::FrameReset,
      F::FrameReset, F::FrameReset, F::Basic,      F::FrameReset, F::FrameReset, F::FrameReset, F::Lock,
  };
  const auto index = static_cast<size_t>(type);
  return index < table.size() ? table[index] : F::Basic;
}

// Fills two parallel tables by cursor type: the SDL cursor for the hardware mouse and the atlas
// region for the sprite. A failed bitmap leaves a null cursor, but its region is still looked up.
void UIManager::loadCursors() {
  cursors_.assign(CursorTypeCount, nullptr);
  for (const CursorDefinition& definition : cursorDefinitions()) {
    const auto index = static_cast<size_t>(definition.type);
    if (SDL_RWops* file = SDL_RWFromFile(definition.path.c_str(), "rb")) {
      // The 1 makes SDL close the file, even when the load fails. The surface is ours to free once
      // the cursor has been made from it.
      if (SDL_Surface* surface = SDL_LoadBMP_RW(file, 1)) {
        cursors_[index] = SDL_CreateColorCursor(surface, definition.hotspot.x, definition.hotspot.y);
        SDL_FreeSurface(surface);
      }
    }
    if (!cursors_[index]) LOG_WARN << "Cursor " << definition.path << " could not be loaded: " << SDL_GetError();
    cursorRegions_[index] = atlases::get(definition.name);
  }
  requestedCursor_ = CursorType::Basic;
}

// Only records the request; applyCursor shows it. Once a Lock cursor is requested, such as index
// 2, other requests are ignored until resetCursor puts Basic back.
void UIManager::setCursor(CursorType type) {
  if (static_cast<size_t>(type) >= CursorTypeCount) return;
  if (cursorFunctionality(requestedCursor_) != CursorFunctionality::Lock && type != requestedCursor_)
    requestedCursor_ = type;
}

// Assigns directly instead of calling setCursor, which would refuse while a Lock cursor is
// requested.
void UIManager::resetCursor() { requestedCursor_ = CursorType::Basic; }

// Does its work only when the request differs from what is shown, so calling it repeatedly costs
// little.
void UIManager::applyCursor() {
  if (requestedCursor_ == shownCursor_) return;
  shownCursor_ = requestedCursor_;
  const auto index = static_cast<size_t>(shownCursor_);
  // A cursor whose bitmap did not load leaves the SDL cursor as it is.
  if (index < cursors_.size() && cursors_[index]) SDL_SetCursor(cursors_[index]);
  // The sprite is updated even when the SDL cursor was not, and its origin is the hotspot: with
  // {7, 7} the sprite's pixel (7, 7) lies on the mouse position.
  cursorSprite_.atlas = cursorRegions_[index];
  const PixelVector hotspot = cursorDefinitions()[index].hotspot;
  cursorSprite_.origin = Vector(static_cast<float>(hotspot.x), static_cast<float>(hotspot.y));
}

// The system cursor shows only if the hardware mouse is in use, the virtual one is not forced and
// the cursor is visible. Before SDL video starts this does nothing; the setters still keep their
// flags, which take effect at the next call after that.
void UIManager::applyCursorVisibility() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_ShowCursor(useHardwareMouse_ && !forceVirtualMouse_ && cursorVisible_ ? SDL_ENABLE : SDL_DISABLE);
}

void UIManager::setCursorVisible(bool visible) {
  cursorVisible_ = visible;
  applyCursorVisibility();
}

void UIManager::setUseHardwareMouse(bool use) {
  useHardwareMouse_ = use;
  applyCursorVisibility();
}

void UIManager::setForceVirtualMouse(bool force) {
  forceVirtualMouse_ = force;
  applyCursorVisibility();
}

// Moves only the sprite; the system cursor follows the mouse by itself.
void UIManager::setMousePosition(PixelVector position) {
  cursorSprite_.position = Vector(static_cast<float>(position.x), static_cast<float>(position.y));
}

}  // namespace torvo
