#pragma once

#include <cstdint>
#include <string_view>

// Profiler hooks: named zones, zone texts, messages and frame marks. Nothing is recorded and
// nothing is formatted while no profiler is attached: every hook is one test of a pointer.
// A profiler attaches a Sink; zones are per thread and nest.
namespace torvo::profiler {

class Sink {
public:
  virtual ~Sink() = default;
  // `name` may be empty (a zone named by its source location only); `depth` is the call-stack
  // depth the caller asked to capture (0 for none).
  virtual void zoneBegin(std::string_view name, std::string_view location, int depth) = 0;
  virtual void zoneEnd() = 0;
  virtual void zoneText(std::string_view text) = 0;
  virtual void zoneName(std::string_view name) = 0;
  virtual void message(std::string_view text) = 0;
  virtual void frameMark() = 0;
};

namespace detail {
extern Sink* sink;
}

// Attaches a profiler (null detaches). Call while no zone is open.
void attach(Sink* sink);
inline bool attached() {
  return detail::sink != nullptr;
}

inline void zoneBegin(std::string_view name, std::string_view location = {}, int depth = 0) {
  if (detail::sink) detail::sink->zoneBegin(name, location, depth);
}
inline void zoneEnd() {
  if (detail::sink) detail::sink->zoneEnd();
}
inline void zoneText(std::string_view text) {
  if (detail::sink) detail::sink->zoneText(text);
}
inline void zoneName(std::string_view name) {
  if (detail::sink) detail::sink->zoneName(name);
}
inline void message(std::string_view text) {
  if (detail::sink) detail::sink->message(text);
}
inline void frameMark() {
  if (detail::sink) detail::sink->frameMark();
}

// A zone for the rest of a C++ scope.
class Zone {
public:
  explicit Zone(std::string_view name) : open_(attached()) {
    if (open_) zoneBegin(name);
  }
  ~Zone() {
    if (open_) zoneEnd();
  }
  Zone(const Zone&) = delete;
  Zone& operator=(const Zone&) = delete;

private:
  bool open_;
};

}  // namespace torvo::profiler
