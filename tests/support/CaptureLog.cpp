/*
 * Collects log messages for tests by registering itself as a destination for as long as it lives,
 * and answers questions about the collected lines.
 */
#include "support/CaptureLog.h"

#include <algorithm>

namespace torvo::test {

// The old level is saved before the new one is set, so the destructor can put it back. Captures
// that overlap must end in reverse order, or the wrong level stays.
CaptureLog::CaptureLog(log::Level level) : log::Destination("Capture"), previousLevel_(log::Main.getLevel()) {
  log::Main.setLevel(level);
  log::registerDestination(*this);
}

CaptureLog::~CaptureLog() {
  log::unregisterDestination(*this);
  log::Main.setLevel(previousLevel_);
}

void CaptureLog::write(const log::Message& message) {
  std::lock_guard lock(mutex_);
  lines.push_back({message.level, std::string(message.text.data()), message.location});
}

std::vector<std::string> CaptureLog::texts() const {
  std::vector<std::string> result;
  for (const Line& line : lines) result.push_back(line.text);
  return result;
}

bool CaptureLog::contains(std::string_view text) const { return count(text) > 0; }

bool CaptureLog::mentions(std::string_view text) const {
  return std::any_of(lines.begin(), lines.end(), [&](const Line& line) { return line.text.find(text) != std::string::npos; });
}

// Whole lines must be equal here, and so in contains; mentions accepts a part of a line.
size_t CaptureLog::count(std::string_view text) const {
  return std::count_if(lines.begin(), lines.end(), [&](const Line& line) { return line.text == text; });
}

}  // namespace torvo::test
