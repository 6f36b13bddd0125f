#pragma once

#include "base/log/Data.h"

#include <cstdint>
#include <span>

// Log sites: LOG_INFO << "Loaded " << count << " files";
// Nothing is built for a line the channel would drop: the test is one byte comparison.
#define TORVO_LOG_STRINGIFY2(x) #x
#define TORVO_LOG_STRINGIFY(x) TORVO_LOG_STRINGIFY2(x)
#define TORVO_LOG_LOCATION __FILE__ "(" TORVO_LOG_STRINGIFY(__LINE__) ")"

#define LOG_AT(channel, level)                                                                    \
  for (bool torvoLogPasses = (channel).admits(level); torvoLogPasses; torvoLogPasses = false) \
  ::torvo::log::Message((channel), (level), TORVO_LOG_LOCATION)

#define LOG_FAIL LOG_AT(::torvo::log::Main, ::torvo::log::Fail)
#define LOG_WARN LOG_AT(::torvo::log::Main, ::torvo::log::Warn)
#define LOG_NOTE LOG_AT(::torvo::log::Main, ::torvo::log::Note)
#define LOG_INFO LOG_AT(::torvo::log::Main, ::torvo::log::Info)
#define LOG_DEBUG LOG_AT(::torvo::log::Main, ::torvo::log::Debug)

namespace torvo::log {

// A smaller level is more severe; a line passes a channel whose level is at least the line's.
using Level = uint8_t;
inline constexpr Level None = 0, Fail = 1, Warn = 2, Note = 3, Info = 4, Debug = 5;
const char* levelName(Level level);

// A named filter. Channels are static objects; "Main" is the one every site uses.
class Channel {
public:
  constexpr Channel(const char* name, Level level, uint32_t index) : name_(name), level_(level), index_(index) {}

  const char* getName() const { return name_; }
  Level getLevel() const { return level_; }
  void setLevel(Level level) { level_ = level; }
  uint32_t getIndex() const { return index_; }
  bool admits(Level level) const { return level <= level_; }

private:
  const char* name_;
  Level level_;
  uint32_t index_;
};

extern constinit Channel Main;
std::span<Channel* const> channels();
// The Log module's start: lowers every channel's level to at most `level`.
void capLevels(Level level);

using LineText = Data<20480>;

// One line under construction; it goes out to every destination when it is destroyed.
class Message {
public:
  Message(Channel& channel, Level level, const char* location);
  ~Message();
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  Channel& channel;
  Level level;
  const char* location;  // "path/File.cpp(123)"
  LineText& text;

  template <class T>
  TextOut& operator<<(const T& value) {
    return text << value;
  }
};

// Where finished lines go. `write` may be called from several threads at once.
class Destination {
public:
  explicit Destination(const char* name) : name_(name) {}
  virtual ~Destination() = default;

  virtual void write(const Message& message) = 0;
  virtual bool flush() = 0;

  const char* getName() const { return name_; }
  uint32_t getIndex() const { return index_; }

private:
  friend void registerDestination(Destination&);
  friend void unregisterDestination(Destination&);
  friend bool isRegistered(const Destination&);
  const char* name_;
  uint32_t index_ = 0;
};

void registerDestination(Destination& destination);
void unregisterDestination(Destination& destination);
bool isRegistered(const Destination& destination);
std::span<Destination* const> destinations();
void flushAll();

// Frees the calling thread's line buffer; its next line allocates a new one.
void releaseThreadBuffer();

}  // namespace torvo::log
