#pragma once

// The root of the UI: the registry of screens (views, dialogs, HUDs) by key, the stack that fixes
// their draw and input order, the registry of dialogues (speech boxes), event routing and focus,
// dialog placement, the per-frame calls from the main loop, the three UI-pass draw layers, and the
// mouse cursor (hardware and software) with the cursor-over and capture-mode flags.
//
// One instance, made by the module "UI". Widgets reach it through getInstance(), which is null
// while the module is not running (headless widget tests), so callers test it:
//
//   if (UIManager* ui = UIManager::getInstance()) ui->setCursor(CursorType::Point);
//
// Main thread only.

#include "base/HashedString.h"
#include "base/Module.h"
#include "base/math/Vector.h"
#include "base/time/Time.h"
#include "binding/Binding.h"
#include "system/render/Shapes.h"
#include "ui/UIEnums.h"

#include <absl/container/flat_hash_map.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Cursor;

namespace torvo {

class Renderer;
struct RenderLayer;
class View;
class Dialog;
class Dialogue;

namespace modules {
extern Module UI;  // creates the UI manager when it starts, destroys it when it stops
}  // namespace modules

enum class CursorType : uint8_t {
  Basic = 0,
  ItemGrab = 1,
  ItemHold = 2,
  TextInput = 3,
  Point = 4,
  Attack = 5,
  Target = 6,
  Harvest = 7,
  Inspect = 8,
  Repair = 9,
  Research = 10,
  Container = 11,
  Peep = 12,
  Aim = 13,
  Hold = 14,
};
inline constexpr size_t CursorTypeCount = 15;

// How a requested cursor behaves: FrameReset falls back to Basic unless requested again every
// frame; Lock keeps out every other request until resetCursor.
enum class CursorFunctionality : uint32_t { Basic = 0, FrameReset = 1, Lock = 2 };

struct CursorDefinition {
  PixelVector hotspot;
  HashedString name;  // the atlas region of the software cursor
  std::string path;   // the BMP of the hardware cursor
  CursorType type;
};

const std::array<CursorDefinition, CursorTypeCount>& cursorDefinitions();
CursorFunctionality cursorFunctionality(CursorType type);

class UIManager {
public:
  // Null while the module "UI" is not running.
  static UIManager* getInstance();

  // The newest manager becomes the instance (tests make their own).
  UIManager();
  ~UIManager();
  UIManager(const UIManager&) = delete;
  UIManager& operator=(const UIManager&) = delete;

  // --- Engine side (main loop, render layers, scene manager, start-up) ---

  // Offers an SDL event to the views, top of the stack first; true when the UI consumed it (the
  // scene and the input manager then never see it).
  bool handleEvent(PixelVector mouse, const SDL_Event& event);
  // Start of every frame, before events: the frame-reset cursor rule.
  void beginFrame();
  // After the scene update: visible, enabled views, then every dialogue; then the requested cursor
  // is applied.
  void update(Vector mouse, const FrameTime& time);
  // Every fixed step, paused or not: the visible, enabled views' Lua "updateFixed".
  void updateFixed(const FrameTime& time);
  // Draw callbacks of the UI-pass layers 150, 200 and 260. Each view and dialogue goes to its own
  // layer index, one above the previous; the layer's index is restored afterwards.
  void drawDialogues(Renderer& renderer, RenderLayer& layer);
  void draw(Renderer& renderer, RenderLayer& layer);
  void drawCursor(Renderer& renderer);
  // Scene switch: drops every view, model and dialogue (core style, cursor state and the debug
  // switch stay).
  void clear();
  // The Lua state is closing: every reference into it goes, the core style too.
  void releaseScripts();
  // Start-up, once the renderer and the textures exist: the SDL colour cursors and the software
  // cursor's atlas regions.
  void loadCursors();

  // --- Registry (the Lua usertype "UIManager" forwards here) ---

  // Registers the view under the key (replacing any entry of that key, in the registry and on the
  // stack), gives it the model, and styles it from the core style, `styles` and the localization's
  // style table. An empty key: styled only, neither registered, stacked, drawn nor routed.
  void addView(const binding::Object& model, const std::shared_ptr<View>& view, const std::string& key,
               const binding::Object& styles);
  std::shared_ptr<View> createView(const binding::Object& model, const std::string& name, const std::string& key,
                                   const binding::Object& styles);
  std::shared_ptr<Dialog> createDialog(const binding::Object& model, const std::string& name, const std::string& title,
                                       const std::string& key, DialogPlacement placement, const binding::Object& styles);
  std::shared_ptr<View> createHud(const binding::Object& model, const std::string& name, DialogPlacement placement);
  std::shared_ptr<Dialogue> createDialogue(const std::string& name);
  std::shared_ptr<Dialogue> getDialogue(const std::string& name) const;
  void removeDialogue(const std::string& name);

  std::shared_ptr<View> getView(const std::string& name) const;  // null when not registered
  // The model registered under the name; empty when there is none.
  binding::Object getModel(const std::string& name) const;
  std::shared_ptr<View> getFocused() const;  // topmost visible, enabled view
  binding::Object getOtherDialog(DialogPlacement placement) const;
  void show(const std::string& name);
  void setVisible(const std::string& name, bool visible);
  void hide(const std::string& name) { setVisible(name, false); }
  void hideDialogs();
  void focus(const std::string& name);
  void unfocus(const std::string& name);
  void remove(const std::string& name);
  void updateDialogPositions();
  void finalizeInitialization();
  void setScale(float uiScale, float textScale);

  void focusView(const std::shared_ptr<View>& view);
  void sendToBack(const std::shared_ptr<View>& view);
  void positionDialog(const std::shared_ptr<View>& view);

  // The stacked views, bottom first.
  std::vector<std::shared_ptr<View>> getViewStack() const;

  // The F1 / toggleDebug switch of the views' debug outlines (process-wide).
  static bool debugOutlines();
  static void toggleDebug();

  // --- Cursor ---

  // Widgets and scripts request a shape; the update applies it. A Lock shape keeps out every
  // other request until resetCursor.
  void setCursor(CursorType type);
  void resetCursor();
  CursorType getCursor() const { return shownCursor_; }  // the shown one: lags a request by an update
  CursorType getRequestedCursor() const { return requestedCursor_; }
  void setCursorVisible(bool visible);
  bool isCursorVisible() const { return cursorVisible_; }
  void setUseHardwareMouse(bool use);
  void setForceVirtualMouse(bool force);
  bool isCursorOver() const { return cursorOver_; }
  void setMousePosition(PixelVector position);
  // Set by scripts while the UI captures the screen; the world layers leave their indicators out.
  bool inCaptureMode() const { return captureMode_; }
  void setCaptureMode(bool capture) { captureMode_ = capture; }
  const SpriteUI& getCursorSprite() const { return cursorSprite_; }

private:
  void loadCoreStyle();
  void applyCursor();
  void applyCursorVisibility();
  void eraseFromStack(HashedString key);
  void moveToBottom(const std::shared_ptr<View>& view);

  // A stacked view with the key it was registered under: re-creating a key replaces its entry,
  // whatever the view's own id.
  struct StackEntry {
    HashedString key;
    std::shared_ptr<View> view;
  };

  absl::flat_hash_map<HashedString, std::shared_ptr<View>> views_;
  std::vector<StackEntry> viewStack_;
  std::shared_ptr<View> hoveredView_;
  absl::flat_hash_map<HashedString, binding::Object> models_;
  absl::flat_hash_map<HashedString, std::shared_ptr<Dialogue>> dialogues_;
  binding::Object coreStyle_;
  FocusTypes focusType_ = FocusTypes::KeyboardFocus;
  uint32_t resizeListener_ = 0;  // 0: not subscribed to the renderer's resize

  bool useHardwareMouse_ = true;
  bool forceVirtualMouse_ = false;
  bool cursorOver_ = false;
  bool cursorVisible_ = true;
  bool captureMode_ = false;
  CursorType shownCursor_ = CursorType::Basic;
  CursorType requestedCursor_ = CursorType::Basic;
  std::vector<SDL_Cursor*> cursors_;
  std::array<uint16_t, CursorTypeCount> cursorRegions_{};
  SpriteUI cursorSprite_;
};

}  // namespace torvo
