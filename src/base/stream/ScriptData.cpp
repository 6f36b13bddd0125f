/*
 * Writes and reads the value of a script data slot, using the variant index as the tag that tells
 * the reader which type follows.
 */
#include "base/stream/ScriptData.h"

#include "base/Errors.h"

#include <utility>

namespace torvo {
namespace {

template <size_t... I>
ScriptData readAlternative(ReadStream& stream, uint64_t index, std::index_sequence<I...>) {
  ScriptData result;
  // Index 0 is none: the fold starts at 1.
  (void)((index == I + 1 ? (result.emplace<I + 1>(stream.read<std::variant_alternative_t<I + 1, ScriptDataValue>>()), true)
                   : false) ||
   ...);
  return result;
}

}  // namespace

void writeScriptData(uint64_t index, WriteStream& stream, const ScriptData& slot) {
  // Checked before anything is appended, so a mismatch leaves the stream without a value of the
  // wrong type.
  if (index != slot.index()) throw BadCast();
  std::visit(
      [&](const auto& value) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) stream.write(value);
      },
      static_cast<const ScriptDataValue&>(slot));
}

ScriptData ReadStream::readScriptData() {
  const uint64_t index = read<uint64_t>();
  if (index == ScriptData::None) return {};
  if (index > ScriptData::Last) {
    fail("script data of unknown kind " + std::to_string(index));
    return {};
  }
  // Expands to I = 0 to 22, tested as indexes 1 to 23. Index 11 matches I = 10 and reads a Vector;
  // the fold stops there, so one value is consumed.
  return readAlternative(*this, index, std::make_index_sequence<ScriptData::Last>());
}

}  // namespace torvo
