#pragma once

#include "base/log/Log.h"

#include <cstdint>
#include <string_view>

// The console is the terminal the game was started from: lines are coloured by level with ANSI
// escapes when the stream is a terminal and written plain otherwise (redirected to a file or pipe).
namespace torvo::console {

enum class Stream { Out, Error };

// Colour numbers 0-7: black, red, green, yellow, blue, magenta, cyan, white; 8-15 the same in
// bright; NoColour leaves the colours alone.
inline constexpr uint8_t NoColour = 16;

// The Console module's start: titles the terminal after Game.Name.
void open();
bool write(Stream stream, std::string_view text, uint8_t colour);
bool writeOut(std::string_view text, uint8_t colour = NoColour);
bool writeError(std::string_view text, uint8_t colour = NoColour);

// Colour of a line of the given log level.
uint8_t levelColour(log::Level level);

}  // namespace torvo::console

namespace torvo::console::log {

// "H:M:S:uuuuuu [Channel] text": local time without leading zeros, the milliseconds times 1000
// in six digits. Failures go to standard error, everything else to standard output.
class Destination final : public torvo::log::Destination {
public:
  Destination() : torvo::log::Destination("Console") {}
  void write(const torvo::log::Message& message) override;
  bool flush() override { return true; }
};

Destination& destination();

}  // namespace torvo::console::log
