/** @noSelfInFile */
// The sample's main menu: a centred dialog over the world with a greeting (a label in a content
// section), a field for the seed of a new world, what the caller fills into the body (the sample's
// scrolling list of game.scrolling), and a footer holding the area of the dialog's buttons: New
// world starts a world from the seed, Load game loads the saved game (disabled while there is
// none), Quit ends the game. The frame and the text take their looks from ui.corestyle, the button
// area and the seed field from the dialog's own style table; every text comes from the locale.
// The dialog is registered under the key "welcome"; a scene switch clears it with the rest of the UI.
import * as session from "../play/session";

/** The seed of a new world while the field holds none. */
export const DefaultSeed = 1234;

const MenuStyle = {
    image: { buttons: "gloamwick_window" },
    fillBackground: { buttons: true },
    data: {
        buttons: ExpandData.new(PixelRect.new(24, 0, 8, 8), PixelRect.new(32, 0, 8, 8), PixelRect.new(40, 0, 8, 8),
            PixelRect.new(24, 8, 8, 8), PixelRect.new(32, 8, 8, 8), PixelRect.new(40, 8, 8, 8),
            PixelRect.new(24, 16, 8, 8), PixelRect.new(32, 16, 8, 8), PixelRect.new(40, 16, 8, 8), PixelVector.new(0, 0)),
    },
    // Digits only, at most nine of them: every seed fits a 32-bit integer.
    numericOnly: { seed: true },
    maxCharacters: { seed: 9 },
    // A button that cannot be used shows it.
    fontColor: { "button:disabled": Color.new(130, 122, 108) },
};

// Space between the buttons of the footer.
const ButtonGap = 6;

let initialized = false;

/** The seed the field holds; the default one when it holds no number. */
function seedOf(text: string): number {
    const seed = Math.floor(Number(text));
    return text === "" || Number.isNaN(seed) ? DefaultSeed : seed;
}

// A button of the footer that runs `action` when clicked.
function button(name: string, text: string, action: () => void): any {
    const made = Button.new(name, text);
    made.onActivate.listen(() => {
        action();
    });
    return made;
}

export function open(fillBody?: (body: any) => void): any {
    // Once per run: dialogs are placed again whenever the window changes size.
    if (!initialized) {
        UIManager.finalizeInitialization();
        initialized = true;
    }
    const dialog = UIManager.createDialog({}, "welcome", "menu.title", "welcome", DialogPlacement.Center, [MenuStyle]);

    // Sections join the dialog first, so what they hold is styled from its stylesheet as it is added.
    const body = Section.new(SectionType.Content, "body", PixelVector.new(0, 0), Padding.new(8));
    const footer = Section.new(SectionType.Footer, "footer", PixelVector.new(0, 0), Padding.new(8));
    dialog.initialize([body, footer], DialogFeatures.None);
    body.add(Label.new("greeting", "menu.welcome"), Alignment.TopLeft);
    body.addRelative(Label.new("seedLabel", "menu.seed"), Alignment.TopLeft, pad.top(8), Alignment.BottomLeft);
    const seed = EditLabel.new("seed", "menu.seed");
    seed.setText(`${DefaultSeed}`);
    body.addRelative(seed, Alignment.TopLeft, Padding.new(0), Alignment.BottomLeft);
    if (fillBody) fillBody(body);

    const buttons = Panel.new("buttons", PixelVector.new(320, 28));
    footer.add(buttons, Alignment.TopLeft);
    const gap = pad.left(ButtonGap);
    buttons.addRelative(button("newWorld", "menu.newWorld", () => session.newGame(seedOf(seed.getText()))),
        Alignment.Left, gap, Alignment.Right);
    const load = button("loadGame", "menu.loadGame", () => session.loadGame());
    buttons.addRelative(load, Alignment.Left, gap, Alignment.Right);
    if (!session.hasSavedGame()) load.disable();
    buttons.addRelative(button("quit", "menu.quit", () => {
        isRunning = false;
    }), Alignment.Left, gap, Alignment.Right);
    dialog.resizeToElements(true);

    UIManager.show("welcome");
    return dialog;
}
