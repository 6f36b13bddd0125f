/*
 * Registers the dialog, dialogue and UI manager types with the Lua state, so that scripts can
 * build and control the interface. The Dialog and Dialogue bindings work on the object a script
 * holds, while the UIManager entries take no object and mostly forward to the running manager.
 * That manager is looked up inside each call, so registration itself does not need it to exist.
 * Closing the state makes the manager release its script tables.
 */
#include "scripting/LuaApi.h"
#include "ui/screens/Dialog.h"
#include "ui/screens/Dialogue.h"
#include "ui/screens/UIManager.h"

#include <stdexcept>
#include <string>

namespace torvo {

namespace {

// Looks the manager up afresh on each call rather than caching it. Without one it throws, so a
// binding called too early or too late raises an error instead of dereferencing null.
UIManager& manager() {
  UIManager* ui = UIManager::getInstance();
  if (!ui) throw std::runtime_error("UIManager is not running");
  return *ui;
}

}  // namespace

// Lua shares the ownership of dialogs and dialogues, as of every element: one a script kept after
// a scene switch cleared the UI stays a valid object, detached from the screen.
void lua_expose_usertypes_Dialog(binding::StateView state) {
  // The base list names the whole chain up to Element, not just the direct parent. The three
  // fields are bound as plain data members, so a script's write runs no setter and takes effect
  // when the dialog next reads the flag.
  state.usertype<Dialog>("Dialog")
      .bases<View, ElementGroup, Element>()
      .fn("initialize", [](Dialog& d, const binding::Object& elements, uint8_t features) { d.initialize(elements, features); })
      .fn("setTitle", &Dialog::setTitle)
      .field("borderOnTop", &Dialog::borderOnTop)
      .field("playAudio", &Dialog::playAudio)
      .field("showingModal", &Dialog::showingModal);
}

void lua_expose_usertypes_Dialogue(binding::StateView state) {
  // showText has two forms, and the extra boolean of the second is accepted but ignored. Both do
  // the same work, including the exceptions layOut raises for a bad number in a tag.
  state.usertype<Dialogue>("Dialogue")
      .bases<View, ElementGroup, Element>()
      .fn("showText", [](Dialogue& d, const std::string& key) { d.showText(key); },
          [](Dialogue& d, const std::string& key, bool) { d.showText(key); })
      .fn("open", &Dialogue::open);
}

// Every function acts on the one manager and is called with a dot: UIManager.show("inventory").
void lua_expose_usertypes_UIManager(binding::StateView state) {
  // The strings are the names scripts use, so renaming one breaks scripts even though the C++
  // still builds. A cursor type added to the C++ enumeration stays unknown to scripts by name
  // until it gets an entry here.
  state.enumeration("CursorType", {{"Basic", CursorType::Basic},
                                   {"ItemGrab", CursorType::ItemGrab},
                                   {"ItemHold", CursorType::ItemHold},
                                   {"TextInput", CursorType::TextInput},
                                   {"Point", CursorType::Point},
                                   {"Attack", CursorType::Attack},
                                   {"Target", CursorType::Target},
                                   {"Harvest", CursorType::Harvest},
                                   {"Inspect", CursorType::Inspect},
                                   {"Repair", CursorType::Repair},
                                   {"Research", CursorType::Research},
                                   {"Container", CursorType::Container},
                                   {"Peep", CursorType::Peep},
                                   {"Aim", CursorType::Aim},
                                   {"Hold", CursorType::Hold}});
  // These names are part of the script interface as well and follow the same rule as the cursor
  // types.
  state.enumeration("CursorFunctionality", {{"Basic", CursorFunctionality::Basic},
                                            {"FrameReset", CursorFunctionality::FrameReset},
                                            {"Lock", CursorFunctionality::Lock}});
  using Object = binding::Object;
  using Name = const std::string&;
  // The functions have no self parameter. A colon call would pass the UIManager table as the first
  // argument and shift the others by one. scale, scaleText and toggleDebug do not go through
  // manager(), so they do not raise its error when no manager is running.
  state.usertype<UIManager>("UIManager")
      .fn("createView", [](const Object& model, Name name, Name key, const Object& styles) {
        // The manager's result is returned to the script, as in the other create functions.
        return manager().createView(model, name, key, styles);
      })
      .fn("createDialog",
          [](const Object& model, Name name, Name title, Name key, DialogPlacement placement, const Object& styles) {
            // The title sits between name and key here, while createView takes the key straight
            // after the name. Swapping two of these strings still compiles, so keep the order in
            // step with the manager's own parameters.
            return manager().createDialog(model, name, title, key, placement, styles);
          })
      .fn("createHud", [](const Object& model, Name name, DialogPlacement placement) {
        // Takes neither a key nor styles, unlike the two functions above.
        return manager().createHud(model, name, placement);
      })
      .fn("createDialogue", [](Name name) { return manager().createDialogue(name); })
      .fn("getDialogue", [](Name name) { return manager().getDialogue(name); })
      .fn("removeDialogue", [](Name name) { manager().removeDialogue(name); })
      .fn("get",
          [](Name name) {
            // An empty model becomes an error that names the view, so a misspelled name fails at
            // this call and not later, when the script indexes the result. Scripts therefore
            // cannot use get to test whether a view exists without catching that error.
            Object model = manager().getModel(name);
            if (model.empty()) throw std::out_of_range("UIManager.get: no view is registered as '" + name + "'");
            return model;
          })
      .fn("getFocused", [] { return manager().getFocused(); })
      .fn("getOtherDialog", [](DialogPlacement placement) { return manager().getOtherDialog(placement); })
      .fn("show", [](Name name) { manager().show(name); })
      .fn("setVisible", [](Name name, bool visible) { manager().setVisible(name, visible); })
      .fn("hide", [](Name name) { manager().hide(name); })
      .fn("hideDialogs", [] { manager().hideDialogs(); })
      .fn("focus", [](Name name) { manager().focus(name); })
      .fn("unfocus", [](Name name) { manager().unfocus(name); })
      .fn("remove", [](Name name) { manager().remove(name); })
      .fn("updateDialogPositions", [] { manager().updateDialogPositions(); })
      .fn("finalizeInitialization", [] { manager().finalizeInitialization(); })
      .fn("setScale", [](float uiScale, float textScale) { manager().setScale(uiScale, textScale); })
      .fn("scale", [] { return ui::uiScale(); })
      .fn("scaleText", [] { return ui::textScale(); })
      .fn("toggleDebug", [] { UIManager::toggleDebug(); })
      .fn("inCaptureMode", [] { return manager().inCaptureMode(); })
      .fn("setCaptureMode", [](bool capture) { manager().setCaptureMode(capture); })
      .fn("isCursorOver", [] { return manager().isCursorOver(); })
      .fn("isCursorVisible", [] { return manager().isCursorVisible(); })
      .fn("getCursor", [] { return manager().getCursor(); })
      .fn("setCursor", [](CursorType type) { manager().setCursor(type); })
      .fn("resetCursor", [] { manager().resetCursor(); })
      .fn("setCursorVisible", [](bool visible) { manager().setCursorVisible(visible); })
      .fn("setUseHardwareMouse", [](bool use) { manager().setUseHardwareMouse(use); })
      .fn("setForceVirtualMouse", [](bool force) { manager().setForceVirtualMouse(force); })
      .fn("setMousePosition", [](PixelVector position) { manager().setMousePosition(position); });

  // The manager holds script tables (models, the core style): they go before the state does.
  state.onClose([] {
    // Asks for the instance directly because manager() would throw if the UI were already gone. In
    // that case there is nothing to release and closing simply goes on.
    if (UIManager* ui = UIManager::getInstance()) ui->releaseScripts();
  });
}

}  // namespace torvo
