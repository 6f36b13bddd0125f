#pragma once

#include "base/log/Log.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The log file ("Gloamwick.log" from the compiled Game.Name) in the working folder. Opening it
// rotates a non-empty log of the previous run into numbered copies (Gloamwick.1.log, ...).
namespace torvo::file::log {

class LogFile {
public:
  ~LogFile() { close(); }
  // Up to five attempts; creates missing parent folders. "wb" when truncating, else "ab".
  bool open(const std::string& path, bool truncate);
  void close();
  bool isOpen() const { return handle_ != nullptr; }
  FILE* handle() const { return handle_; }
  const std::string& path() const { return path_; }

  static constexpr int Tries = 5;

private:
  FILE* handle_ = nullptr;
  std::string path_;
};

class Destination final : public torvo::log::Destination {
public:
  Destination(std::string path, uint64_t maxFileSize, uint64_t maxFiles, bool rotateOnOpen);

  // "MM/DD/YYYY HH:MM:SS:mmm [Channel] text\r\n" in local time; each line is flushed to disk.
  void write(const torvo::log::Message& message) override;
  bool flush() override;

  // Moves the older logs one number up and starts an empty current log. When a rename fails the
  // current log is kept and appended to, never truncated.
  void rotate();
  // path for n = 0, else stem + "." + n + extension ("logs/game.log" -> "logs/game.2.log").
  std::string rotatedName(uint64_t n) const;

  const std::string& path() const { return path_; }
  uint64_t currentSize() const { return currentSize_; }
  bool isOpen() const { return file_.isOpen(); }

private:
  std::string path_;
  uint64_t maxFileSize_;
  uint64_t maxFiles_;
  uint64_t currentSize_ = 0;
  LogFile file_;
};

// The game's log file, built from the compiled defaults of Game.Name and Log.File.* on first use.
// The entry builds it before the command line is applied, so it rotates on every start.
Destination& destination();

// "name.log" for a Game.Name of text type, "game.log" otherwise.
std::string defaultPath();

}  // namespace torvo::file::log
