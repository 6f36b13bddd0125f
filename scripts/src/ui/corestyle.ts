// The style every screen starts from (UIManager loads it into each view's stylesheet before the
// view's own styles): the window frame of dialogs and speech boxes, the title tab and the text.
// The frame pictures are the regions of textures/ui/gloamwick_window.png: the border's nine-slice
// on the left (8-pixel slices), a section background on the right.
function slices(x: number, inset: number): any {
    const cell = (cx: number, cy: number) => PixelRect.new(x + cx * 8, cy * 8, 8, 8);
    return ExpandData.new(
        cell(0, 0), cell(1, 0), cell(2, 0),
        cell(0, 1), cell(1, 1), cell(2, 1),
        cell(0, 2), cell(1, 2), cell(2, 2),
        PixelVector.new(inset, inset),
    );
}

const Font = "fonts/DejaVuSans.ttf";
const border = slices(0, 8);
const section = slices(24, 0);

// A slim frame from the border's corners and edges (4-pixel slices: the rim and a pixel of the
// dark fill), for a bar that must not look like a text field.
function slimBorder(): any {
    const cell = (x: number, y: number) => PixelRect.new(x, y, 4, 4);
    return ExpandData.new(cell(0, 0), cell(8, 0), cell(20, 0), cell(0, 8), cell(8, 8), cell(20, 8),
        cell(0, 20), cell(8, 20), cell(20, 20), PixelVector.new(4, 4));
}
// The bar's fill: the section's light rim, stretched.
const barFill = PixelRect.new(24, 8, 1, 4);

export const corestyle = {
    image: {
        dialog: "gloamwick_window",
        dialogue: "gloamwick_window",
        handle: "gloamwick_window",
        button: "gloamwick_window",
        editLabel: "gloamwick_window",
        bar: "gloamwick_window",
    },
    borderData: { dialog: border },
    handleData: { dialog: border },
    handlePadding: { dialog: Padding.new(4, 6, 4, 6) },
    data: { handle: border },
    fillBackground: { handle: true },
    headerBackground: { dialog: section },
    subheaderBackground: { dialog: section },
    subheaderInsetBackground: { dialog: section },
    contentBackground: { dialog: section },
    footerBackground: { dialog: section },
    closeButtonOffset: { dialog: PixelVector.new(4, 4) },
    imageData: { button: section },
    // A text field is the dark well inside a gold rim, apart from the section it sits on.
    backgroundData: { editLabel: border },
    fulltime: { editLabel: true },
    frame: { bar: slimBorder() },
    fill: { bar: SpanData.new(barFill, barFill, barFill) },
    placeholderFontColor: { editLabel: Color.new(170, 160, 140) },
    outlineData: { editLabel: border },
    size: { button: PixelVector.new(64, 24), editLabel: PixelVector.new(176, 24) },
    // The text, and the caret with it, sit inside the rim, the digits' height in the middle.
    textOffset: { editLabel: PixelVector.new(6, 4) },
    caretOffset: { editLabel: PixelVector.new(6, 4) },
    padding: { button: Padding.new(6, 4, 6, 4) },
    dialogue: { dialogue: border },
    dialogueOpen: { dialogue: border },
    font: { label: Font, dialogue: Font, button: Font, editLabel: Font },
    bold: { dialogue: Font },
    italic: { dialogue: Font },
    italicBold: { dialogue: Font },
    fontSize: { label: 16, dialogue: 16, button: 16, editLabel: 16 },
    fontColor: {
        label: Color.new(240, 230, 210),
        dialogue: Color.new(240, 230, 210),
        button: Color.new(240, 230, 210),
        editLabel: Color.new(240, 230, 210),
    },
    lineHeight: { dialogue: 4 },
    revealSpeed: { dialogue: 30 },
};
