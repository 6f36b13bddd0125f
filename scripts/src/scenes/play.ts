// The game scene. Started with { seed } it generates a new world from the seed with the terraform
// rules while a progress line is drawn, then builds the camp: the player's wisp (arrow keys or
// WASD), a conveyor line and a pipe line feeding an ore washer, a row of sprouts, a den whose
// prowlers patrol with a behaviour tree, under the scenery's sky, backdrop, lamps and embers.
// Started with { load = true } it resumes the game saved in saves/game.sav. Escape opens the menu:
// save, load, or quit to the start menu. With the settings entry QuitAfterFrames (an integer in any
// group of settings.json) it ends the game after that many frames of its own.
import * as games from "../play/game";
import * as menus from "../play/menu";
import * as players from "../play/player";
import * as terrains from "../play/terrain";
import { Game } from "../play/game";
import { Menu } from "../play/menu";
import { loadGame, SaveFile, Start, StartMenuScene } from "../play/session";

const ProgressLayer = 20;

export class PlayScene {
  game?: Game;
  menu?: Menu;
  layer?: any;
  ambience?: any;
  failed = false; // the generation failed or the save could not be loaded
  switchTo?: (this: void) => void;
  framesPlayed = 0; // frames since the scene started
  quitAfter?: number;

  static create(this: void): PlayScene {
    return new PlayScene();
  }

  activate(start?: Start): void {
    if (settings.hasEntry("QuitAfterFrames")) this.quitAfter = settings.getInt("QuitAfterFrames");
    if (start?.load) {
      this.load();
    } else {
      const seed = start?.seed ?? 1234;
      log.info(locale.format("play.generating", seed));
      this.game = games.create(seed);
      this.layer = this.addProgressLayer();
    }
    // Switching scenes clears the UI, so the menu's buttons ask for it and the next update does it.
    const scene = this;
    this.menu = menus.create({
      save: () => scene.save(),
      load: () => (scene.switchTo = loadGame),
      quit: () => (scene.switchTo = () => SceneManager.load(StartMenuScene)),
    });
    this.ambience = audio.play("event:/AMB/AMB_WIND");
    this.ambience?.start();
  }

  deactivate(): void {
    this.ambience?.stop(0);
    this.ambience?.release();
    players.unbind();
    menus.destroy();
    if (this.layer) Renderer.removeLayer(RenderPassTypes.UI, ProgressLayer);
    this.layer = undefined;
    if (this.game) games.stop(this.game);
  }

  // "Generating the world: n %" over the screen until the world is there.
  addProgressLayer(): any {
    const text = Text.new();
    text.handle = resource.load(ResourceType.Font, "fonts/DejaVuSans.ttf");
    text.size = 24;
    text.color = Color.new(240, 230, 250, 255);
    const scene = this;
    return Renderer.addLayer(ProgressLayer, RenderPassTypes.UI, function (this: void, renderer: any, _layer: any, area: any) {
      const game = scene.game;
      if (!game || game.ready) return;
      text.value = locale.format("play.progress", Math.floor(terrains.progress(game.terrain) * 100));
      text.position = PixelVector.new(Math.floor(area.x + 24), Math.floor(area.y + 24));
      renderer.draw(text);
    });
  }

  // Waits for the level files, generates, then builds the camp.
  advance(): void {
    const game = this.game;
    if (!game || game.ready || this.failed) return;
    const terrain = game.terrain;
    if (!terrain.generator) {
      if (terrains.canGenerate()) terrains.generate(terrain);
      return;
    }
    const status = terrains.advance(terrain);
    if (status === "generating") return;
    if (status !== "done") {
      this.failed = true;
      log.fail(locale.format("play.generationFailed", status));
      return;
    }
    games.build(game);
    this.started();
    log.info(locale.format("play.built", terrain.seed, terrain.campAt.x, terrain.campAt.y));
  }

  // The game runs: the player moves and the camera follows.
  started(): void {
    players.bind(this.game!.player);
    players.aim(this.game!.player);
  }

  save(): boolean {
    if (!this.game?.ready) return false;
    const saved = file.save(SaveFile, games.save(this.game)) !== false;
    log.info(locale.get(saved ? "play.saved" : "play.saveFailed"));
    if (this.menu) menus.setOpen(this.menu, false);
    return saved;
  }

  // A save that cannot be loaded leaves the scene empty, with the reason logged.
  load(): boolean {
    if (!file.exists(SaveFile)) {
      log.fail(locale.format("play.loadFailed", "there is none"));
      this.failed = true;
      return false;
    }
    let game: Game | undefined;
    let fault: string | undefined;
    try {
      [game, fault] = games.load(file.load(SaveFile));
    } catch (e) {
      fault = `${e}`;
    }
    if (!game) {
      log.fail(locale.format("play.loadFailed", fault));
      this.failed = true;
      return false;
    }
    this.game = game;
    this.started();
    log.info(locale.format("play.loaded", game.terrain.seed));
    return true;
  }

  updateFixed(time: any): void {
    if (this.game) games.updateFixed(this.game, time);
  }

  update(time: any): void {
    this.framesPlayed += 1;
    if (this.switchTo) {
      this.switchTo();
      return;
    }
    this.advance();
    if (this.game) games.update(this.game, time);
  }

  // Runs after the frame's update, so the count covers the frame that ends the game.
  cleanup(): void {
    if (this.quitAfter === undefined || this.framesPlayed < this.quitAfter) return;
    log.info(locale.format("play.ended", this.framesPlayed));
    isRunning = false;
  }
}

export const scene = PlayScene;
