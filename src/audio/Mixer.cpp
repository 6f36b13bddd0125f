#include "audio/Mixer.h"

#include <algorithm>

namespace torvo::audio {
namespace {

// Frames the voice can play from its position before it wraps or ends; 0 once a one-shot is done
// (it is then marked stopped) or for a silent voice.
uint32_t playable(Voice& voice) {
  if (voice.position >= voice.frames) {
    if (!voice.loop || voice.frames == 0) {
      if (!voice.loop) voice.playing = false;
      return 0;
    }
    voice.position = 0;
  }
  return voice.frames - voice.position;
}

}  // namespace

void Mixer::render(float* out, uint32_t frames) {
  std::fill(out, out + size_t{2} * frames, 0.0f);
  if (frames == 0) return;
  const float step = 1.0f / static_cast<float>(frames);
  for (Voice& voice : voices_) {
    if (!voice.playing) continue;
    float left = voice.gain[0];
    float right = voice.gain[1];
    const float leftStep = (voice.target[0] - left) * step;
    const float rightStep = (voice.target[1] - right) * step;
    for (uint32_t done = 0; done < frames;) {
      const uint32_t count = std::min(frames - done, playable(voice));
      if (count == 0) break;
      const float* in = voice.samples + size_t{2} * voice.position;
      float* mixed = out + size_t{2} * done;
      for (uint32_t i = 0; i < count; ++i) {
        left += leftStep;
        right += rightStep;
        mixed[2 * i] += in[2 * i] * left;
        mixed[2 * i + 1] += in[2 * i + 1] * right;
      }
      voice.position += count;
      done += count;
    }
    voice.gain[0] = voice.target[0];
    voice.gain[1] = voice.target[1];
    if (voice.playing) playable(voice);  // a one-shot that ended exactly here is done now
  }
}

void Mixer::skip(uint32_t frames) {
  for (Voice& voice : voices_) {
    if (!voice.playing) continue;
    for (uint32_t done = 0; done < frames;) {
      const uint32_t count = std::min(frames - done, playable(voice));
      if (count == 0) break;
      voice.position += count;
      done += count;
    }
    if (voice.playing) playable(voice);
    voice.gain[0] = voice.target[0];
    voice.gain[1] = voice.target[1];
  }
}

}  // namespace torvo::audio
