/** @noSelfInFile */
// The sample's screens: a centred, closable dialog over the world with a greeting (a label in a
// content section), a name field, what the caller fills into the body (the sample's scrolling
// list of game.scrolling), and a footer holding the area of the dialog's buttons with an OK button
// that closes the dialog. The frame and the text take their looks from ui.corestyle, the button
// area from the dialog's own style table.
// The dialog is registered under the key "welcome"; a scene switch clears it with the rest of the UI.

const ButtonArea = {
    image: { buttons: "gloamwick_window" },
    fillBackground: { buttons: true },
    data: {
        buttons: ExpandData.new(PixelRect.new(24, 0, 8, 8), PixelRect.new(32, 0, 8, 8), PixelRect.new(40, 0, 8, 8),
            PixelRect.new(24, 8, 8, 8), PixelRect.new(32, 8, 8, 8), PixelRect.new(40, 8, 8, 8),
            PixelRect.new(24, 16, 8, 8), PixelRect.new(32, 16, 8, 8), PixelRect.new(40, 16, 8, 8), PixelVector.new(0, 0)),
    },
};

let initialized = false;

export function open(fillBody?: (body: any) => void): any {
    // Once per run: dialogs are placed again whenever the window changes size.
    if (!initialized) {
        UIManager.finalizeInitialization();
        initialized = true;
    }
    const dialog = UIManager.createDialog({}, "welcome", "Gloamwick", "welcome", DialogPlacement.Center, [ButtonArea]);

    // Sections join the dialog first, so what they hold is styled from its stylesheet as it is added.
    const body = Section.new(SectionType.Content, "body", PixelVector.new(0, 0), Padding.new(8));
    const footer = Section.new(SectionType.Footer, "footer", PixelVector.new(0, 0), Padding.new(8));
    dialog.initialize([body, footer], DialogFeatures.Closable);
    body.add(Label.new("greeting", "screens.welcome"), Alignment.TopLeft);
    const name = EditLabel.new("name", "screens.name");
    body.addRelative(name, Alignment.TopLeft, Padding.new(0), Alignment.Bottom);
    if (fillBody) fillBody(body);
    const buttons = Panel.new("buttons", PixelVector.new(160, 28));
    footer.add(buttons, Alignment.TopLeft);
    const ok = Button.new("ok", "screens.ok");
    buttons.add(ok, Alignment.Center);
    ok.onActivate.listen(() => {
        UIManager.hide("welcome");
    });
    dialog.resizeToElements(true);

    UIManager.show("welcome");
    return dialog;
}
