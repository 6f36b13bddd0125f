#pragma once

#include "base/log/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace torvo::test {

// A log destination that keeps every line it receives while it is alive.
class CaptureLog final : public log::Destination {
public:
  struct Line {
    log::Level level;
    std::string text;
    std::string location;
  };

  explicit CaptureLog(log::Level level = log::Debug);
  ~CaptureLog() override;

  void write(const log::Message& message) override;
  bool flush() override {
    ++flushes;
    return true;
  }

  std::vector<std::string> texts() const;
  bool contains(std::string_view text) const;
  // Whether any line has the text somewhere in it.
  bool mentions(std::string_view text) const;
  size_t count(std::string_view text) const;

  std::vector<Line> lines;
  int flushes = 0;

private:
  log::Level previousLevel_;
  std::mutex mutex_;  // lines may come from several threads at once
};

}  // namespace torvo::test
