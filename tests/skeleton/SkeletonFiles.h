/*
 * Supplies one small skeleton and its texture atlas as text in the program, so tests need no files
 * on disk for them. The JSON hangs the bone arm under root, and its attachments body and hand are
 * named like the atlas regions. A helper turns such text into the byte span that the loader takes.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace torvo::test {

// Two bones and two animations, as the skeleton tool exports them.
inline constexpr std::string_view ArmJson = R"({
  "skeleton": {"hash": "x", "spine": "3.8.99"},
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "length": 20, "x": 10, "rotation": 0}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "hand", "bone": "arm", "attachment": "hand"}
  ],
  "animations": {
    "swing": {
      "bones": {
        "root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]},
        "arm": {
          "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 5, "y": 0, "curve": "stepped"}, {"time": 1, "x": 10, "y": 0}],
          "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 3, "y": 1}]
        }
      }
    },
    "wave": {"bones": {"arm": {"rotate": [{"value": 30}, {"time": 2, "value": 50}]}}}
  }
})";

// The raw string starts with a line break, so the page name stands on the second line.
inline constexpr std::string_view ArmAtlas = R"(
arm.png
size: 64,32
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 2, 2
  size: 20, 24
  orig: 20, 24
  offset: 0, 0
  index: -1
hand
  rotate: true
  xy: 24, 2
  size: 8, 10
  orig: 8, 10
  offset: 0, 0
  index: -1
)";

// Gives a view and not a copy, so the text must outlive the span; string literals do.
inline std::span<const uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace torvo::test
