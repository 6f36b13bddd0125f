/*
 * Helps the audio tests with the bytes of sample files, bank texts put together from JSON parts,
 * and the peak level of stereo samples.
 */
#include "support/AudioSamples.h"

#include "support/Process.h"
#include "support/TempDir.h"

#include <cmath>

namespace torvo::test {

std::vector<std::byte> audioSample(const std::string& name) {
  const std::string text = readFile(sourceDirectory() / "tests/audio/data" / name);
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(data, data + text.size());
}

std::string bankJson(const std::string& buses, const std::string& events, const std::string& extra) {
  // extra brings no comma of its own; one is added only when it is not empty, as JSON allows no
  // trailing comma.
  return R"({"bank": 1, "buses": )" + buses + R"(, "events": )" + events + (extra.empty() ? "" : ", " + extra) + "}";
}

float peak(std::span<const float> stereo, int channel) {
  float result = 0;
  // Left samples stand at even indices and right ones at odd, hence the step of 2; an empty span
  // gives 0.
  for (size_t i = static_cast<size_t>(channel); i < stereo.size(); i += 2) result = std::max(result, std::abs(stereo[i]));
  return result;
}

}  // namespace torvo::test
