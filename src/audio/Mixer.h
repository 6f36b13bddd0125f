#pragma once

#include <cstdint>
#include <vector>

namespace torvo::audio {

// One playing sound in the mixer. The main thread fills a voice and sets its target gains under
// the device lock; the mixer ramps the gains to their targets over one buffer (no clicks when a
// volume changes) and clears `playing` when a one-shot reaches its end.
struct Voice {
  const float* samples = nullptr;  // interleaved stereo, owned by the sound the instance keeps
  uint32_t frames = 0;
  uint32_t position = 0;
  float gain[2] = {0, 0};
  float target[2] = {0, 0};
  bool loop = false;
  bool playing = false;
};

// Sums the voices into interleaved stereo floats. render() is what the audio callback runs: it
// takes no lock and allocates nothing; the voice table has a fixed size from construction.
class Mixer {
public:
  explicit Mixer(uint32_t voiceCount) : voices_(voiceCount) {}

  void render(float* out, uint32_t frames);
  // Advances the voices as render() would, without producing output.
  void skip(uint32_t frames);

  std::vector<Voice>& voices() { return voices_; }

private:
  std::vector<Voice> voices_;
};

}  // namespace torvo::audio
