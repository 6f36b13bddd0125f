#include "base/HashedString.h"

#include <absl/container/node_hash_map.h>
#include <fmt/format.h>

#include <mutex>
#include <ostream>

namespace torvo {
namespace {

// Nodes never move, so the text pointers handed out stay valid while the table grows; nothing is
// ever removed. Shared by every thread under one mutex.
struct InternTable {
  std::mutex mutex;
  absl::node_hash_map<uint64_t, std::string> texts;
};

InternTable& internTable() {
  static InternTable* table = new InternTable;  // outlives every static that may still hash at exit
  return *table;
}

}  // namespace

HashedString HashString(std::string_view text) {
  const uint64_t hash = hash_str(text);
  InternTable& table = internTable();
  std::lock_guard lock(table.mutex);
  auto [entry, inserted] = table.texts.try_emplace(hash, text);
  return HashedString{entry->second.c_str(), hash};
}

std::string toString(const HashedString& value) {
  if (value.text == nullptr) return "<EmptyHash>";
  return fmt::format("<\"{}\", {}>", value.text, value.hash);
}

std::ostream& operator<<(std::ostream& out, const HashedString& value) { return out << toString(value); }

}  // namespace torvo
