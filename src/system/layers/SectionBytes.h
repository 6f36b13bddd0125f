#pragma once

#include "base/stream/DataStream.h"

#include <cstdint>

namespace torvo {

// Bytes left in the innermost open section of a stream being read (the stream's remaining bytes
// when none is open): what a saved record may claim at most.
inline uint64_t sectionBytesLeft(const ReadStream& in) {
  const SectionStack::Entry* section = in.innermostSection();
  if (section == nullptr) return in.remaining();
  const uint64_t end = section->start + section->length;
  return end > in.position() ? end - in.position() : 0;
}

}  // namespace torvo
