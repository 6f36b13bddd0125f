/*
 * Carries a line from a log site to the registered destinations. A Message borrows its thread's
 * buffer, collects the text there and, when destroyed, hands itself to each destination in order
 * of registration. The tables have no lock, so they must not change while another thread logs.
 */
#include "base/log/Log.h"

#include "base/Module.h"
#include "base/settings/Vars.h"

#include <algorithm>
#include <array>

namespace torvo::log {

// Admits every named level until the Log module's start caps it; index 0 is its slot in
// channelTable.
constinit Channel Main{"Main", Debug, 0};

namespace {

constexpr size_t MaxChannels = 256;
constexpr size_t MaxDestinations = 16;

// Plain globals: changed only on the main thread during start-up and shutdown.
constinit std::array<Channel*, MaxChannels> channelTable{&Main};
constinit uint32_t channelCount = 1;
constinit std::array<Destination*, MaxDestinations> destinationTable{};
constinit uint32_t destinationCount = 0;

// Shared by all messages of a thread, so one line must be finished before the next begins.
thread_local LineText* threadLine = nullptr;

LineText& lineBuffer() {
  if (threadLine == nullptr) threadLine = new LineText;
  return *threadLine;
}

}  // namespace

const char* levelName(Level level) {
  static constexpr const char* names[] = {"None", "Fail", "Warn", "Note", "Info", "Debug"};
  return level < std::size(names) ? names[level] : "Unknown";
}

std::span<Channel* const> channels() { return {channelTable.data(), channelCount}; }

void capLevels(Level level) {
  // The minimum only ever lowers: with a cap of 3, a channel at 5 drops to 3 and one at 1 stays.
  for (Channel* channel : channels()) channel->setLevel(std::min(channel->getLevel(), level));
}

Message::Message(Channel& channel, Level level, const char* location)
    : channel(channel), level(level), location(location), text(lineBuffer()) {
  text.clear();
}

Message::~Message() {
  text.terminate();
  // Tested again because a Message can also be built without LOG_AT.
  if (!channel.admits(level)) return;
  for (Destination* destination : destinations()) destination->write(*this);
}

void registerDestination(Destination& destination) {
  if (destinationCount == MaxDestinations) return;
  destination.index_ = destinationCount;
  destinationTable[destinationCount++] = &destination;
}

void unregisterDestination(Destination& destination) {
  if (!isRegistered(destination)) return;
  // Closes the gap and keeps the order: removing B from A, B, C moves C to index 1.
  for (uint32_t i = destination.index_; i + 1 < destinationCount; ++i) {
    destinationTable[i] = destinationTable[i + 1];
    destinationTable[i]->index_ = i;
  }
  destinationTable[--destinationCount] = nullptr;
}

bool isRegistered(const Destination& destination) {
  // An index of 0 is also the value before registration, so the pointer must match too.
  return destination.index_ < destinationCount && destinationTable[destination.index_] == &destination;
}

std::span<Destination* const> destinations() { return {destinationTable.data(), destinationCount}; }

void flushAll() {
  for (Destination* destination : destinations()) destination->flush();
}

void releaseThreadBuffer() {
  delete threadLine;
  threadLine = nullptr;
}

}  // namespace torvo::log

namespace torvo::modules {

// Only the low 8 bits count: 260 becomes 4, Info.
Module Log("Log", {&Var}, [] { log::capLevels(static_cast<log::Level>(var::LogDefaultLevel.value & 0xff)); },
           [] { log::releaseThreadBuffer(); });

}  // namespace torvo::modules
