/** @noSelfInFile */
// A long list in a scroll area and a bar that shows how far down the list is. The area draws the
// list into a texture of its own every frame; the script scrolls it a pixel a frame, back to the
// top after the last entry, and logs once when the last entry came into view. Everything sits in
// one group (`list.group`) that joins the given parent first, so everything added to it afterwards
// is styled from the parent's stylesheet (the sample dialog's body, game.screens).
const Entries = 40;
const EntryHeight = 16;
const Width = 176;
const ViewHeight = 96;

/** The list's group, scroll area and bar, and how far it has scrolled. */
export interface ScrollingList {
    offset: number;
    range: number;
    group: any;
    area: any;
    bar: any;
    reachedEnd?: boolean;
}

export function start(parent: any): ScrollingList {
    const group = ElementGroup.new("scrolling", PixelVector.new(Width, ViewHeight + 24));
    parent.addRelative(group, Alignment.TopLeft, Padding.new(0), Alignment.Bottom);
    const area = ScrollArea.new("scrollList", PixelVector.new(Width, ViewHeight), ScrollAxes.ScrollY, ScrollAxes.ScrollY);
    group.add(area, Alignment.TopLeft);
    const column = ElementGroup.new("entries", PixelVector.new(Width - 16, Entries * EntryHeight));
    area.add(column, Alignment.TopLeft);
    for (let i = 1; i <= Entries; i++) {
        column.addRelative(Label.new(`entry${i}`, `Entry ${i}`), Alignment.TopLeft, Padding.new(0), Alignment.Bottom);
    }
    const bar = Bar.new("scrolled", Width, 0);
    group.add(bar, Alignment.BottomLeft);
    return { offset: 0, range: Entries * EntryHeight - ViewHeight, group, area, bar };
}

export function update(list: ScrollingList): void {
    if (list.offset >= list.range) {
        list.area.scrollY(-list.range);
        list.offset = 0;
    } else {
        list.area.scrollY(1);
        list.offset++;
        if (list.offset === list.range && !list.reachedEnd) {
            list.reachedEnd = true;
            log.info(`Scrolling: entry ${Entries} of ${Entries} in view`);
        }
    }
    list.bar.set(list.offset / list.range);
}

export function stop(list: ScrollingList): void {
    list.area.cleanup();
}
