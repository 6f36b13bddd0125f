/** @noSelfInFile */
// The samples' round trip through a save: the whole entity store is written to a file and loaded
// back, so every entity is made anew from what was saved and what the samples show afterwards went
// through the file.

export function saveAndReload(path: string): void {
    const out = WriteStream.new();
    out.writeHandles();
    EntityManager.serialize(out);
    file.save(path, out);
    const back = file.load(path);
    back.readHandles();
    EntityManager.deserialize(back);
}
