// The player: a wisp moved by the arrow keys or WASD through input actions, with the camera on it.
const InputId = 4;
const Speed = 3; // pixels per fixed step while a key is held

// Each direction and the keys that move that way.
const Directions: [number, number, string[]][] = [
  [-1, 0, ["KEY_LEFT", "KEY_A"]],
  [1, 0, ["KEY_RIGHT", "KEY_D"]],
  [0, -1, ["KEY_UP", "KEY_W"]],
  [0, 1, ["KEY_DOWN", "KEY_S"]],
];

export interface Player {
  id: number;
  bounds: any; // the world in pixels: the camera stays inside
  travelled: number; // pixels moved since the game started or was loaded
}

export function spawn(this: void, at: any): number {
  return EntityManager.create("wisp", at).id;
}

function position(this: void, player: Player): any {
  const entity = EntityManager.get(player.id);
  return entity ? entity.getTransform().position : undefined;
}

export function aim(this: void, player: Player): void {
  const at = position(player);
  if (!at) return;
  const size = Renderer.getSize();
  Renderer.setCamera(Rect.new(at.x - size.x / 2, at.y - size.y / 2, size.x, size.y), 1, player.bounds);
}

export function bind(this: void, player: Player): void {
  const input = InputManager.create(InputId);
  for (const [dx, dy, keys] of Directions) {
    const action = input.create();
    keys.forEach((key, i) => {
      action.inputs[i + 1] = KeyInput.new(Keyboard[key], KeyModifier.MOD_NONE);
    });
    action.whilePressed.listen(function (this: void) {
      const at = position(player);
      if (at) {
        at.x = at.x + dx * Speed;
        at.y = at.y + dy * Speed;
        player.travelled += Speed;
        aim(player);
      }
      return true;
    });
    action.onChange.listen(function (this: void, changed: any) {
      const at = position(player);
      if (at && !changed.isPressed) log.info(locale.format("play.moved", Math.floor(at.x), Math.floor(at.y)));
      return true;
    });
  }
}

export function unbind(this: void): void {
  InputManager.destroy(InputId);
}
