/*
 * Attaches a frame recorder to the profiler for as long as the report lives, and on finishing
 * stops it, then writes and logs its summary; without a path there is no recorder and each step
 * does nothing.
 */
#include "game/FrameStatsReport.h"

#include "base/log/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace torvo {

FrameStatsReport::FrameStatsReport(std::string path, int32_t skipFrames) : path_(std::move(path)) {
  if (path_.empty()) return;
  // A negative skip count becomes 0; cast directly, -1 would skip about four billion frames.
  stats_ = std::make_unique<profiler::FrameStats>(static_cast<uint32_t>(std::max(skipFrames, 0)));
  profiler::attach(stats_.get());
}

FrameStatsReport::~FrameStatsReport() {
  if (stats_) profiler::attach(nullptr);
}

void FrameStatsReport::finish() {
  if (!stats_) return;
  stats_->stop();
  const profiler::FrameStats::Summary summary = stats_->summary();
  // Written where the settings say, like the log: a diagnostic for the player's machine, not game data.
  std::ofstream out(path_, std::ios::out | std::ios::trunc);
  out << profiler::FrameStats::format(summary);
  // Closing flushes, so the check below also catches late write errors.
  out.close();
  if (!out) {
    LOG_FAIL << "Frame statistics could not be written to " << path_ << ": " << std::strerror(errno);
    return;
  }
  LOG_NOTE << fmt::format("Frame time over {} frames: median {:.2f} ms, p99 {:.2f} ms (written to {})", summary.frames,
                          summary.medianNanoseconds / 1e6, static_cast<double>(summary.p99Nanoseconds) / 1e6, path_);
}

}  // namespace torvo
