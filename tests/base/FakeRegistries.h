#pragma once

#include "base/stream/HandleTables.h"

#include <functional>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace torvo::test {

// An entity store of generation bytes and a set of saved slots.
struct FakeEntities final : handles::EntitySlots {
  std::vector<uint8_t> generationBytes;
  std::set<uint32_t> saved;

  std::span<const uint8_t> generations() const override { return generationBytes; }
  uint32_t slotCount() const override { return static_cast<uint32_t>(generationBytes.size()); }
  bool isSaved(uint32_t slot) const override { return saved.contains(slot); }
};

// Names in a fixed order; an unknown name resolves through `unknown` (the kind's none by default).
template <class Id>
struct FakeNames final : handles::NameRegistry<Id> {
  std::vector<std::pair<HashedString, Id>> entries;
  std::function<Id(FakeNames&, const HashedString&)> unknown;
  Id none;

  explicit FakeNames(Id none) : none(none) {}
  void add(const char* name, Id id) { entries.emplace_back(HashString(name), id); }

  size_t count() const override { return entries.size(); }
  void forEach(const std::function<void(const HashedString&, Id)>& visit) const override {
    for (const auto& [name, id] : entries) visit(name, id);
  }
  Id resolve(const HashedString& name) override {
    for (const auto& [known, id] : entries) {
      if (known == name) return id;
    }
    return unknown ? unknown(*this, name) : none;
  }
};

// All six, installed while the object lives.
struct FakeRegistries {
  FakeEntities entities;
  FakeNames<uint32_t> prefabs{handles::NoEntity};
  FakeNames<uint16_t> atlases{handles::NoAtlas};
  FakeNames<uint32_t> animations{handles::NoAnimation};
  FakeNames<uint16_t> associations{handles::NoAssociation};
  FakeNames<uint32_t> resources{handles::NoResource};

  FakeRegistries() { install(); }
  ~FakeRegistries() { handles::registries() = {}; }
  FakeRegistries(const FakeRegistries&) = delete;
  FakeRegistries& operator=(const FakeRegistries&) = delete;

  void install() { handles::registries() = {&entities, &prefabs, &atlases, &animations, &associations, &resources}; }
  // Empties every registry: "the next run of the program".
  void reset() {
    entities = {};
    prefabs.entries.clear();
    atlases.entries.clear();
    animations.entries.clear();
    associations.entries.clear();
    resources.entries.clear();
  }
};

}  // namespace torvo::test
