/*
 * Keeps the UI's screens twice: in maps by hashed name for lookup, and in a stack, ordered bottom
 * to top, for drawing and input. Events walk the stack from the top, while updates and drawing
 * walk it from the bottom. Showing, hiding and focusing a view rotate its stack entry, so the
 * order of the others survives. Loops that call into views mostly run on copies holding shared
 * pointers, because such a call can change the containers. A frame runs beginFrame(), then events,
 * then update(), which applies the cursor requested in the meantime.
 */
#include "ui/screens/UIManager.h"

#include "base/LuaState.h"
#include "base/log/Log.h"
#include "core/locale/Locale.h"
#include "profiler/Profiler.h"
#include "scripting/Sol.h"
#include "system/render/Renderer.h"
#include "system/text/Text.h"
#include "ui/Hud.h"
#include "ui/Stylesheet.h"
#include "ui/screens/Dialog.h"
#include "ui/screens/Dialogue.h"
#include "ui/screens/TableValues.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace torvo {

namespace {
// Set by the constructor and cleared by the destructor, so it follows whichever manager was made
// last.
UIManager* current = nullptr;
std::optional<UIManager> storage;
bool debugSwitch = false;

bool isMouseEvent(uint32_t type) {
  return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP || type == SDL_MOUSEWHEEL;
}

// Engine-driven calls into views reach scripts and data: a failure is logged and the frame goes on.
template <class Call>
void guarded(const char* context, Call&& call) {
  try {
    call();
  } catch (const std::exception& error) {
    LOG_FAIL << context << ": " << error.what();
  }
}

// Null for a view that is not a Dialog, which lets callers use it as a type test.
std::shared_ptr<Dialog> asDialog(const std::shared_ptr<View>& view) { return std::dynamic_pointer_cast<Dialog>(view); }

// Tells whether two placements compete for the same space. Center and Fullscreen clash with
// everything and equal placements clash with each other, so Left beside Right is a pair that can
// stay open together. None is not treated specially: None with Center gives true, so show()
// filters None out first.
bool placedTogether(DialogPlacement a, DialogPlacement b) {
  return a == b || a == DialogPlacement::Center || b == DialogPlacement::Center || a == DialogPlacement::Fullscreen ||
         b == DialogPlacement::Fullscreen;
}
}  // namespace

namespace modules {
Module UI(
    "UI", {&Renderer},
    [] {
      storage.reset();
      // Built in place, since the manager can be neither copied nor moved.
      storage.emplace();
    },
    [] { storage.reset(); });
}  // namespace modules

UIManager* UIManager::getInstance() { return current; }

UIManager::UIManager() {
  current = this;
  cursorRegions_.fill(0xFFFF);
}

UIManager::~UIManager() {
  // The listener captures `this`, so it has to go before the manager does, or the next resize
  // would call into a dead object.
  if (resizeListener_ != 0) {
    if (Renderer* renderer = Renderer::instance()) renderer->onResize.remove(resizeListener_);
  }
  // SDL frees every cursor itself when video shuts down; ours are only ours while it runs.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    for (SDL_Cursor* cursor : cursors_) {
      if (cursor) SDL_FreeCursor(cursor);
    }
  }
  // A newer manager may have taken over. If a second one is made and the first is then destroyed,
  // the pointer must stay on the second.
  if (current == this) current = nullptr;
}

// --- Engine side ---

bool UIManager::handleEvent(PixelVector mouse, const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      if (event.key.state == SDL_PRESSED && event.key.keysym.sym == SDLK_F1) {
        toggleDebug();
        return true;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Focus moves before the views are offered the press, so the stack copied further down
      // already has the clicked view on top.
      for (auto entry = viewStack_.rbegin(); entry != viewStack_.rend(); ++entry) {
        const std::shared_ptr<View>& view = entry->view;
        if (view->isVisible() && view->isEnabled() && view->containsPoint(mouse)) {
          // Passes a copy of the pointer: `view` refers into viewStack_, and focusView() rotates
          // those entries.
          focusView(std::shared_ptr<View>(view));
          break;
        }
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // Two passes: every HUD takes the new window size first, then all views lay themselves
        // out.
        for (const StackEntry& entry : std::vector<StackEntry>(viewStack_)) {
          if (dynamic_cast<Hud*>(entry.view.get())) entry.view->resize(event.window.data1, event.window.data2);
        }
        for (const StackEntry& entry : std::vector<StackEntry>(viewStack_)) entry.view->relayout();
      }
      break;
    case SDL_MOUSEMOTION:
      cursorSprite_.position = Vector(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      // Cleared on motion and set again below when an unconsumed mouse event reaches a view that
      // contains the pointer.
      cursorOver_ = false;
      break;
    default: break;
  }

  const bool mouseEvent = isMouseEvent(event.type);
  // Handlers may create, remove or re-stack views: walk a copy.
  const std::vector<StackEntry> stack = viewStack_;
  for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry) {
    const std::shared_ptr<View>& view = entry->view;
    // A disabled view is still offered the event; being hidden is what excludes it here.
    if (view->isHidden()) continue;
    // Stays false when the handler throws, so a failing view does not swallow the event.
    bool consumed = false;
    guarded("UI event error", [&] { consumed = view->handleEvent(mouse, event); });
    // A release goes on down so that every view that saw the press can let go.
    if (consumed && event.type != SDL_MOUSEBUTTONUP) return true;
    // A mouse event ends at the topmost view under the pointer even if that view ignored it, so
    // views beneath are not reached. The result is false, which leaves the event to the scene. Key
    // events have no such stop and go down until consumed.
    if (mouseEvent && view->containsPoint(mouse)) {
      cursorOver_ = true;
      // hoveredView_ shares ownership, so the previous view can be unhighlighted even after
      // remove() has taken it out of the registry.
      if (hoveredView_ && hoveredView_ != view) hoveredView_->unhighlight();
      hoveredView_ = view;
      return false;
    }
  }
  return false;
}

void UIManager::beginFrame() {
  // Looks at the shown cursor as well as the requested one. A frame-reset shape requested while
  // Basic is shown therefore survives until it has been applied once. From then on the request
  // falls back to Basic each frame, and a widget keeps the shape by asking again before update()
  // applies the result.
  if (cursorFunctionality(shownCursor_) == CursorFunctionality::FrameReset &&
      cursorFunctionality(requestedCursor_) != CursorFunctionality::Lock && requestedCursor_ != CursorType::Basic) {
    requestedCursor_ = CursorType::Basic;
  }
}

void UIManager::update(Vector mouse, const FrameTime& time) {
  profiler::Zone zone("UI Update");
  // The casts cut towards zero: 12.9 becomes 12.
  const PixelVector position(static_cast<int32_t>(mouse.x), static_cast<int32_t>(mouse.y));
  for (const StackEntry& entry : std::vector<StackEntry>(viewStack_)) {
    if (entry.view->isVisible() && entry.view->isEnabled())
      guarded("UI update error", [&] { entry.view->update(position, time); });
  }
  // Holding shared pointers keeps a dialogue alive through its own update even if a script removes
  // it meanwhile. Visibility is not tested here, unlike for views.
  std::vector<std::shared_ptr<Dialogue>> dialogues;
  dialogues.reserve(dialogues_.size());
  for (const auto& [key, dialogue] : dialogues_) dialogues.push_back(dialogue);
  for (const std::shared_ptr<Dialogue>& dialogue : dialogues)
    guarded("UI update error", [&] { dialogue->update(position, time); });
  // Comes last so that shapes requested during these updates count in the same frame.
  applyCursor();
}

void UIManager::updateFixed(const FrameTime& time) {
  profiler::Zone zone("UI UpdateFixed");
  for (const StackEntry& entry : std::vector<StackEntry>(viewStack_)) {
    if (entry.view->isVisible() && entry.view->isEnabled())
      guarded("UI update error", [&] { entry.view->updateFixed(time); });
  }
}

void UIManager::draw(Renderer& renderer, RenderLayer& layer) {
  profiler::Zone zone("UI Draw");
  const uint16_t index = layer.index;
  // Submits after every view, even one whose render failed. With debug on, a view takes two
  // indices: starting at 200, the first view draws at 200 and its outlines at 201, the second view
  // at 202 and 203. Outlines thus lie above their own view but below the next.
  auto drawView = [&](const std::shared_ptr<View>& view) {
    guarded("UI draw error", [&] { view->render(renderer, layer); });
    renderer.submitLayer(layer);
    ++layer.index;
    if (debugSwitch) {
      guarded("UI draw error", [&] { view->debugDraw(renderer, PixelVector()); });
      renderer.submitLayer(layer);
      ++layer.index;
    }
  };
  // Bottom first, so later entries get higher indices and cover earlier ones.
  for (const StackEntry& entry : std::vector<StackEntry>(viewStack_)) {
    if (entry.view->isVisible()) drawView(entry.view);
  }
  // The tooltip ends above every other view.
  if (auto tooltip = views_.find(HashString("Tooltip")); tooltip != views_.end() && tooltip->second->isVisible())
    drawView(std::shared_ptr<View>(tooltip->second));
  layer.index = index;
}

void UIManager::drawDialogues(Renderer& renderer, RenderLayer& layer) {
  profiler::Zone zone("UI Draw Dialogues");
  const uint16_t index = layer.index;
  // Walks the map itself, not a copy as update() does, so render() must not create or remove
  // dialogues. The drawing order is the hash map's and has no meaning.
  for (const auto& [key, dialogue] : dialogues_) {
    // A structured binding is named in a lambda through an init-capture (clang before 16 refuses it otherwise).
    guarded("UI draw error", [&, &dialogue = dialogue] { dialogue->render(renderer, layer); });
    ++layer.index;
  }
  layer.index = index;
}

void UIManager::drawCursor(Renderer& renderer) {
  // The sprite is drawn when the hardware mouse is off or the virtual one is forced. With the
  // defaults, hardware on and nothing forced, SDL's cursor is the one in use.
  if (!cursorVisible_ || (useHardwareMouse_ && !forceVirtualMouse_)) return;
  // Read at every draw, so a changed UI scale needs no call to update the sprite.
  cursorSprite_.scale = Vector(ui::uiScale(), ui::uiScale());
  renderer.draw(cursorSprite_);
}

void UIManager::clear() {
  // Has to be dropped too, or this pointer would keep a view of the old scene alive.
  hoveredView_.reset();
  viewStack_.clear();
  views_.clear();
  models_.clear();
  dialogues_.clear();
}

void UIManager::releaseScripts() {
  clear();
  // With the cached style gone, the next loadCoreStyle() fetches it afresh.
  coreStyle_.reset();
}

// --- Registry ---

void UIManager::loadCoreStyle() {
  // Cached after the first success. When the module or its field is not a table, nothing is
  // stored, and the next view created tries again.
  if (coreStyle_.valid()) return;
  const binding::Object module = requireModule(luaState(), "ui.corestyle");
  if (module.type() != LUA_TTABLE) return;
  binding::Object style = detail::fieldOf(module, "corestyle");
  if (style.type() == LUA_TTABLE) coreStyle_ = std::move(style);
}

void UIManager::eraseFromStack(HashedString key) {
  // Matches by key, not by view: one view can be registered under two keys, and its other entry
  // then stays.
  std::erase_if(viewStack_, [key](const StackEntry& entry) { return entry.key == key; });
}

std::vector<std::shared_ptr<View>> UIManager::getViewStack() const {
  std::vector<std::shared_ptr<View>> views;
  views.reserve(viewStack_.size());
  for (const StackEntry& entry : viewStack_) views.push_back(entry.view);
  return views;
}

void UIManager::addView(const binding::Object& model, const std::shared_ptr<View>& view, const std::string& key,
                        const binding::Object& styles) {
  loadCoreStyle();
  if (!key.empty()) {
    const HashedString id = HashString(key);
    views_[id] = view;
    models_[id] = model;
    // Erasing before pushing keeps one entry per key here and puts a re-added view on top of the
    // stack.
    eraseFromStack(id);
    viewStack_.push_back({id, view});
    view->setLuaTable(model);
  }
  Stylesheet& sheet = *view->getStylesheet();
  if (coreStyle_.valid()) sheet.load(coreStyle_);
  // Anything but a table, nil included, yields no values, so callers may leave `styles` out.
  for (const binding::Object& style : ui::tableValues(styles)) sheet.load(style);
  const binding::Object localized = locale::getStyling();
  if (localized.type() == LUA_TTABLE) sheet.load(localized);
  // Runs after all the loads; a sheet loaded later would be missing from this pass.
  view->applyStyles();
  view->refreshAttributes();
}

// `name` goes to the view itself, while `key` is what show(), getView() and remove() look up. The
// two may differ.
std::shared_ptr<View> UIManager::createView(const binding::Object& model, const std::string& name, const std::string& key,
                                            const binding::Object& styles) {
  auto view = std::make_shared<View>(name, DialogPlacement::None, PixelVector());
  addView(model, view, key, styles);
  return view;
}

std::shared_ptr<Dialog> UIManager::createDialog(const binding::Object& model, const std::string& name,
                                                const std::string& title, const std::string& key,
                                                DialogPlacement placement, const binding::Object& styles) {
  auto dialog = std::make_shared<Dialog>(name, title, placement);
  addView(model, dialog, key, styles);
  return dialog;
}

// Registers under `name`, having no separate key, and does not go through addView(), so no style
// sheets are loaded here.
std::shared_ptr<View> UIManager::createHud(const binding::Object& model, const std::string& name,
                                           DialogPlacement placement) {
  auto hud = std::make_shared<Hud>(name, placement);
  hud->setLuaTable(model);
  const HashedString id = HashString(name);
  views_[id] = hud;
  models_[id] = model;
  viewStack_.push_back({id, hud});
  return hud;
}

std::shared_ptr<Dialogue> UIManager::createDialogue(const std::string& name) {
  const HashedString id = HashString(name);
  // Asking twice for the same name returns the existing dialogue with its state, not a fresh one.
  if (auto found = dialogues_.find(id); found != dialogues_.end()) return found->second;
  auto dialogue = std::make_shared<Dialogue>(name);
  dialogues_[id] = dialogue;
  loadCoreStyle();
  Stylesheet& sheet = *dialogue->getStylesheet();
  if (coreStyle_.valid()) sheet.load(coreStyle_);
  const binding::Object localized = locale::getStyling();
  if (localized.type() == LUA_TTABLE) sheet.load(localized);
  dialogue->applyStyles();
  dialogue->refreshAttributes();
  return dialogue;
}

std::shared_ptr<Dialogue> UIManager::getDialogue(const std::string& name) const {
  const auto found = dialogues_.find(HashString(name));
  return found != dialogues_.end() ? found->second : nullptr;
}

// An unknown name is ignored. Shared owners elsewhere keep the dialogue alive.
void UIManager::removeDialogue(const std::string& name) { dialogues_.erase(HashString(name)); }

std::shared_ptr<View> UIManager::getView(const std::string& name) const {
  if (name.empty()) return nullptr;
  const auto found = views_.find(HashString(name));
  return found != views_.end() ? found->second : nullptr;
}

binding::Object UIManager::getModel(const std::string& name) const {
  if (name.empty()) return {};
  const auto found = models_.find(HashString(name));
  return found != models_.end() ? found->second : binding::Object();
}

// Worked out from the stack order at each call; the views' own hasFocus() is not asked.
std::shared_ptr<View> UIManager::getFocused() const {
  for (auto entry = viewStack_.rbegin(); entry != viewStack_.rend(); ++entry) {
    if (entry->view->isVisible() && entry->view->isEnabled()) return entry->view;
  }
  return nullptr;
}

binding::Object UIManager::getOtherDialog(DialogPlacement placement) const {
  if (placement == DialogPlacement::Center) return {};
  // Left looks for Right and Right for Left, while other placements look for themselves. If
  // several visible dialogs match, the first in hash order wins.
  const DialogPlacement other = placement == DialogPlacement::Left    ? DialogPlacement::Right
                                : placement == DialogPlacement::Right ? DialogPlacement::Left
                                                                      : placement;
  for (const auto& [key, view] : views_) {
    if (asDialog(view) && view->isVisible() && view->getPlacement() == other) {
      const auto model = models_.find(key);
      return model != models_.end() ? model->second : binding::Object();
    }
  }
  return {};
}

void UIManager::focusView(const std::shared_ptr<View>& view) {
  // Compares the view's own name, not its key: a view called "Hud" or "Tooltip" never takes focus
  // or moves up the stack this way.
  if (!view || view->getName() == "Hud" || view->getName() == "Tooltip") return;
  if (viewStack_.empty() || viewStack_.back().view != view) {
    auto entry = viewStack_.rbegin();
    // Takes focus from the views above the target and stops there. For a view that is not stacked,
    // the walk covers the whole stack, and the view still gets focus at the end.
    for (; entry != viewStack_.rend(); ++entry) {
      if (entry->view == view) break;
      if (entry->view->hasFocus()) entry->view->loseFocus();
    }
    if (entry != viewStack_.rend()) {
      // Move it to the top, the others keeping their order.
      const auto position = std::prev(entry.base());
      // Focusing 2 in [1, 2, 3, 4] gives [1, 3, 4, 2]. The base() of a reverse iterator points one
      // past its element, hence the std::prev above.
      std::rotate(position, std::next(position), viewStack_.end());
    }
  }
  view->setFocus(focusType_);
}

void UIManager::moveToBottom(const std::shared_ptr<View>& view) {
  const auto found =
      std::find_if(viewStack_.begin(), viewStack_.end(), [&](const StackEntry& entry) { return entry.view == view; });
  // Sending 3 down in [1, 2, 3, 4] gives [3, 1, 2, 4].
  if (found != viewStack_.end()) std::rotate(viewStack_.begin(), found, std::next(found));
}

void UIManager::sendToBack(const std::shared_ptr<View>& view) {
  moveToBottom(view);
  if (!viewStack_.empty()) viewStack_.back().view->setFocus(focusType_);
  // Must follow the setFocus() above: when this view is the only one stacked, it is still the top
  // and has just been given focus. `view` must not be null.
  view->loseFocus();
}

void UIManager::positionDialog(const std::shared_ptr<View>& view) {
  if (!asDialog(view)) return;
  const DialogPlacement placement = view->getPlacement();
  if (placement != DialogPlacement::Center && placement != DialogPlacement::Left && placement != DialogPlacement::Right)
    return;
  const Renderer* renderer = Renderer::instance();
  if (!renderer) return;
  const PixelVector window = renderer->getSize();
  const int32_t cx = window.x / 2;
  const int32_t cy = window.y / 2;
  const PixelRect& area = view->getArea();
  // Side dialogs keep 256 pixels from the centre line. In a 1920x1080 window a 400x300 dialog gets
  // x = 960 - 200 = 760 at Center, 960 - 400 - 256 = 304 at Left and 960 + 256 = 1216 at Right; y
  // is 540 - 150 = 390 for all three.
  const int32_t x = placement == DialogPlacement::Center ? cx - area.width / 2
                    : placement == DialogPlacement::Left ? cx - area.width - 256
                                                         : cx + 256;
  view->setPosition(x, cy - area.height / 2);
}

void UIManager::show(const std::string& name) {
  const std::shared_ptr<View> view = getView(name);
  if (!view) return;
  // Placed before it is shown, so it appears where it belongs.
  positionDialog(view);
  view->show();
  focusView(view);
  const DialogPlacement placement = view->getPlacement();
  // A view without placement closes nothing.
  if (placement == DialogPlacement::None) return;
  // Collected first, because hiding a view may run code that changes views_ and would break the
  // iteration. Opening a Left dialog gathers a visible Left, Center or Fullscreen one and leaves a
  // Right one open.
  std::vector<std::shared_ptr<View>> others;
  for (const auto& [key, other] : views_) {
    if (other != view && other->getPlacement() != DialogPlacement::None && other->isVisible() &&
        placedTogether(placement, other->getPlacement()))
      others.push_back(other);
  }
  for (const std::shared_ptr<View>& other : others) {
    other->hide();
    // Hands focus back to the top of the stack, normally the view just shown, since focusView()
    // put it there.
    sendToBack(other);
  }
}

// Unlike show(), this leaves competing dialogs open.
void UIManager::setVisible(const std::string& name, bool visible) {
  const std::shared_ptr<View> view = getView(name);
  if (!view) return;
  positionDialog(view);
  if (visible) {
    view->show();
    focusView(view);
  } else {
    view->hide();
    sendToBack(view);
  }
}

void UIManager::hideDialogs() {
  // Gathered before hiding for the same reason as in show().
  std::vector<std::shared_ptr<View>> shown;
  for (const auto& [key, view] : views_) {
    if (asDialog(view) && view->isVisible()) shown.push_back(view);
  }
  for (const std::shared_ptr<View>& view : shown) {
    view->hide();
    sendToBack(view);
  }
}

void UIManager::focus(const std::string& name) {
  if (std::shared_ptr<View> view = getView(name)) focusView(view);
}

void UIManager::unfocus(const std::string& name) {
  if (std::shared_ptr<View> view = getView(name)) sendToBack(view);
}

void UIManager::remove(const std::string& name) {
  if (!getView(name)) return;
  const HashedString id = HashString(name);
  views_.erase(id);
  models_.erase(id);
  // The stack entry goes along with the map entries; otherwise the view would still be drawn and
  // receive events.
  eraseFromStack(id);
}

void UIManager::updateDialogPositions() {
  std::vector<std::shared_ptr<View>> views;
  for (const auto& [key, view] : views_) views.push_back(view);
  for (const std::shared_ptr<View>& view : views) positionDialog(view);
}

void UIManager::finalizeInitialization() {
  if (Renderer* renderer = Renderer::instance()) {
    // Guards against a second subscription when this is called again.
    if (resizeListener_ == 0) {
      resizeListener_ = renderer->onResize.listen([this](PixelVector) {
        updateDialogPositions();
        return true;
      });
    }
    cursorSprite_.material = renderer->getMaterialHandle(HashString("sprite"));
  }
  // Takes the region stored for Basic, so loadCursors() has to run first; before that the array
  // holds the constructor's filler.
  cursorSprite_.atlas = cursorRegions_[static_cast<size_t>(CursorType::Basic)];
  updateDialogPositions();
}

void UIManager::setScale(float uiScale, float textScale) {
  // The global scales are set before any view is told, so code that reads them during the
  // notifications sees the new values.
  ui::setUiScale(uiScale);
  // Fonts are thrown away only when the text scale really differs; changing the UI scale alone
  // keeps them.
  if (textScale != ui::textScale()) {
    font::clearFonts();
    ui::setTextScale(textScale);
  }
  std::vector<std::shared_ptr<View>> views;
  for (const auto& [key, view] : views_) views.push_back(view);
  for (const std::shared_ptr<View>& view : views) {
    view->onScaleChanged(uiScale);
    view->onTextScaleChanged(textScale);
    view->handleScaleChange();
    view->resizeToElements(true);
    view->relayout();
  }
  // Comes after the resizing, because placement is computed from each dialog's new width and
  // height.
  updateDialogPositions();
}

bool UIManager::debugOutlines() { return debugSwitch; }
void UIManager::toggleDebug() { debugSwitch = !debugSwitch; }

}  // namespace torvo
