#!/usr/bin/env python3
"""Writes the sample data's UI art (data/textures/ui/): the window frame atlas of dialogs and speech
boxes (gloamwick_window.png: the border's nine-slice on the left, a section background on the
right), the two opening frames of a speech box, and the fifteen cursors, each as a BMP for the
hardware cursor (cursors/<shape>.bmp) and as a PNG region for the software cursor
(cursors/cursor_<shape>.png). Run it from the repository root; the output is committed."""
import struct, zlib

GOLD = (200, 160, 80, 255)
DARK = (28, 32, 52, 255)
SECTION = (44, 52, 84, 255)
SECTION_EDGE = (70, 80, 120, 255)
CLEAR = (0, 0, 0, 0)
OUTLINE = (20, 16, 12, 255)

def png(path, w, h, pixel):
    raw = b''.join(b'\0' + b''.join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)

def bmp(path, w, h, pixel):
    # 32 bits with an alpha mask (BITMAPV4HEADER, BI_BITFIELDS), rows bottom first.
    rows = b''.join(b''.join(struct.pack('<BBBB', *(lambda p: (p[2], p[1], p[0], p[3]))(pixel(x, y))) for x in range(w))
                    for y in reversed(range(h)))
    header = struct.pack('<IiiHHIIiiII', 108, w, h, 1, 32, 3, len(rows), 2835, 2835, 0, 0)
    header += struct.pack('<IIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000) + b'BGRs' + bytes(36) + bytes(12)
    offset = 14 + len(header)
    open(path, 'wb').write(b'BM' + struct.pack('<IHHI', offset + len(rows), 0, 0, offset) + header + rows)

def window(x, y):
    if x < 24:  # the border: a 3-pixel gold rim around a dark fill, 8-pixel slices
        return GOLD if x < 3 or y < 3 or x > 20 or y > 20 else DARK
    x -= 24   # a section: lighter fill with a 1-pixel edge
    return SECTION_EDGE if x < 1 or y < 1 or x > 22 or y > 22 else SECTION

def opening(width):
    def pixel(x, y):
        inside = 16 - width <= x < 16 + width and 4 <= y < 12
        rim = inside and (x in (16 - width, 15 + width) or y in (4, 11))
        return GOLD if rim else DARK if inside else CLEAR
    return pixel

# Shapes of 16 x 16 cursors: an arrow, an I-beam, a cross-hair ring and a dot; each type its fill.
def arrow(fill):
    def pixel(x, y):
        if y >= 14 or x > y: return CLEAR
        return OUTLINE if x == 0 or x == y or y == 13 else fill
    return pixel

def beam(fill):
    def pixel(x, y):
        if x == 7 and 1 <= y <= 13: return fill
        if y in (1, 13) and 5 <= x <= 9: return fill
        return CLEAR
    return pixel

def ring(fill):
    def pixel(x, y):
        d = (x - 6) ** 2 + (y - 6) ** 2
        return fill if 16 <= d <= 30 or (x == 6 and y == 6) else CLEAR
    return pixel

CURSORS = [
    ('basic', arrow((255, 220, 60, 255))), ('item_grab', arrow((120, 220, 120, 255))),
    ('item_hold', arrow((80, 180, 80, 255))), ('text_input', beam((240, 240, 240, 255))),
    ('thing_point', arrow((255, 255, 255, 255))), ('attack', ring((230, 60, 50, 255))),
    ('target', ring((240, 140, 40, 255))), ('harvest', arrow((150, 200, 60, 255))),
    ('inspect', arrow((90, 170, 240, 255))), ('repair', arrow((200, 200, 210, 255))),
    ('research', arrow((180, 120, 240, 255))), ('container', arrow((190, 140, 80, 255))),
    ('peep', ring((120, 220, 230, 255))), ('aim', ring((250, 90, 90, 255))), ('hold', ring((240, 240, 120, 255))),
]

png('data/textures/ui/gloamwick_window.png', 48, 24, window)
png('data/textures/ui/gloamwick_window_dialogue_open1.png', 32, 16, opening(4))
png('data/textures/ui/gloamwick_window_dialogue_open2.png', 32, 16, opening(12))
for name, shape in CURSORS:
    bmp('data/textures/ui/cursors/%s.bmp' % name, 16, 16, shape)
    png('data/textures/ui/cursors/cursor_%s.png' % name, 16, 16, shape)
