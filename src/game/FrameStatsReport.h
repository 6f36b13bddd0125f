#pragma once

#include "profiler/FrameStats.h"

#include <memory>
#include <string>

namespace torvo {

// The game's frame statistics (settings Profiler.FrameStats and Profiler.FrameStatsSkip): made
// just before the first frame, finished after the last. With an empty path nothing is recorded.
class FrameStatsReport {
public:
  FrameStatsReport(std::string path, int32_t skipFrames);
  ~FrameStatsReport();  // detaches the profiler
  FrameStatsReport(const FrameStatsReport&) = delete;
  FrameStatsReport& operator=(const FrameStatsReport&) = delete;

  // Stops recording, writes the summary to the file and logs the median and p99 frame time.
  void finish();

private:
  std::string path_;
  std::unique_ptr<profiler::FrameStats> stats_;
};

}  // namespace torvo
