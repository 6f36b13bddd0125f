// A render layer of the sample: the four cells of textures/sample/gloam.png as sprites turning
// around the middle of the window, with the outline shapes around them and a debug outline queued
// every second that fades out; and a title in plain and outlined text on a layer of its own past
// the lighting's chain, so the scene's light never darkens what must be read.

const ImagePath = "textures/sample/gloam.png";
// The lighting's chain takes Main layers 500 to 507.
const TitleLayer = 510;

function makeText(value: string, font: any, size: number, color: any): any {
    const text = Text.new();
    text.value = value;
    text.handle = font;
    text.size = size;
    text.color = color;
    return text;
}

export function add(this: void, index: number): any {
    const cells: any[] = [];
    for (const i of $range(0, 3)) {
        cells.push(atlases.add(`gloam_cell_${i}`, ImagePath, PixelRect.new(i * 16, 0, 16, 16)));
    }
    const font = resource.load(ResourceType.Font, "fonts/DejaVuSans.ttf");
    const title = makeText("Gloamwick", font, 32, Color.new(240, 230, 250, 255));
    const subtitle = makeText("a torvo sample", font, 24, Color.new(240, 200, 90, 255));
    subtitle.outlineThickness = 2;
    subtitle.outlineColor = Color.new(40, 30, 60, 255);

    let frames = 0;
    const draw: DrawLayer = (renderer, layer, area) => {
        frames += 1;
        const cx = area.x + area.width / 2;
        const cy = area.y + area.height / 2;

        const frame = RectangleShape.new();
        frame.area = Rect.new(cx - 120, cy - 120, 240, 240);
        frame.color = Color.new(120, 110, 160, 255);
        renderer.draw(frame);

        const ring = CircleShape.new();
        ring.center = Vector.new(cx, cy);
        ring.radius = 90;
        ring.color = Color.new(240, 200, 90, 255);
        renderer.draw(ring);

        const star = ConvexShape.new();
        star.vertices = [Vector.new(cx, cy - 40), Vector.new(cx + 38, cy + 28), Vector.new(cx - 38, cy + 28)];
        star.color = Color.new(90, 200, 140, 255);
        renderer.draw(star);

        // Cell n (from 1) starts a quarter turn after cell n - 1 and draws at depth n.
        let n = 0;
        for (const cell of cells) {
            n += 1;
            const turn = frames * 0.02 + (n * Math.PI) / 2;
            const sprite = Sprite.new();
            sprite.atlas = cell;
            sprite.centerOrigin();
            sprite.scale = Vector.new(3, 3);
            sprite.angle = frames % 360;
            sprite.position = Vector.new(cx + Math.cos(turn) * 90, cy + Math.sin(turn) * 90);
            renderer.draw(sprite, n);
        }

        // The gems come from textures/sample/gems.png through its sprite sheet (gems.json).
        for (const i of $range(0, 3)) {
            const gem = Sprite.new();
            gem.atlas = atlases.get(`gem_${i}`);
            gem.centerOrigin();
            gem.scale = Vector.new(2, 2);
            gem.position = Vector.new(cx - 45 + i * 30, cy + 100);
            renderer.draw(gem, 5);
        }

        // The wisp's frames come from textures/sample/wisp.aseprite, composited into an atlas.
        const wisp = Sprite.new();
        wisp.atlas = atlases.get(`wisp-${(Math.floor(frames / 8) % 4) + 1}`);
        wisp.centerOrigin();
        wisp.scale = Vector.new(3, 3);
        wisp.position = Vector.new(cx, cy - 10);
        renderer.draw(wisp, 6);

        const line = LineShape.new();
        line.start = Vector.new(cx - 120, cy + 130);
        line.end = Vector.new(cx + 120, cy + 130);
        line.color = Color.new(200, 200, 220, 255);
        renderer.draw(line);

        if (frames % 60 === 1) {
            const pulse = RectangleShape.new();
            pulse.area = Rect.new(cx - 140, cy - 140, 280, 280);
            pulse.color = Color.new(255, 90, 90, 255);
            DebugRenderer.addRectangle(pulse, 1000, true);
        }
    };
    const titles: DrawLayer = (renderer, _layer, area) => {
        const cx = area.x + area.width / 2;
        const cy = area.y + area.height / 2;
        title.position = PixelVector.new(Math.floor(cx - title.getWidth() / 2), Math.floor(cy - 180));
        renderer.draw(title);
        subtitle.position = PixelVector.new(Math.floor(cx - subtitle.getWidth() / 2), Math.floor(cy + 140));
        renderer.draw(subtitle);
    };
    Renderer.addLayer(TitleLayer, RenderPassTypes.Main, titles);
    return Renderer.addLayer(index, RenderPassTypes.Main, draw);
}

// Both layers go when the scene ends, so they do not draw over the next one.
export function remove(this: void, index: number): void {
    Renderer.removeLayer(RenderPassTypes.Main, index);
    Renderer.removeLayer(RenderPassTypes.Main, TitleLayer);
}
