#pragma once

// Writes small sprite files in the Aseprite file format for tests: a header, frames, and the
// chunks a test asks for, in the order it asks for them. Nothing is checked, so a test can write
// damaged files as easily as sound ones.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace torvo::test {

class AsepriteWriter {
public:
  using Bytes = std::vector<uint8_t>;

  AsepriteWriter(uint16_t width, uint16_t height, uint16_t depth = 32) : width_(width), height_(height), depth_(depth) {}

  // Starts a frame; chunks go to the newest frame.
  AsepriteWriter& frame(uint16_t durationMs = 100) {
    frames_.push_back({durationMs, {}});
    return *this;
  }

  // Layer types: 0 image, 1 group, 2 tilemap; a layer belongs to the group before it one child level up.
  AsepriteWriter& layer(const std::string& name, uint16_t flags = 1, uint16_t blendMode = 0, uint8_t opacity = 255,
                        uint16_t type = 0, uint16_t childLevel = 0) {
    Bytes data;
    put16(data, flags), put16(data, type), put16(data, childLevel), put16(data, 0), put16(data, 0), put16(data, blendMode);
    data.push_back(opacity), data.insert(data.end(), 3, 0), putString(data, name);
    return chunk(0x2004, data);
  }

  // A cel of `pixels` (width × height × bytes per pixel), raw or zlib-compressed.
  AsepriteWriter& cel(uint16_t layer, int16_t x, int16_t y, uint16_t w, uint16_t h, const Bytes& pixels,
                      bool compressed = false, uint8_t opacity = 255) {
    Bytes data = celHead(layer, x, y, opacity, compressed ? 2 : 0);
    put16(data, w), put16(data, h);
    if (compressed) {
      int size = 0;
      Bytes copy = pixels;
      unsigned char* packed = stbi_zlib_compress(copy.data(), static_cast<int>(copy.size()), &size, 8);
      data.insert(data.end(), packed, packed + size);
      std::free(packed);
    } else {
      data.insert(data.end(), pixels.begin(), pixels.end());
    }
    return chunk(0x2005, data);
  }

  AsepriteWriter& linkedCel(uint16_t layer, uint16_t linkedFrame) {
    Bytes data = celHead(layer, 0, 0, 255, 1);
    put16(data, linkedFrame);
    return chunk(0x2005, data);
  }

  struct Tag {
    uint16_t from, to;
    uint8_t direction;
    std::string name;
  };
  AsepriteWriter& tags(const std::vector<Tag>& list) {
    Bytes data;
    put16(data, static_cast<uint16_t>(list.size())), data.insert(data.end(), 8, 0);
    for (const Tag& tag : list) {
      put16(data, tag.from), put16(data, tag.to), data.push_back(tag.direction);
      data.insert(data.end(), 8, 0), data.insert(data.end(), 3, 0x7F), data.push_back(0), putString(data, tag.name);
    }
    return chunk(0x2018, data);
  }

  AsepriteWriter& userData(const std::string& text) {
    Bytes data;
    put32(data, 1), putString(data, text);
    return chunk(0x2020, data);
  }

  AsepriteWriter& palette(uint32_t first, const std::vector<uint32_t>& colours) {
    Bytes data;
    put32(data, static_cast<uint32_t>(first + colours.size())), put32(data, first);
    put32(data, static_cast<uint32_t>(first + colours.size() - 1)), data.insert(data.end(), 8, 0);
    for (uint32_t colour : colours) put16(data, 0), put32(data, colour);
    return chunk(0x2019, data);
  }

  struct SliceKey {
    uint32_t frame;
    int32_t x, y;
    uint32_t w, h;
    int32_t cx = 0, cy = 0;
    uint32_t cw = 0, ch = 0;
    int32_t px = 0, py = 0;
  };
  AsepriteWriter& slice(const std::string& name, uint32_t flags, const std::vector<SliceKey>& keys) {
    Bytes data;
    put32(data, static_cast<uint32_t>(keys.size())), put32(data, flags), put32(data, 0), putString(data, name);
    for (const SliceKey& key : keys) {
      put32(data, key.frame), put32(data, static_cast<uint32_t>(key.x)), put32(data, static_cast<uint32_t>(key.y));
      put32(data, key.w), put32(data, key.h);
      if (flags & 1) {
        put32(data, static_cast<uint32_t>(key.cx)), put32(data, static_cast<uint32_t>(key.cy)), put32(data, key.cw);
        put32(data, key.ch);
      }
      if (flags & 2) put32(data, static_cast<uint32_t>(key.px)), put32(data, static_cast<uint32_t>(key.py));
    }
    return chunk(0x2022, data);
  }

  // Any chunk as it stands; `statedSize` overrides the size written in its header.
  AsepriteWriter& chunk(uint16_t type, const Bytes& data, uint32_t statedSize = 0) {
    Bytes& out = frames_.back().chunks;
    put32(out, statedSize != 0 ? statedSize : static_cast<uint32_t>(data.size() + 6)), put16(out, type);
    out.insert(out.end(), data.begin(), data.end());
    ++frames_.back().count;
    return *this;
  }

  // Old palette chunks (0x0004, or 0x0011 with 6-bit values): packets of entries to skip and
  // colours {r, g, b} to write; a packet of 256 colours is written with the count 0.
  struct OldPacket {
    uint8_t skip;
    std::vector<std::array<uint8_t, 3>> colours;
  };
  AsepriteWriter& oldPalette(const std::vector<OldPacket>& packets, uint16_t type = 0x0004) {
    Bytes data;
    put16(data, static_cast<uint16_t>(packets.size()));
    for (const OldPacket& packet : packets) {
      data.push_back(packet.skip), data.push_back(static_cast<uint8_t>(packet.colours.size()));
      for (const auto& colour : packet.colours) data.insert(data.end(), colour.begin(), colour.end());
    }
    return chunk(type, data);
  }

  // The palette entry an indexed sprite leaves transparent (the header's byte 28).
  AsepriteWriter& transparentIndex(uint8_t index) {
    transparentIndex_ = index;
    return *this;
  }

  // Writes the chunk count only in the old 16-bit field of every frame.
  AsepriteWriter& oldChunkCounts() {
    oldCounts_ = true;
    return *this;
  }

  Bytes bytes() const {
    Bytes out;
    put32(out, 0), put16(out, 0xA5E0), put16(out, static_cast<uint16_t>(frames_.size()));
    put16(out, width_), put16(out, height_), put16(out, depth_);
    out.resize(128, 0);
    out[28] = transparentIndex_;
    for (const Frame& frame : frames_) {
      put32(out, static_cast<uint32_t>(16 + frame.chunks.size())), put16(out, 0xF1FA);
      put16(out, static_cast<uint16_t>(frame.count)), put16(out, frame.duration), put16(out, 0);
      put32(out, oldCounts_ ? 0 : frame.count);
      out.insert(out.end(), frame.chunks.begin(), frame.chunks.end());
    }
    const auto size = static_cast<uint32_t>(out.size());
    std::memcpy(out.data(), &size, 4);
    return out;
  }

  static void put16(Bytes& out, uint16_t value) { out.push_back(value & 0xFF), out.push_back(value >> 8); }
  static void put32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  static void putString(Bytes& out, const std::string& text) {
    put16(out, static_cast<uint16_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
  }

private:
  struct Frame {
    uint16_t duration;
    Bytes chunks;
    uint32_t count = 0;
  };

  static Bytes celHead(uint16_t layer, int16_t x, int16_t y, uint8_t opacity, uint16_t type) {
    Bytes data;
    put16(data, layer), put16(data, static_cast<uint16_t>(x)), put16(data, static_cast<uint16_t>(y));
    data.push_back(opacity), put16(data, type), data.insert(data.end(), 7, 0);
    return data;
  }

  uint16_t width_, height_, depth_;
  std::vector<Frame> frames_;
  bool oldCounts_ = false;
  uint8_t transparentIndex_ = 0;
};

}  // namespace torvo::test
