#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace torvo::audio {

// A decoded sound, ready for the mixer: interleaved stereo floats at the output's rate.
struct Sound {
  std::vector<float> samples;
  uint32_t frames() const { return static_cast<uint32_t>(samples.size() / 2); }
};

// Decodes a WAV, FLAC or Ogg Vorbis file (libsndfile) and converts it to stereo at `rate` (SDL's
// audio stream). Null with the reason in `error` when the bytes are no sound libsndfile reads.
std::shared_ptr<const Sound> decodeSound(std::span<const std::byte> bytes, int rate, std::string* error);

}  // namespace torvo::audio
