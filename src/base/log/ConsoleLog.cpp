/*
 * Sends text to standard output or standard error, adding colour codes only when the target is a
 * terminal. A log line is formatted by Destination::write, passes through writeOut or writeError
 * to write, and ends in writeAll, which loops until the system has taken every byte or reports an
 * error. The modules at the end title the terminal and attach the destination to the log.
 */
#include "base/log/ConsoleLog.h"

#include "base/Module.h"
#include "base/settings/Vars.h"
#include "base/time/WallTime.h"

#include <cerrno>
#include <unistd.h>

namespace torvo::console {
namespace {

int descriptor(Stream stream) { return stream == Stream::Error ? STDERR_FILENO : STDOUT_FILENO; }

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      // A signal came before any byte was taken, so the same text is tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // The system may take only a part: after 30 of 100 bytes the loop goes on with the last 70.
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// ANSI foreground codes for colour numbers 0-15.
constexpr const char* ColourCodes[16] = {"\x1b[30m", "\x1b[31m", "\x1b[32m", "\x1b[33m", "\x1b[34m", "\x1b[35m",
                                         "\x1b[36m", "\x1b[37m", "\x1b[90m", "\x1b[91m", "\x1b[92m", "\x1b[93m",
                                         "\x1b[94m", "\x1b[95m", "\x1b[96m", "\x1b[97m"};
constexpr std::string_view ResetCode = "\x1b[0m";

}  // namespace

void open() {
  if (!isatty(STDOUT_FILENO)) return;
  const std::string& title = var::GameName.get();
  Data<512> sequence;
  sequence << "\x1b]0;" << title << "\x07";
  writeAll(STDOUT_FILENO, sequence.view());
}

bool write(Stream stream, std::string_view text, uint8_t colour) {
  const int fd = descriptor(stream);
  // The first test also keeps the index below within the 16 entries of ColourCodes.
  if (colour >= NoColour || !isatty(fd)) return writeAll(fd, text);
  // One write per line keeps a line and its colours together when threads log at once.
  Data<20600> coloured;
  // A full log line of 20544 characters gains 5 for the colour and 4 for the reset; these 20553
  // fit, so the reset is not cut off.
  coloured << ColourCodes[colour] << text << ResetCode;
  return writeAll(fd, coloured.view());
}

bool writeOut(std::string_view text, uint8_t colour) { return write(Stream::Out, text, colour); }
bool writeError(std::string_view text, uint8_t colour) { return write(Stream::Error, text, colour); }

uint8_t levelColour(torvo::log::Level level) {
  switch (level) {
    case torvo::log::Fail: return 9;    // bright red
    case torvo::log::Warn: return 12;   // bright blue
    case torvo::log::Note: return 11;   // bright yellow
    case torvo::log::Info: return 7;    // white
    case torvo::log::Debug: return 8;   // grey
    default: return NoColour;
  }
}

}  // namespace torvo::console

namespace torvo::console::log {

void Destination::write(const torvo::log::Message& message) {
  const DateTime now = DateTime::now();
  Data<20544> line;
  line << now.hour << ':' << now.minute << ':' << now.second << ':';
  line.appendNumber(static_cast<uint64_t>(now.microseconds), 6);
  // Read up to the NUL that ~Message added, because text.view() would include it.
  line << " [" << message.channel.getName() << "] " << std::string_view(message.text.data());
  // append stops one short of the capacity, so even a cut line has room for its newline.
  line.put('\n');
  if (message.level == torvo::log::Fail) writeError(line.view(), levelColour(message.level));
  else writeOut(line.view(), levelColour(message.level));
}

Destination& destination() {
  static Destination instance;
  return instance;
}

}  // namespace torvo::console::log

namespace torvo::modules {

Module Console("Console", {}, console::open);
Module ConsoleLog("ConsoleLog", {&Log, &Console},
                  [] { log::registerDestination(console::log::destination()); },
                  [] { log::unregisterDestination(console::log::destination()); });

}  // namespace torvo::modules
