// Arbitrary bytes against ReadStream: the data itself chooses the reads (one operation byte, then
// whatever that operation reads), so damaged lengths, counts, sections and handle tables meet every
// reader. Nothing may read outside the data, crash or trip a sanitizer.

#include "base/DataStream.h"
#include "base/HandleTables.h"
#include "base/Rect.h"
#include "base/ScriptData.h"
#include "base/Vector.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using namespace torvo;

// Small registries so that handle tables resolve some names and create entries for others.
template <class Id>
struct Names final : handles::NameRegistry<Id> {
  std::vector<std::pair<HashedString, Id>> entries;
  bool grows = false;

  size_t count() const override { return entries.size(); }
  void forEach(const std::function<void(const HashedString&, Id)>& visit) const override {
    for (const auto& [name, id] : entries) visit(name, id);
  }
  Id resolve(const HashedString& name) override {
    for (const auto& [known, id] : entries) {
      if (known == name) return id;
    }
    if (!grows || entries.size() > 1000) return static_cast<Id>(~Id{0});
    entries.emplace_back(name, static_cast<Id>(entries.size()));
    return entries.back().second;
  }
};

void install() {
  static Names<uint32_t> prefabs;
  static Names<uint16_t> atlases;
  static Names<uint32_t> animations;
  static Names<uint16_t> associations;
  static Names<uint32_t> resources;
  prefabs.entries = {{HashString("a"), 2}, {HashString("b"), 3}};
  atlases.grows = true;
  animations.entries = {{HashString("walk"), 0}};
  handles::registries() = {nullptr, &prefabs, &atlases, &animations, &associations, &resources};
}

void readOperations(ReadStream& in) {
  for (int steps = 0; steps < 4096 && in.remaining() > 0; ++steps) {
    switch (in.read<uint8_t>() % 24) {
      case 0: in.read<bool>(); break;
      case 1: in.read<int16_t>(); break;
      case 2: in.read<uint32_t>(); break;
      case 3: in.read<double>(); break;
      case 4: in.read<Rect>(); break;
      case 5: in.read<TileVector>(); break;
      case 6: in.readColor(); break;
      case 7: in.string(); break;
      case 8: in.hashedString(); break;
      case 9: in.partition(); break;
      case 10: in.merge(); break;
      case 11: in.atPartitionEnd(); break;
      case 12: {
        const uint8_t* bytes = in.readBytes(in.read<uint16_t>());
        if (bytes != nullptr && bytes > in.data() + in.size()) __builtin_trap();
        break;
      }
      case 13: in.seek(in.read<uint16_t>()); break;
      case 14: in.readHandles(); break;
      case 15: in.readEntity(); break;
      case 16: in.readAtlas(); break;
      case 17: in.readAnimation(); break;
      case 18: in.readAssociation(); break;
      case 19: in.readResource(); break;
      case 20: in.readScriptData(); break;
      case 21: {
        std::string text = "kept";
        in.readString(text);
        break;
      }
      case 22:
        while (!in.atPartitionEnd() && in.openSections() > 0) in.read<uint8_t>();
        break;
      default: in.read<uint64_t>(); break;
    }
    if (in.position() > in.size()) __builtin_trap();
  }
  while (in.openSections() > 0) in.merge();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (install(), true);
  (void)installed;
  // An exact-size copy, so a read past the end is a heap overflow the sanitizer reports.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  ReadStream in(copy.get(), size);
  readOperations(in);
  return 0;
}
