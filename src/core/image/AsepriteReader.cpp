/*
 * Reads a sprite file in one pass and then derives what the atlas needs. readContent hands the
 * bytes to a Reader, which walks the frames and their chunks; a Cursor bounded by the enclosing
 * frame or chunk supplies the values, and a method per chunk kind adds them to content_. Chunk
 * order matters: a cel needs its layer read before it, and user data goes to whatever target_ the
 * previous chunks left. Once the last frame is read, postProcess works out groups, variants and
 * image counts. A Damaged thrown on the way ends in readContent, which drops the partial result.
 */
#include "base/stream/DataStream.h"
#include "base/log/Log.h"
#include "core/image/Aseprite.h"

#include <stb_image.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace torvo::aseprite {
namespace {

constexpr uint16_t FileMagic = 0xA5E0;
constexpr uint16_t FrameMagic = 0xF1FA;
// The fields read from the header end at byte 29, but the first frame starts at 128 whatever lies
// between.
constexpr size_t HeaderSize = 128;
// A frame's stated size includes these 16 bytes, and a chunk's includes its own 6 (size and type).
// Smaller stated sizes are therefore faults.
constexpr size_t FrameHeaderSize = 16;
constexpr size_t ChunkHeaderSize = 6;

// A type not listed here reaches the default case of readChunk and is stepped over by its size.
enum ChunkType : uint16_t {
  OldPaletteChunk = 0x0004,      // 8-bit colours, no alpha
  OldPalette64Chunk = 0x0011,    // the same with 6-bit colours (0 to 63)
  LayerChunk = 0x2004,
  CelChunk = 0x2005,
  TagsChunk = 0x2018,
  PaletteChunk = 0x2019,
  UserDataChunk = 0x2020,
  SliceChunk = 0x2022,
  TilesetChunk = 0x2023,
};

// The bounds a hostile file could otherwise push to huge allocations. Real sprites stay far
// below them; zlib cannot expand data more than about 1032 times.
constexpr uint32_t MaxPaletteEntries = 1 << 16;
// Lets a compressed cel's stated size be judged against its packed bytes before memory is taken
// for it.
constexpr uint64_t MaxInflateRatio = 1032;
constexpr uint32_t MaxImages = 0xFFFF;  // every image becomes an atlas region

// A fault in the file: the whole file is refused with one log line.
struct Damaged : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Little-endian reads over [position, end); reading past `end` is a fault of the file.
class Cursor {
public:
  // Expects position <= end <= bytes.size() and does not check it; the remaining count is an
  // unsigned subtraction and would wrap otherwise.
  Cursor(std::span<const uint8_t> bytes, size_t position, size_t end) : bytes_(bytes), position_(position), end_(end) {}

  size_t position() const { return position_; }
  size_t remaining() const { return end_ - position_; }

  template <class T>
  T read(const char* what) {
    need(sizeof(T), what);
    T value;
    // Fields lie at any offset, so the value is copied instead of read through a cast pointer. The
    // bytes are taken in the host's order, which therefore has to be little-endian.
    std::memcpy(&value, bytes_.data() + position_, sizeof(T));
    position_ += sizeof(T);
    return value;
  }
  // The result is a view into the file's bytes, not a copy, and lasts as long as the caller's
  // buffer.
  std::span<const uint8_t> bytes(size_t count, const char* what) {
    need(count, what);
    auto result = bytes_.subspan(position_, count);
    position_ += count;
    return result;
  }
  void skip(size_t count, const char* what) { bytes(count, what); }
  // A string is a 16-bit length followed by that many bytes, without a terminator.
  std::string string(const char* what) {
    const auto length = read<uint16_t>(what);
    auto text = bytes(length, what);
    return {reinterpret_cast<const char*>(text.data()), text.size()};
  }

private:
  void need(size_t count, const char* what) const {
    // Compares with what is left instead of adding count to the position, since that sum could
    // wrap for a huge count.
    if (count > end_ - position_) throw Damaged(std::string(what) + " reaches past its data");
  }

  std::span<const uint8_t> bytes_;
  size_t position_;
  size_t end_;
};

std::string describe(const char* what, size_t index) { return std::string(what) + " " + std::to_string(index); }

// Splits the text at blanks and keeps the words whose part after the first '=' starts with a
// number: "hp=3 name=x" stores hp as 3 and passes over name. A repeated key takes the later
// number, and values from an earlier text on the same target stay.
void readUserDataText(AsepriteUserData& target, std::string text) {
  target.text = std::move(text);
  // The views must be cut from the stored string, because the parameter has been moved from.
  std::string_view rest = target.text;
  while (true) {
    const size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    if (const size_t equals = word.find('='); equals != std::string_view::npos) {
      if (auto number = toInteger(word.substr(equals + 1))) target.values[HashString(word.substr(0, equals))] = *number;
    }
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
}

// Serves one file: read() moves the content out at its end, so it is called once, and the bytes
// must outlive the Reader.
class Reader {
public:
  Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // Tilemap layers or cels were met: their art is not drawn.
  bool hasTilemaps() const { return tilemaps_; }

  AsepriteContent read() {
    if (bytes_.size() < 6) return {};
    // Starts behind the file's own four-byte size field; the bounds come from the real number of
    // bytes.
    Cursor header(bytes_, 4, bytes_.size());
    // The magic is tested before the full header length, so a short file of another kind stays
    // silent while a cut-off sprite is reported as damaged.
    if (header.read<uint16_t>("header") != FileMagic) return {};
    if (bytes_.size() < HeaderSize) throw Damaged("the header is cut short");
    content_.frameCount = header.read<uint16_t>("header");
    content_.width = header.read<uint16_t>("header");
    content_.height = header.read<uint16_t>("header");
    const auto depth = header.read<uint16_t>("header");
    if (depth != 8 && depth != 16 && depth != 32) throw Damaged("colour depth " + std::to_string(depth) + " is not supported");
    content_.bytesPerPixel = depth / 8;
    header.skip(14, "header");  // flags, speed and two reserved fields
    content_.transparentIndex = header.read<uint8_t>("header");
    // Frames whose header is not recognised keep this duration of 0.
    content_.frameDurations.assign(content_.frameCount, 0);

    size_t frameStart = HeaderSize;
    // Frames have no index in the file: the start of one is known from the size of the one before.
    for (uint16_t frame = 0; frame < content_.frameCount; ++frame) frameStart = readFrame(frame, frameStart);
    postProcess();
    return std::move(content_);
  }

private:
  // Returns the offset of the next frame. The size is read with a cursor that reaches to the end
  // of the file, and the rest with one that ends where the frame does.
  size_t readFrame(uint16_t frame, size_t frameStart) {
    Cursor head(bytes_, frameStart, bytes_.size());
    const auto frameSize = head.read<uint32_t>(describe("frame", frame).c_str());
    // The four bytes just read prove frameStart lies within the file, so the subtraction cannot
    // wrap. The lower bound also keeps frameEnd behind the frame header.
    if (frameSize < FrameHeaderSize || frameSize > bytes_.size() - frameStart)
      throw Damaged(describe("frame", frame) + " states a size beyond the file");
    const size_t frameEnd = frameStart + frameSize;
    Cursor cursor(bytes_, frameStart + 4, frameEnd);
    const auto magic = cursor.read<uint16_t>("frame header");
    const auto oldChunks = cursor.read<uint16_t>("frame header");
    const auto duration = cursor.read<uint16_t>("frame header");
    cursor.skip(2, "frame header");
    const auto newChunks = cursor.read<uint32_t>("frame header");
    if (magic != FrameMagic) return frameEnd;  // its chunks are not read; its cels stay absent

    content_.frameDurations[frame] = duration;
    // The 32-bit count is 0 in files that use just the older 16-bit one.
    const uint32_t chunks = newChunks != 0 ? newChunks : oldChunks;
    framePalette_ = false;
    // Palette bookkeeping is per frame; stored cursors of an earlier frame would otherwise be
    // applied again.
    oldPalettes_.clear();
    size_t chunkStart = cursor.position();
    for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
      Cursor chunkHead(bytes_, chunkStart, frameEnd);
      const auto chunkSize = chunkHead.read<uint32_t>("chunk header");
      const auto type = chunkHead.read<uint16_t>("chunk header");
      // The minimum of 6 also makes the loop move forward, as a chunk of size 0 would be read
      // again and again.
      if (chunkSize < ChunkHeaderSize || chunkSize > frameEnd - chunkStart)
        throw Damaged(describe("a chunk of frame", frame) + " states a size beyond its frame");
      const size_t chunkEnd = chunkStart + chunkSize;
      Cursor data(bytes_, chunkHead.position(), chunkEnd);
      readChunk(type, data, frame);
      // The next chunk is found from the stated size, not from where the handler stopped, so
      // handlers may leave trailing fields unread.
      chunkStart = chunkEnd;
    }
    // Editors write the old palette chunks beside the new one for older readers, or alone when the
    // palette fits them; the new chunk, when the frame has one, is the palette.
    if (!framePalette_) {
      // The chunks are applied in file order on top of the palette so far, so a later one
      // overwrites the entries it shares with an earlier one.
      for (auto& [data, sixBits] : oldPalettes_) readOldPalette(data, sixBits);
    }
    return frameEnd;
  }

  // The cases that read an object set target_ afterwards, which is how a following user-data chunk
  // finds its owner.
  void readChunk(uint16_t type, Cursor& data, uint16_t frame) {
    switch (type) {
      case LayerChunk:
        readLayer(data);
        target_ = UserDataTarget::Layer;
        break;
      case CelChunk:
        readCel(data, frame);
        target_ = UserDataTarget::Cel;
        break;
      case TagsChunk:
        readTags(data);
        target_ = UserDataTarget::Tags;
        break;
      case PaletteChunk:
        readPalette(data);
        framePalette_ = true;
        target_ = UserDataTarget::Sprite;
        break;
      case OldPaletteChunk:
      case OldPalette64Chunk:
        // The cursor is copied with its position and bounds and read after the last chunk, when it
        // is known whether the frame also has a new palette.
        oldPalettes_.emplace_back(data, type == OldPalette64Chunk);
        target_ = UserDataTarget::Sprite;
        break;
      case UserDataChunk: readUserData(data); break;
      case SliceChunk:
        readSlice(data);
        target_ = UserDataTarget::Nothing;  // slices keep no user data
        break;
      case TilesetChunk: target_ = UserDataTarget::Nothing; break;  // nor do tilesets and their tiles
      default: break;  // cel extras, colour profiles and the like leave the target as it is
    }
  }

  void readLayer(Cursor& data) {
    AsepriteLayer& layer = content_.layers.emplace_back();
    const uint32_t index = static_cast<uint32_t>(content_.layers.size() - 1);
    layer.flags = data.read<uint16_t>("layer");
    layer.layerType = data.read<uint16_t>("layer");
    layer.childLevel = data.read<uint16_t>("layer");
    layer.defaultWidth = data.read<uint16_t>("layer");
    layer.defaultHeight = data.read<uint16_t>("layer");
    layer.blendMode = data.read<uint16_t>("layer");
    layer.opacity = data.read<uint8_t>("layer");
    for (uint8_t& byte : layer.reserved) byte = data.read<uint8_t>("layer");
    layer.name = data.string("layer name");

    // "2!arm": group 2, named arm.
    if (const size_t bang = layer.name.find('!'); bang != std::string::npos) {
      // A name such as "hey!you" has no number before the mark, so it stays whole and the layer
      // stays in group 0.
      if (auto number = toInteger(std::string_view(layer.name).substr(0, bang))) {
        layer.group = static_cast<uint8_t>(*number);
        layer.name.erase(0, bang + 1);
      }
    }
    // Tested after the group prefix is gone; the suffix itself stays in the name. The mark shares
    // the flags word with the bits from the file.
    if (layer.name.size() >= 6 && layer.name.ends_with("_illum")) {
      layer.flags |= AsepriteLayer::Illumination;
      content_.illuminationLayers.push_back(index);
    }
    // Covers both the slot "hat?" and the variant "hat?red"; postProcess tells them apart once the
    // layer names are known.
    if (layer.name.find('?') != std::string::npos) layer.flags |= AsepriteLayer::Variant;
    // New cels are Absent, so a frame without a cel chunk for this layer needs no further mark. It
    // also makes the frame index in readCel valid.
    layer.cels.resize(content_.frameCount);
    content_.groupNumbers.insert(layer.group);
    if (layer.layerType == AsepriteLayer::Tilemap) tilemaps_ = true;
  }

  void readCel(Cursor& data, uint16_t frame) {
    const auto layerIndex = data.read<uint16_t>("cel");
    // The layer must have been read already; a cel chunk ahead of the first layer is refused here
    // too.
    if (layerIndex >= content_.layers.size())
      throw Damaged(describe("a cel of frame", frame) + " names layer " + std::to_string(layerIndex) + " of " +
                    std::to_string(content_.layers.size()));
    AsepriteCel& cel = content_.layers[layerIndex].cels[frame];
    // A second cel for the same layer and frame replaces the first whole, user data included.
    cel = AsepriteCel{};
    cel.x = data.read<int16_t>("cel");
    cel.y = data.read<int16_t>("cel");
    cel.opacity = data.read<uint8_t>("cel");
    cel.type = data.read<uint16_t>("cel");
    data.skip(7, "cel");
    if (cel.type == AsepriteCel::Linked) {
      // A linked cel carries just a frame number, so its size stays 0 and its pixels empty. The
      // number is compared with the frame count, so it may name a later frame.
      cel.linkedFrame = data.read<uint16_t>("linked cel");
      if (cel.linkedFrame >= content_.frameCount)
        throw Damaged(describe("a cel of frame", frame) + " links to missing frame " + std::to_string(cel.linkedFrame));
    } else {
      cel.width = data.read<uint16_t>("cel size");
      cel.height = data.read<uint16_t>("cel size");
      // Computed in 64 bits: 65535 × 65535 × 4 is about 17 billion and would wrap in 32.
      const uint64_t size = uint64_t{cel.width} * cel.height * content_.bytesPerPixel;
      if (cel.type == AsepriteCel::Raw) {
        // The bounds check comes before the copy, so no more memory is taken than the file has
        // bytes.
        auto pixels = data.bytes(size, "raw cel pixels");
        cel.pixels.assign(pixels.begin(), pixels.end());
      } else if (cel.type == AsepriteCel::Compressed) {
        auto packed = data.bytes(data.remaining(), "compressed cel");
        // Checked before the buffer is allocated: 10 packed bytes allow at most 10 × 1032 + 64 =
        // 10384 bytes of pixels.
        if (size > packed.size() * MaxInflateRatio + 64)
          throw Damaged(describe("a compressed cel of frame", frame) + " is larger than its data can hold");
        // The decoder may give fewer bytes than the size states without failing; the rest then
        // stays 0.
        cel.pixels.assign(size, 0);
        if (size > 0 && stbi_zlib_decode_buffer(reinterpret_cast<char*>(cel.pixels.data()), static_cast<int>(size),
                                                reinterpret_cast<const char*>(packed.data()),
                                                static_cast<int>(packed.size())) < 0)
          throw Damaged(describe("a compressed cel of frame", frame) + " does not inflate");
      } else {
        // The kind must be tested before it is overwritten, because afterwards a tilemap cel
        // cannot be told from an absent one.
        if (cel.type == TilemapCel) tilemaps_ = true;
        cel.type = AsepriteCel::Absent;  // a tilemap cel (or an unknown kind): not drawn
      }
    }
    // Points into a layer's cels. It survives more layers being added, since moving a layer keeps
    // the storage of its cels vector, and that vector is not resized after readLayer.
    lastCel_ = &cel;
  }

  void readTags(Cursor& data) {
    // User data then starts at the first tag of this chunk: with two tags already read, the next
    // text goes to tag 2.
    tagCounter_ = content_.tags.size();
    const auto count = data.read<uint16_t>("tags");
    data.skip(8, "tags");
    for (uint16_t i = 0; i < count; ++i) {
      AsepriteTag& tag = content_.tags.emplace_back();
      tag.from = data.read<uint16_t>("tag");
      tag.to = data.read<uint16_t>("tag");
      tag.direction = data.read<uint8_t>("tag");
      for (uint8_t& byte : tag.raw) byte = data.read<uint8_t>("tag");
      for (uint8_t& byte : tag.color) byte = data.read<uint8_t>("tag");
      tag.extra = data.read<uint8_t>("tag");
      tag.name = data.string("tag name");
    }
  }

  void readPalette(Cursor& data) {
    data.skip(4, "palette");
    const auto first = data.read<uint32_t>("palette");
    const auto last = data.read<uint32_t>("palette");
    data.skip(8, "palette");
    // The upper bound is tested before last + 1 is formed, which would wrap to 0 for the largest
    // 32-bit value.
    if (first > last || last >= MaxPaletteEntries)
      throw Damaged("palette entries " + std::to_string(first) + " to " + std::to_string(last) + " are out of range");
    // The palette only grows, and entries outside first to last keep what an earlier chunk gave
    // them.
    if (content_.palette.size() < last + 1) content_.palette.resize(last + 1, 0);
    for (uint32_t i = first; i <= last; ++i) {
      const auto flags = data.read<uint16_t>("palette entry");
      auto rgba = data.bytes(4, "palette entry");
      // Red 255, green 128, blue 0 and alpha 255 become 0xFF0080FF.
      content_.palette[i] = uint32_t{rgba[0]} | uint32_t{rgba[1]} << 8 | uint32_t{rgba[2]} << 16 | uint32_t{rgba[3]} << 24;
      // The name is not kept, but it must be read to reach the next entry.
      if (flags == 1) data.string("palette entry name");
    }
  }

  // Packets of (entries to skip, entries to write; 0 writes 256), each entry red, green, blue.
  void readOldPalette(Cursor& data, bool sixBits) {
    const auto packets = data.read<uint16_t>("old palette");
    uint32_t index = 0;
    for (uint16_t packet = 0; packet < packets; ++packet) {
      // The index runs on from packet to packet: (2, 3) followed by (1, 1) writes entries 2 to 4
      // and then entry 6.
      index += data.read<uint8_t>("old palette packet");
      const uint32_t count = data.read<uint8_t>("old palette packet");
      const uint32_t end = index + (count == 0 ? 256 : count);
      if (end > MaxPaletteEntries) throw Damaged("old palette entries reach " + std::to_string(end - 1));
      if (content_.palette.size() < end) content_.palette.resize(end, 0);
      for (; index < end; ++index) {
        auto rgb = data.bytes(3, "old palette entry");
        // These chunks store no alpha, so their colours are made opaque.
        uint32_t colour = 0xFF000000;
        for (int channel = 0; channel < 3; ++channel) {
          const uint32_t value = sixBits ? scaleSixBits(rgb[channel]) : rgb[channel];
          colour |= value << (8 * channel);
        }
        content_.palette[index] = colour;
      }
    }
  }

  // 0..63 onto 0..255, 63 becoming 255.
  static uint32_t scaleSixBits(uint8_t value) {
    const uint32_t v = std::min<uint32_t>(value, 63);
    // The two top bits are repeated at the bottom so that the range is filled: 32 gives 128 + 2 =
    // 130, and 63 gives 252 + 3 = 255.
    return v << 2 | v >> 4;
  }

  void readUserData(Cursor& data) {
    AsepriteUserData* target = nullptr;
    switch (target_) {
      case UserDataTarget::Sprite:
        target = &content_.userData;
        // From here on the texts of layers are ignored, and a text read now replaces one taken
        // from a layer earlier.
        spriteUserData_ = true;
        break;
      case UserDataTarget::Layer:
        if (spriteUserData_) return;
        target = &content_.userData;
        break;
      // The target is Cel only after readCel has returned, so lastCel_ is set.
      case UserDataTarget::Cel: target = &lastCel_->userData; break;
      case UserDataTarget::Tags:
        if (tagCounter_ >= content_.tags.size())
          throw Damaged("user data for tag " + std::to_string(tagCounter_) + " of " + std::to_string(content_.tags.size()));
        // The counter moves on even when the chunk holds no text, so a tag without one does not
        // shift the texts of those after it.
        target = &content_.tags[tagCounter_++].userData;
        break;
      case UserDataTarget::Nothing: return;
    }
    // Bit 0 says that a text follows. What else the chunk may hold is left unread and stepped over
    // by its size.
    const auto flags = data.read<uint32_t>("user data");
    if (flags & 1) readUserDataText(*target, data.string("user data text"));
  }

  void readSlice(Cursor& data) {
    const auto keyCount = data.read<uint32_t>("slice");
    const auto flags = data.read<uint32_t>("slice");
    data.skip(4, "slice");
    AsepriteSlice slice;
    slice.name = data.string("slice name");
    slice.key = HashString(slice.name);
    slice.flags = flags;
    if (!slice.name.empty() && slice.name.front() == '_') slice.flags |= AsepriteSlice::Named;
    // A key is five 4-byte fields, plus four for the centre and two for the pivot: 44 bytes with
    // both.
    const size_t keySize = 20 + (flags & AsepriteSlice::HasCenter ? 16 : 0) + (flags & AsepriteSlice::HasPivot ? 8 : 0);
    // Tested before the resize, so a stated count cannot ask for more keys than the chunk has
    // bytes for.
    if (uint64_t{keyCount} * keySize > data.remaining())
      throw Damaged("slice " + slice.name + " states " + std::to_string(keyCount) + " keys beyond its data");
    slice.keys.resize(keyCount);
    for (AsepriteSliceKey& key : slice.keys) {
      key.frame = data.read<uint32_t>("slice key");
      key.x = static_cast<float>(data.read<int32_t>("slice key"));
      key.y = static_cast<float>(data.read<int32_t>("slice key"));
      key.width = static_cast<float>(data.read<uint32_t>("slice key"));
      key.height = static_cast<float>(data.read<uint32_t>("slice key"));
      if (flags & AsepriteSlice::HasCenter) {
        key.centerX = static_cast<float>(data.read<int32_t>("slice centre"));
        key.centerY = static_cast<float>(data.read<int32_t>("slice centre"));
        key.centerWidth = static_cast<float>(data.read<uint32_t>("slice centre"));
        key.centerHeight = static_cast<float>(data.read<uint32_t>("slice centre"));
      }
      if (flags & AsepriteSlice::HasPivot) {
        key.pivotX = static_cast<float>(data.read<int32_t>("slice pivot"));
        key.pivotY = static_cast<float>(data.read<int32_t>("slice pivot"));
      }
    }
    content_.slices.push_back(std::move(slice));
  }

  // Groups, variant slots and the number of images to place.
  void postProcess() {
    // Group numbers index the groups: they must run 0 .. n-1.
    const size_t groupCount = content_.groupNumbers.size();
    // The set holds distinct numbers, so a largest one of n - 1 proves there are no gaps: 0, 1, 2
    // pass, while 0 and 2 fail as 2 is not 1.
    if (groupCount > 0 && *content_.groupNumbers.rbegin() != groupCount - 1)
      throw Damaged("layer groups are not numbered 0 to " + std::to_string(groupCount - 1));
    auto& layers = content_.layers;
    content_.compositeLists.assign(layers.size(), {});
    content_.groups.assign(groupCount, {});

    for (uint32_t i = 0; i < layers.size(); ++i) {
      AsepriteLayer& layer = layers[i];
      AsepriteGroup& group = content_.groups[layer.group];
      // Group 0 keeps an empty name.
      if (layer.group != 0 && group.name.empty()) group.name = layer.name;

      if (layer.flags & AsepriteLayer::Variant) {
        const size_t mark = layer.name.find('?');
        // With text behind the mark the layer is a variant: "hat?red" looks for the slot "hat?"
        // and is renamed "red". A bare "hat?" is the slot and does not list itself.
        if (mark + 1 < layer.name.size()) {
          const std::string slot = layer.name.substr(0, mark + 1);
          layer.name.erase(0, mark + 1);
          // The whole list is searched, as the slot may lie above or below its variants; the first
          // layer of that name takes the variant. Without a match the variant enters no list.
          for (uint32_t j = 0; j < layers.size(); ++j) {
            if (layers[j].name == slot) {
              content_.compositeLists[j].push_back(i);
              break;
            }
          }
        }
      } else {
        // An ordinary layer has itself as its one choice and so does not change the number of
        // combinations.
        content_.compositeLists[i].push_back(i);
      }

      // The sets count a frame once, however many layers of the group have a cel in it. Linked
      // cels count as well.
      auto& frames = (layer.flags & AsepriteLayer::Illumination) ? group.illuminationFrames : group.frames;
      for (uint16_t f = 0; f < layer.cels.size(); ++f) {
        if (layer.cels[f].type != AsepriteCel::Absent) frames.insert(f);
      }
    }

    uint64_t combinations = 1;
    for (const auto& list : content_.compositeLists) {
      // Slots with 3 and 2 variants give 6 combinations. A slot without variants is left out, as
      // its 0 would wipe out the product.
      if (!list.empty()) combinations *= list.size();
      // Checked after each factor, so the product stays small enough not to overflow 64 bits.
      if (combinations > MaxImages) throw Damaged("too many variant combinations");
    }
    uint64_t perCombination = 0;
    // A group needs one image per ordinary frame and one per illumination frame: 4 of both, in 6
    // combinations, make 48 images.
    for (const AsepriteGroup& group : content_.groups) perCombination += group.frames.size() + group.illuminationFrames.size();
    if (perCombination * combinations > MaxImages) throw Damaged("too many images for one atlas");
    content_.combinationCount = static_cast<uint32_t>(combinations);
    content_.imageCount = static_cast<uint32_t>(perCombination * combinations);
  }

  // Where the next user-data chunk goes. It belongs to the object of the chunk before it; after a
  // tags chunk, the chunks in a row belong to its tags in order. The sprite's own user data
  // follows its palette (newer editors); older editors have none, so the engine takes a layer's
  // text (or one before any chunk) as the file's, unless the sprite has its own.
  enum class UserDataTarget { Sprite, Layer, Cel, Tags, Nothing };
  // The file's number for a tilemap cel is also the value of AsepriteCel::Absent, so the two
  // meanings are kept apart by name.
  static constexpr uint16_t TilemapCel = 3;

  std::span<const uint8_t> bytes_;
  AsepriteContent content_;
  UserDataTarget target_ = UserDataTarget::Layer;
  bool spriteUserData_ = false;
  AsepriteCel* lastCel_ = nullptr;
  size_t tagCounter_ = 0;  // the tag the next user data of a run after a tags chunk belongs to
  bool framePalette_ = false;  // the frame has a new palette chunk
  std::vector<std::pair<Cursor, bool>> oldPalettes_;  // the frame's old palette chunks (6-bit or not)
  bool tilemaps_ = false;
};

}  // namespace

// std::from_chars takes neither leading blanks nor a plus sign, so both are removed before it is
// called.
std::optional<int32_t> toInteger(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r'))) ++start;
  text.remove_prefix(start);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // A digit must follow the plus; otherwise "+-5" would be read as -5.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  // Parsed in 64 bits and then compared with the 32-bit limits: 3000000000 parses but gives none.
  // An empty text gives none through the error code, and "12px" gives 12.
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(value);
}

// Only Damaged is turned into an empty content here; another exception, such as a failed
// allocation, passes on to the caller.
AsepriteContent readContent(std::span<const uint8_t> bytes, std::string_view path) {
  try {
    Reader reader(bytes);
    AsepriteContent content = reader.read();
    if (reader.hasTilemaps()) LOG_WARN << "Aseprite file " << path << ": its tilemap layers are not drawn (tilemaps are not supported)";
    return content;
  } catch (const Damaged& damage) {
    LOG_WARN << "Damaged Aseprite file " << path << ": " << damage.what();
    return {};
  }
}

AsepriteContent readContent(ReadStream& stream, std::string_view path) {
  const size_t start = stream.position();
  // The span views the stream's own memory, while the content holds copies and does not depend on
  // the stream afterwards.
  AsepriteContent content = readContent(std::span(stream.data() + start, stream.size() - start), path);
  // Reached for a damaged file too, because the inner call reports damage by returning an empty
  // content.
  stream.seek(static_cast<uint32_t>(stream.size()));
  return content;
}

}  // namespace torvo::aseprite
