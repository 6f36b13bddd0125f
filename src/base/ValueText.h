#pragma once

#include "base/log/Data.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace torvo {

// The printed form of the small value types (vectors, rectangles, ranges, colours, timers,
// generators): what log lines, output streams and Lua's tostring all show.
namespace text {

// Integers in decimal; floats as an output stream prints them by default (six significant digits,
// "%g").
void appendField(std::string& out, float value);
void appendField(std::string& out, int32_t value);
void appendField(std::string& out, uint32_t value);

// "Name<a, b, c>": the type's script name, "<", the fields separated by ", ", ">".
template <class... Fields>
std::string printFields(std::string_view name, const Fields&... fields) {
  std::string out(name);
  out += '<';
  size_t index = 0;
  auto field = [&](const auto& value) {
    if (index++ != 0) out += ", ";
    appendField(out, value);
  };
  (field(fields), ...);
  out += '>';
  return out;
}

std::ostream& write(std::ostream& out, const std::string& text);

}  // namespace text

// A value type opts into the stream operators below by specializing this and declaring
// `std::string toString(const T&)` in namespace torvo.
template <class T>
inline constexpr bool isPrintedValue = false;

template <class T>
  requires isPrintedValue<T>
std::ostream& operator<<(std::ostream& out, const T& value) {
  return text::write(out, toString(value));
}

template <class T>
  requires isPrintedValue<T>
TextOut& operator<<(TextOut& out, const T& value) {
  return out.append(toString(value));
}

}  // namespace torvo
