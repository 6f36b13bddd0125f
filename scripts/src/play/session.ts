// How a game starts: the start menu calls these. A new game generates its world from a seed; a
// loaded game resumes the one saved in SaveFile.
export const PlayScene = "scenes.play";
export const SaveFile = "saves/game.sav";
export const StartMenuScene = "scenes.splash";

// What the game scene is started with.
export interface Start {
  seed?: number;
  load?: boolean;
}

export function newGame(this: void, seed: number): void {
  const start: Start = { seed };
  SceneManager.load(PlayScene, start);
}

export function loadGame(this: void): void {
  const start: Start = { load: true };
  SceneManager.load(PlayScene, start);
}

export function hasSavedGame(this: void): boolean {
  return file.exists(SaveFile) === true;
}
