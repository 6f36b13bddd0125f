#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace torvo::test {

// The sound files of tests/audio/data: sine440.wav (48 kHz mono, 0.25 s, amplitude 0.5),
// sine440.flac (44.1 kHz stereo, 0.1 s) and sine440.ogg (22.05 kHz mono, 0.1 s).
std::vector<std::byte> audioSample(const std::string& name);

// A bank in the JSON format: `buses` and `events` are the members' JSON texts as they stand.
std::string bankJson(const std::string& buses, const std::string& events, const std::string& extra = "");

// The largest absolute sample of one channel (0 left, 1 right) of interleaved stereo.
float peak(std::span<const float> stereo, int channel);

inline std::span<const std::byte> bytesOf(const std::string& text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

}  // namespace torvo::test
