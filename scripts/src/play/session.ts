/** @noSelfInFile */
// The game session: starting a new world or loading the saved game. A stand-in until the game
// scene lands: it only logs what it was asked for, and there is never a saved game.

/** Switches to the game scene, which generates a new world from `seed`. */
export function newGame(seed: number): void {
    log.info(`Session: new world ${seed}`);
}

/** Switches to the game scene, which loads the saved game. */
export function loadGame(): void {
    log.info("Session: load");
}

/** Whether there is a saved game to load. */
export function hasSavedGame(): boolean {
    return false;
}
