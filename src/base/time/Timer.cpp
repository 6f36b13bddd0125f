/*
 * Prints both timer kinds in one shared layout.
 */
#include "base/time/Timer.h"

namespace torvo {
namespace {

// A template because Timer counts in floats and GameTimer in whole ticks. A Timer of 100 updated
// by 130 shows remaining -30 with percentage 1, since only the percentage is clamped.
template <class T>
std::string printTimer(const char* name, T remaining, T total, float percentage) {
  std::string out = name;
  out += "<\n    remaining= ";
  text::appendField(out, remaining);
  out += "\n     total= ";
  text::appendField(out, total);
  out += "\n     percentage=";
  text::appendField(out, percentage);
  out += "\n>";
  return out;
}

}  // namespace

std::string toString(const Timer& timer) {
  return printTimer("Timer", timer.remaining(), timer.total(), timer.percentage());
}

std::string toString(const GameTimer& timer) {
  return printTimer("GameTimer", timer.remaining(), timer.total(), timer.percentage());
}

}  // namespace torvo
