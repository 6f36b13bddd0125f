// The in-game menu: Escape opens and closes a dialog with Save game, Load game and Quit to the
// start menu.
const Key = "playmenu";
const InputId = 5;

export interface MenuActions {
  save: (this: void) => void;
  load: (this: void) => void;
  quit: (this: void) => void;
}

export interface Menu {
  open: boolean;
  dialog: any;
}

function build(this: void, actions: MenuActions): any {
  UIManager.finalizeInitialization();
  const dialog = UIManager.createDialog({}, Key, locale.get("play.menu"), Key, DialogPlacement.Center, {});
  const body = Section.new(SectionType.Content, "body", PixelVector.new(0, 0), Padding.new(8));
  dialog.initialize([body], DialogFeatures.None);
  const entries: [string, string, (this: void) => void][] = [
    ["save", "play.save", actions.save],
    ["load", "play.load", actions.load],
    ["quit", "play.quit", actions.quit],
  ];
  entries.forEach(([name, text, act], i) => {
    const row = Panel.new(name, PixelVector.new(160, 28));
    if (i === 0) body.add(row, Alignment.TopLeft);
    else body.addRelative(row, Alignment.TopLeft, Padding.new(0), Alignment.Bottom);
    const button = Button.new(name, text);
    row.add(button, Alignment.Center);
    button.onActivate.listen(function (this: void) {
      act();
      return true;
    });
  });
  dialog.resizeToElements(true);
  return dialog;
}

export function create(this: void, actions: MenuActions): Menu {
  const menu: Menu = { open: false, dialog: build(actions) };
  const toggle = InputManager.create(InputId).create();
  toggle.inputs[1] = KeyInput.new(Keyboard.KEY_ESCAPE, KeyModifier.MOD_NONE);
  toggle.onChange.listen(function (this: void, changed: any) {
    if (changed.isPressed) setOpen(menu, !menu.open);
    return true;
  });
  return menu;
}

export function setOpen(this: void, menu: Menu, open: boolean): void {
  if (menu.open === open) return;
  menu.open = open;
  if (open) UIManager.show(Key);
  else UIManager.hide(Key);
  audio.start(open ? "event:/UI/UI_WINDOW_OPEN" : "event:/UI/UI_WINDOW_CLOSE");
}

export function destroy(this: void): void {
  InputManager.destroy(InputId);
}
