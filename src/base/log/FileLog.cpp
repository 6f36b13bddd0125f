/*
 * Writes log lines to a file and keeps numbered copies of earlier logs. The constructor opens the
 * file, measures it and may rotate it, so the first call of destination() already touches the
 * disk. After that each write formats one line and flushes it. If the file could not be opened,
 * lines are dropped without an error.
 */
#include "base/log/FileLog.h"

#include "base/Module.h"
#include "base/settings/Vars.h"

#include <fmt/format.h>

#include <ctime>
#include <filesystem>
#include <system_error>

namespace torvo::file::log {

namespace fs = std::filesystem;

bool LogFile::open(const std::string& path, bool truncate) {
  close();
  path_ = path;
  for (int attempt = 0; attempt < Tries && handle_ == nullptr; ++attempt) {
    std::error_code error;
    const fs::path parent = fs::path(path).parent_path();
    // Errors here are not reported on their own; they show up as a failing fopen, which leads to
    // the next attempt.
    if (!parent.empty() && !fs::exists(parent, error)) fs::create_directories(parent, error);
    handle_ = std::fopen(path.c_str(), truncate ? "wb" : "ab");
  }
  return handle_ != nullptr;
}

void LogFile::close() {
  if (handle_ != nullptr) std::fclose(handle_);
  handle_ = nullptr;
}

Destination::Destination(std::string path, uint64_t maxFileSize, uint64_t maxFiles, bool rotateOnOpen)
    : torvo::log::Destination("File"), path_(std::move(path)), maxFileSize_(maxFileSize), maxFiles_(maxFiles) {
  // Append mode creates a missing file and leaves an existing one whole, so its size can decide
  // about the rotation.
  file_.open(path_, false);
  if (file_.isOpen()) {
    std::error_code error;
    const auto size = fs::file_size(path_, error);
    currentSize_ = error ? 0 : size;
  }
  if (rotateOnOpen && currentSize_ != 0) rotate();
}

std::string Destination::rotatedName(uint64_t n) const {
  if (n == 0) return path_;
  const size_t dot = path_.rfind('.');
  const size_t slash = path_.rfind('/');
  // The dot must lie inside the file name, neither first nor last: "a.b/game" and ".log" have no
  // extension and become "a.b/game.1" and ".log.1".
  const bool hasExtension = dot != std::string::npos && dot != 0 && dot + 1 != path_.size() &&
                            (slash == std::string::npos || slash + 1 < dot);
  if (!hasExtension) return fmt::format("{}.{}", path_, n);
  return fmt::format("{}.{}{}", path_.substr(0, dot), n, path_.substr(dot));
}

void Destination::rotate() {
  file_.close();
  // Goes from the highest number down so that each target has already been moved on. With
  // maxFiles_ 3, game.2.log becomes game.3.log, then game.1.log becomes game.2.log, then game.log
  // becomes game.1.log; the old game.3.log is lost. With 0 nothing is copied and the log is just
  // emptied.
  for (uint64_t n = maxFiles_; n >= 1; --n) {
    const std::string source = rotatedName(n - 1);
    const std::string target = rotatedName(n);
    std::error_code error;
    if (!fs::exists(source, error)) continue;
    fs::remove(target, error);
    fs::rename(source, target, error);
    // Only the rename decides, since it overwrites the error of the remove; one second try
    // follows.
    if (!error) continue;
    fs::remove(target, error);
    fs::rename(source, target, error);
    if (error) {
      // Keep the previous log rather than lose it: go on appending to it.
      file_.open(path_, false);
      return;
    }
  }
  file_.open(path_, true);
}

void Destination::write(const torvo::log::Message& message) {
  if (!file_.isOpen()) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t seconds = now.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);

  Data<20544> line;
  char stamp[32];
  const size_t stampLength = std::strftime(stamp, sizeof stamp, "%m/%d/%Y %H:%M:%S:", &local);
  line << std::string_view(stamp, stampLength);
  // Whole milliseconds: 7654321 nanoseconds print as 007.
  line.appendNumber(static_cast<uint64_t>(now.tv_nsec / 1000000), 3);
  line << " [" << message.channel.getName() << "] " << std::string_view(message.text.data());
  line.put('\r').put('\n');
  std::fwrite(line.data(), 1, line.size(), file_.handle());
  std::fflush(file_.handle());
}

bool Destination::flush() {
  if (file_.isOpen()) std::fflush(file_.handle());
  return true;
}

std::string defaultPath() {
  const var::BaseItem* name = var::findItem("Game.Name");
  // The tag proves the item holds a string, which the static_cast below relies on.
  if (name == nullptr || name->tag() != var::Item<std::string>::Tag) return "game.log";
  return static_cast<const var::Item<std::string>*>(name)->get() + ".log";
}

Destination& destination() {
  // The settings are read once, on the first call; later changes do not reach this instance.
  static Destination instance(defaultPath(), var::LogFileMaxFileSize.get(), var::LogFileMaxFiles.get(),
                              var::LogFileRotateOnOpen.get());
  return instance;
}

}  // namespace torvo::file::log

namespace torvo::modules {

Module FileLog("FileLog", {&Var, &Log}, [] { log::registerDestination(file::log::destination()); },
               [] { log::unregisterDestination(file::log::destination()); });

}  // namespace torvo::modules
