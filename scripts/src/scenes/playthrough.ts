// The scripted play-through, for CI. With the settings entry Phase "save" (the default) it starts
// a new game from a fixed seed, lets the world generate and the camp be built, runs the machines
// for a fixed number of frames while it drives the player with pushed key presses (they take the
// way of real ones, through SDL to the input actions), saves the game, writes a digest of each
// part next to the save and quits. With Phase "load" it loads the game, compares every part with
// its digest ("Playthrough: <part> held" or "... differs: ...") and exits with 0 only when every
// check held (else 1, also when the save cannot be loaded).
import * as checks from "../play/checks";
import { PlayScene } from "./play";

const Seed = 4242;
const CheckFile = "saves/playthrough.check";
const RunFrames = 90; // frames the camp runs before the save
// The den fills in game time, which quick frames stretch over more frames: the save waits for it,
// up to this many frames.
const MostFrames = 3600;

// Key presses: [frame, key, down].
const Presses: [number, string, boolean][] = [
  [10, "KEY_RIGHT", true],
  [30, "KEY_RIGHT", false],
  [40, "KEY_S", true],
  [60, "KEY_S", false],
];

// LuaJIT's FFI reaches SDL, which is part of the game executable.
interface Ffi {
  cdef(this: void, declarations: string): void;
  "new": (this: void, type: string) => any;
  C: { SDL_PushEvent(this: void, event: any): number };
}
const luaRequire: (this: void, name: string) => any = (globalThis as any).require;
const ffi: Ffi = luaRequire("ffi");
ffi.cdef(`
typedef struct {
  uint32_t type, timestamp, windowID;
  uint8_t state, repeated, padding2, padding3;
  int32_t scancode, sym;
  uint16_t mod;
  uint32_t unused;
} PlaythroughKeyEvent;
typedef union { PlaythroughKeyEvent key; uint8_t padding[56]; } PlaythroughEvent;
int SDL_PushEvent(PlaythroughEvent* event);
`);

function push(this: void, key: string, down: boolean): void {
  const event = ffi["new"]("PlaythroughEvent");
  event.key.type = down ? 0x300 : 0x301;
  event.key.state = down ? 1 : 0;
  event.key.sym = Keyboard[key];
  ffi.C.SDL_PushEvent(event);
}


class Playthrough extends PlayScene {
  phase = "save";
  frames = 0;
  // The exit code once the run is over; the game ends at the next frame's end (a scene cannot
  // end it while it activates: the loop has not started).
  result?: number;

  static create(this: void): Playthrough {
    return new Playthrough();
  }

  activate(): void {
    if (settings.hasEntry("Phase")) this.phase = settings.getString("Phase");
    log.info(`Playthrough: phase ${this.phase}`);
    if (this.phase === "load") {
      try {
        super.activate({ load: true });
      } finally {
        this.check();
      }
    } else {
      super.activate({ seed: Seed });
    }
  }

  // Compares the loaded game with the digests written at its save.
  check(): void {
    const saved = checks.load(CheckFile);
    if (!this.game?.ready || !saved) {
      log.fail(saved ? "Playthrough: the saved game did not load" : `Playthrough: ${CheckFile} cannot be read`);
      this.result = 1;
      return;
    }
    const loaded = new LuaTable<string, string>();
    for (const [what, value] of checks.take(this.game)) loaded.set(what, value);
    let held = 0;
    for (const [what, value] of saved) {
      const now = loaded.get(what);
      if (now === value) {
        held += 1;
        log.info(`Playthrough: ${what} held (${value})`);
      } else {
        log.fail(`Playthrough: ${what} differs: saved ${value}, loaded ${now}`);
      }
    }
    log.info(`Playthrough: ${held} of ${saved.length} checks held`);
    this.result = held === saved.length && held > 0 ? 0 : 1;
  }

  update(time: any): void {
    super.update(time);
    if (this.phase !== "save" || !this.game?.ready || this.result !== undefined) return;
    this.frames += 1;
    for (const [frame, key, down] of Presses) if (frame === this.frames) push(key, down);
    if (this.frames < RunFrames) return;
    const game = this.game;
    if (!game.patrol?.full && this.frames < MostFrames) return;
    const saved = this.save() && checks.save(CheckFile, checks.take(game));
    log.info(`Playthrough: ${saved ? "saved" : "could not save"} after ${this.frames} frames of play`);
    this.result = saved ? 0 : 1;
  }

  cleanup(): void {
    if (this.result === undefined) return;
    exitCode = this.result;
    isRunning = false;
  }
}

export const scene = Playthrough;
