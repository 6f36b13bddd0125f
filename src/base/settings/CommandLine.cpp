/*
 * Turns process arguments into key/value slots with one in-place pass. setCommandLine escapes the
 * arguments, joins them with spaces into processText and has parseCommandLine cut that buffer up;
 * commandLineItems then hands out a view of the filled slots. Keys and non-empty values point into
 * processText, so the buffer must not change after the parse, and another setCommandLine call
 * invalidates what was obtained earlier. Escaping and parsing consult the same separator table,
 * which keeps the two in agreement.
 */
#include "base/settings/CommandLine.h"

#include <array>
#include <cstring>
#include <string_view>

namespace torvo {
namespace {

constexpr std::string_view SeparatorText = " \t\r\n,";

// One bit per byte value: the upper two bits pick the word and the lower six the bit, so a comma
// (44) is bit 44 of word 0.
struct SeparatorSet {
  uint64_t bits[4] = {};
  constexpr SeparatorSet(std::string_view text) {
    for (unsigned char c : text) bits[c >> 6] |= uint64_t{1} << (c & 63);
  }
  constexpr bool contains(unsigned char c) const { return (bits[c >> 6] >> (c & 63)) & 1; }
};

constexpr SeparatorSet separators(SeparatorText);
constexpr const char* EmptyValue = "";

std::array<CommandLineSlot, CommandLineCapacity> processSlots{};
size_t processSlotCount = 0;
std::string processText;

}  // namespace

size_t parseCommandLine(char* text, CommandLineSlot* slots, size_t capacity) {
  size_t count = 0;
  if (capacity == 0 || text[0] == '\0') return 0;

  enum State { Between, Key, AfterEquals, Unquoted, Quoted };
  State state = Between;
  CommandLineSlot* slot = &slots[0];
  bool previousBackslash = false;

  // Once the last slot is filled, slot stays on it instead of pointing past the array; the check
  // at the end of the loop body then returns.
  auto store = [&] {
    ++count;
    slot = &slots[count < capacity ? count : capacity - 1];
  };

  for (char* p = text; *p != '\0'; ++p) {
    if (previousBackslash) {
      // The backslash goes; the escaped byte takes its place and is not examined.
      std::memmove(p - 1, p, std::strlen(p) + 1);
      --p;
      previousBackslash = false;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\') {
      previousBackslash = true;
      // The item starts at the backslash itself, because the next round moves the escaped byte
      // onto that position.
      if (state == Between) {
        slot->key = p;
        state = Key;
      } else if (state == AfterEquals) {
        slot->value = p;
        state = Unquoted;
      }
      continue;
    }
    const bool separator = separators.contains(c);
    switch (state) {
      case Between:
        if (!separator) {
          slot->key = p;
          state = Key;
        }
        break;
      case Key:
        if (c == '=') {
          *p = '\0';
          state = AfterEquals;
        } else if (separator) {
          *p = '\0';
          slot->value = EmptyValue;
          slot->length = 0;
          store();
          state = Between;
        }
        break;
      case AfterEquals:
        if (c == '"') {
          slot->value = p + 1;
          state = Quoted;
        } else if (separator) {
          state = Between;  // "key=" alone: the record is reused for the next item
        } else {
          slot->value = p;
          state = Unquoted;
        }
        break;
      case Unquoted:
        if (separator) {
          *p = '\0';
          slot->length = static_cast<uint64_t>(p - slot->value);
          store();
          state = Between;
        }
        break;
      // The closing quote ends the item without a separator: a="x y"z yields a with the value x y,
      // then z as a key of its own.
      case Quoted:
        if (c == '"') {
          *p = '\0';
          slot->length = static_cast<uint64_t>(p - slot->value);
          store();
          state = Between;
        }
        break;
    }
    if (count == capacity) return capacity;
  }

  switch (state) {
    case Key:
      slot->value = EmptyValue;
      slot->length = 0;
      ++count;
      break;
    case Unquoted:
    case Quoted:
      // The text ended inside the value, so an unclosed quote takes everything up to the end.
      slot->length = std::strlen(slot->value);
      ++count;
      break;
    case Between:
    case AfterEquals:
      break;
  }
  return count;
}

std::span<const CommandLineSlot> commandLineItems() { return {processSlots.data(), processSlotCount}; }

std::string escapeCommandLineArgument(std::string_view argument) {
  std::string escaped;
  escaped.reserve(argument.size());
  for (char c : argument) {
    if (c == '\\' || c == '"' || separators.contains(static_cast<unsigned char>(c))) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

void setCommandLine(int argc, const char* const* argv) {
  processText.clear();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) processText += ' ';
    processText += escapeCommandLineArgument(argv[i]);
  }
  processSlots = {};
  processSlotCount = processText.empty() ? 0 : parseCommandLine(processText.data(), processSlots.data(), processSlots.size());
}

}  // namespace torvo
