/*
 * Moves level field values to and from the data streams and keeps the fields of a level or entity
 * findable by name. A value travels as one tag byte and its payload, so writeValue and readValue
 * have to agree on every tag. The map pairs a deque of fields with an index from hashed name to
 * position; its two storing methods extend both together, and no field is ever removed, which
 * keeps the stored positions right.
 */
#include "base/log/Log.h"
#include "base/stream/DataStream.h"
#include "base/stream/Schema.h"
#include "core/level/Ldtk.h"

#include <type_traits>

namespace torvo {
namespace {

void writeValue(WriteStream& out, const LdtkValue& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // The tag goes out as a single byte ahead of the payload, because readValue chooses what
        // to read from it.
        const auto tag = [&out](DataTypes type) { out.append(static_cast<uint8_t>(type)); };
        if constexpr (std::is_same_v<T, std::monostate>) {
          tag(DataTypes::INVALID);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          tag(DataTypes::INT32);
          out.append(v);
        } else if constexpr (std::is_same_v<T, float>) {
          tag(DataTypes::FLOAT);
          out.append(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          tag(DataTypes::STRING);
          out.string(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          tag(DataTypes::BOOL);
          out.append(v);
        } else if constexpr (std::is_same_v<T, LdtkColor>) {
          tag(DataTypes::COLOR);
          out.append(v.rgb);
        } else if constexpr (std::is_same_v<T, TileRect>) {
          tag(DataTypes::TILERECT);
          out.append(v);
        } else {
          // The last branch takes whatever kind is left, so this check turns a kind newly added to
          // LdtkValue into a compile error instead of a value written under the wrong tag.
          static_assert(std::is_same_v<T, TileVector>);
          tag(DataTypes::TILEVECTOR);
          out.append(v);
        }
      },
      value);
}

LdtkValue readValue(ReadStream& in) {
  switch (static_cast<DataTypes>(in.read<uint8_t>())) {
    case DataTypes::INT32: return in.read<int32_t>();
    case DataTypes::FLOAT: return in.read<float>();
    case DataTypes::STRING: return in.string();
    case DataTypes::BOOL: return in.read<bool>();
    case DataTypes::COLOR: return LdtkColor{in.read<uint32_t>()};
    case DataTypes::TILERECT: return in.read<TileRect>();
    case DataTypes::TILEVECTOR: return in.read<TileVector>();
    // INVALID lands here too: writeValue gives none a tag without payload, so nothing more is
    // consumed.
    default: return {};
  }
}

}  // namespace

void LdtkField::serialize(WriteStream& out) const {
  out.string(identifier);
  out.string(type);
  // The count is a u16 and would wrap, 65536 values becoming 0, so the stream is marked failed.
  if (values.size() > UINT16_MAX) {
    LOG_FAIL << "Cannot save field " << identifier << ": " << values.size() << " values, at most " << UINT16_MAX;
    out.setFailed();
  }
  const auto count = static_cast<uint16_t>(values.size());
  out.append(count);
  // A count of 0 stands for a single value. An empty array therefore goes out as count 0 with its
  // unset `value`, which is the tag for none.
  if (count == 0) {
    writeValue(out, value);
    return;
  }
  for (uint16_t i = 0; i < count; ++i) writeValue(out, values[i]);
}

void LdtkField::deserialize(ReadStream& in) {
  identifier = in.string();
  type = in.string();
  const uint16_t count = in.read<uint16_t>();
  if (count == 0) {
    value = readValue(in);
    return;
  }
  // Every value takes at least its tag: a count the data cannot hold is damage, not a reason to
  // allocate.
  if (count > in.remaining()) {
    in.fail("field value count");
    return;
  }
  values.reserve(values.size() + count);
  // Elements are appended to those the record already holds, and the loop stops at the first
  // failed read.
  for (uint16_t i = 0; i < count && !in.failed(); ++i) values.push_back(readValue(in));
}

// A replaced field keeps its place in the order, so the index entry stays as it is.
void LdtkFieldMap::push_back(const LdtkField& field) {
  const HashedString name = HashString(field.identifier);
  if (const auto it = index_.find(name); it != index_.end()) {
    fields_[it->second] = field;
    return;
  }
  index_.emplace(name, fields_.size());
  fields_.push_back(field);
}

const LdtkField* LdtkFieldMap::find(HashedString name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? nullptr : &fields_[it->second];
}

LdtkField& LdtkFieldMap::get(HashedString name) {
  // The current size is the position a new field will get. One lookup serves both cases, and the
  // deque grows only when the name was new.
  const auto [it, inserted] = index_.try_emplace(name, fields_.size());
  if (inserted) fields_.emplace_back();
  return fields_[it->second];
}

bool LdtkLevel::hasTag(HashedString tag) const {
  for (const HashedString& own : tags) {
    if (own == tag) return true;
  }
  return false;
}

}  // namespace torvo
