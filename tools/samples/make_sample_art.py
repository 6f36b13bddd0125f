#!/usr/bin/env python3
"""Writes the sample data's sprite files and sprite sheet (data/textures/sample/): a wisp and the
flame it carries as Aseprite files (frames, a "float" tag, a "flame" slice marking the joint, a
"light" slice where each gives light), four gems as a PNG with a JSON sheet, and the scenery:
a row of hills for the backdrop with its colour map by hour, and the sky's colour map (rows from
the zenith down to the horizon, columns the hours). Run it from the repository root; the output is committed."""
import json, math, struct, zlib

def word(v): return struct.pack('<H', v & 0xFFFF)
def dword(v): return struct.pack('<I', v & 0xFFFFFFFF)
def string(t): return word(len(t)) + t.encode()

def chunk(kind, data): return dword(len(data) + 6) + word(kind) + data

def layer(name):
    return chunk(0x2004, word(1) + word(0) * 4 + word(0) + bytes([255, 0, 0, 0]) + string(name))

def cel(index, w, h, pixels):
    data = word(index) + word(0) + word(0) + bytes([255]) + word(2) + bytes(7) + word(w) + word(h)
    return chunk(0x2005, data + zlib.compress(bytes(pixels)))

def tags(entries):
    data = word(len(entries)) + bytes(8)
    for start, end, name in entries:
        data += word(start) + word(end) + bytes([0]) + bytes(8) + bytes([255, 255, 255]) + bytes(1) + string(name)
    return chunk(0x2018, data)

def slice_(name, x, y, w, h, px, py):
    data = dword(1) + dword(2) + dword(0) + string(name)
    data += dword(0) + dword(x) + dword(y) + dword(w) + dword(h) + dword(px) + dword(py)
    return chunk(0x2022, data)

def sprite(path, w, h, frames, extra):
    body = b''
    for i, (duration, pixels) in enumerate(frames):
        chunks = (extra if i == 0 else []) + [cel(0, w, h, pixels)]
        payload = b''.join(chunks)
        body += dword(16 + len(payload)) + word(0xF1FA) + word(len(chunks)) + word(duration) + bytes(2) + dword(len(chunks)) + payload
    header = word(0xA5E0) + word(len(frames)) + word(w) + word(h) + word(32)
    header = header + bytes(128 - 4 - len(header))
    data = dword(128 + len(body)) + header + body
    open(path, 'wb').write(data)

def glow(w, h, cx, cy, radius, colour):
    out = []
    for y in range(h):
        for x in range(w):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / radius
            a = max(0.0, 1.0 - d)
            out += [colour[0], colour[1], colour[2], int(255 * min(1.0, a * 1.6))]
    return out

wisp_frames = [(120, glow(16, 16, 8, 9 + math.sin(i * math.pi / 2), 6.5, (150, 200, 255))) for i in range(4)]
sprite('data/textures/sample/wisp.aseprite', 16, 16, wisp_frames,
       [layer('body'), tags([(0, 3, 'float')]), slice_('flame', 6, 0, 4, 4, 8, 2), slice_('light', 8, 8, 1, 1, 8, 8)])
flame_frames = [(120, glow(8, 8, 4, 4.5 - 0.5 * (i % 2), 3.5 + 0.4 * (i % 3), (255, 170, 60))) for i in range(4)]
sprite('data/textures/sample/flame.aseprite', 8, 8, flame_frames,
       [layer('fire'), tags([(0, 3, 'float')]), slice_('flame', 2, 6, 4, 2, 4, 7), slice_('light', 4, 4, 1, 1, 4, 4)])

def png(path, w, h, pixels):
    raw = b''.join(b'\x00' + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def block(kind, data): return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + block(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
                           block(b'IDAT', zlib.compress(raw)) + block(b'IEND', b''))

gems = [(230, 70, 90), (90, 200, 120), (90, 140, 240), (240, 210, 80)]
sheet = [0] * (48 * 12 * 4)
frames = []
for i, colour in enumerate(gems):
    for y in range(12):
        for x in range(12):
            inside = abs(x - 5.5) + abs(y - 5.5) <= 6
            if inside:
                shade = 1.0 - 0.04 * (x + y)
                p = ((y * 48) + i * 12 + x) * 4
                sheet[p:p + 4] = [int(c * max(0.4, shade)) for c in colour] + [255]
    frames.append({"filename": "gem_%d.png" % i, "frame": {"x": i * 12, "y": 0, "w": 12, "h": 12}})
png('data/textures/sample/gems.png', 48, 12, sheet)
json.dump({"frames": frames, "meta": {"image": "gems.png", "size": {"w": 48, "h": 12}}},
          open('data/textures/sample/gems.json', 'w'), indent=1)

# Conveyor and pipe art: 32 conveyor frames and 11 pipe frames of 16 x 16 in one row each, and an
# ore icon.
def frames(path, count, body, edge):
    w = 16 * count
    pixels = [0] * (w * 16 * 4)
    for j in range(count):
        for y in range(16):
            for x in range(16):
                border = x in (0, 15) or y in (0, 15)
                stripe = (x + y + j) % 6 < 2
                colour = edge if border else tuple(min(255, c + 24) for c in body) if stripe else body
                p = (y * w + j * 16 + x) * 4
                pixels[p:p + 4] = list(colour) + [255]
    png(path, w, 16, pixels)

frames('data/textures/sample/conveyor.png', 32, (96, 92, 104), (52, 48, 60))
frames('data/textures/sample/pipe.png', 11, (70, 120, 170), (40, 70, 110))
ore = [0] * (16 * 16 * 4)
for y in range(16):
    for x in range(16):
        if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 42:
            ore[(y * 16 + x) * 4:(y * 16 + x) * 4 + 4] = [200, 140, 60, 255]
png('data/textures/sample/ore.png', 16, 16, ore)

# Tile art: one 16 x 16 frame each, stone with mortar lines and moss with a lighter top.
def tile(colour, pattern):
    out = []
    for y in range(16):
        for x in range(16):
            shade = pattern(x, y)
            out += [int(c * shade) for c in colour] + [255]
    return out
png('data/textures/sample/tile_stone.png', 16, 16,
    tile((150, 140, 160), lambda x, y: 0.55 if y in (7, 15) or (x == 7 and y < 7) or (x == 15 and y > 7) else 1.0))
png('data/textures/sample/tile_moss.png', 16, 16,
    tile((90, 170, 90), lambda x, y: 1.0 if y < 4 else 0.7 - 0.02 * ((x * 7 + y * 3) % 5)))

def daylight(hour):
    """0 at midnight, 1 at noon."""
    return 0.5 - 0.5 * math.cos(hour / 24.0 * 2 * math.pi)

hills = []
for y in range(64):
    for x in range(256):
        ridge = 30 + 10 * math.sin(x / 256 * 2 * math.pi * 2) + 6 * math.sin(x / 256 * 2 * math.pi * 5)
        inside = y >= ridge
        shade = 1.0 - 0.3 * (y - ridge) / 64 if inside else 0
        hills += [int(70 * shade), int(90 * shade), int(110 * shade), 255 if inside else 0]
png('data/textures/sample/backdrop_hills.png', 256, 64, hills)

tint = []
for hour in range(24):
    d = daylight(hour)
    tint += [int(90 + 165 * d), int(100 + 155 * d), int(150 + 105 * d), 255]
png('data/textures/sample/backdrop_tint.png', 24, 1, tint)

zenith_day, horizon_day = (70, 130, 220), (190, 215, 240)
zenith_night, horizon_night = (8, 10, 30), (30, 30, 70)
sky = []
for row in range(4):
    t = row / 3
    for hour in range(24):
        d = daylight(hour)
        day = [z + (h - z) * t for z, h in zip(zenith_day, horizon_day)]
        night = [z + (h - z) * t for z, h in zip(zenith_night, horizon_night)]
        sky += [int(n + (a - n) * d) for n, a in zip(night, day)] + [255]
png('data/textures/sample/sky_colors.png', 24, 4, sky)

# Machine overlays: four state dots (idle, low power, inactive, no power or out of network), the
# blinking no-power sign, and a small press that shows them.
def sheet_png(name, cells):
    """cells: list of (frame name, w, h, pixel function (x, y) -> rgba or None), laid out in a row."""
    width = sum(w for _, w, _, _ in cells)
    height = max(h for _, _, h, _ in cells)
    pixels = [0] * (width * height * 4)
    frames, left = [], 0
    for frame, w, h, paint in cells:
        for y in range(h):
            for x in range(w):
                colour = paint(x, y)
                if colour:
                    p = (y * width + left + x) * 4
                    pixels[p:p + 4] = colour
        frames.append({"filename": frame + ".png", "frame": {"x": left, "y": 0, "w": w, "h": h}})
        left += w
    png('data/textures/sample/%s.png' % name, width, height, pixels)
    json.dump({"frames": frames, "meta": {"image": name + ".png", "size": {"w": width, "h": height}}},
              open('data/textures/sample/%s.json' % name, 'w'), indent=1)

def dot(colour):
    return lambda x, y: list(colour) + [255] if (x - 2.5) ** 2 + (y - 2.5) ** 2 <= 7 else None

def no_power(x, y):
    bolt = abs((x - 6) - (5.5 - y) * 0.5) <= 1.2 and 1 <= y <= 10
    frame = x in (0, 11) or y in (0, 11)
    if bolt: return [250, 220, 60, 255]
    if frame: return [200, 40, 40, 255]
    return [40, 20, 20, 200]

def press(x, y):
    if y < 3: return [120, 120, 130, 255]
    if 5 <= x <= 10 and 5 <= y <= 10: return [70, 70, 80, 255]
    return [150, 150, 160, 255]

sheet_png('overlay', [('indicator-1', 6, 6, dot((90, 210, 110))), ('indicator-2', 6, 6, dot((240, 200, 70))),
                      ('indicator-3', 6, 6, dot((140, 140, 150))), ('indicator-4', 6, 6, dot((230, 60, 60))),
                      ('gloamwick_window_no_power', 12, 12, no_power), ('press', 16, 16, press)])

# A sprout growing through three stages: a seed, a shoot with leaves, a flower.
def seedling(x, y):
    return [120, 90, 50, 255] if 6 <= x <= 9 and 13 <= y <= 15 else None

def shoot(x, y):
    if x in (7, 8) and 8 <= y <= 15: return [70, 150, 60, 255]
    if 8 <= y <= 10 and (3 <= x <= 6 or 9 <= x <= 12): return [90, 190, 80, 255]
    return None

def bloom(x, y):
    if (x - 7.5) ** 2 + (y - 4.5) ** 2 <= 9: return [230, 120, 170, 255] if (x + y) % 3 else [250, 220, 90, 255]
    return shoot(x, y)

sheet_png('sprout', [('sprout_seed', 16, 16, seedling), ('sprout_shoot', 16, 16, shoot), ('sprout_bloom', 16, 16, bloom)])
