#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The command line as key=value items (at most 64). Separators are space, tab, CR, LF and comma;
// a value in double quotes right after "=" may hold separators; a backslash keeps the next byte.
namespace torvo {

struct CommandLineSlot {
  const char* key = nullptr;
  const char* value = nullptr;  // a static empty text for an item without value
  uint64_t length = 0;          // bytes of value
};

inline constexpr size_t CommandLineCapacity = 64;

// Splits `text` in place (terminators are written into it, escapes removed) into at most
// `capacity` slots; returns the number filled. Keys and values point into `text`.
size_t parseCommandLine(char* text, CommandLineSlot* slots, size_t capacity);

// The process's items, filled once by the entry before `main` runs.
std::span<const CommandLineSlot> commandLineItems();

// Builds the command-line text from argv[1..] so that each argument survives the tokenizer
// unchanged, then splits it into the process's items. The text lives until the process ends.
void setCommandLine(int argc, const char* const* argv);
std::string escapeCommandLineArgument(std::string_view argument);

}  // namespace torvo
