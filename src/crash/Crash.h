#pragma once

#include <filesystem>
#include <string_view>

// The last-resort safety net: when the process crashes (a fatal signal, or an exception nobody
// caught), a report archive "crash_report.zip" is packed in the working folder with the log file
// and the two newest save data files of the folder the scripts named. Nothing is sent anywhere.
//
// A signal handler may not allocate or take locks, so everything the report needs is prepared
// ahead of time, and the packing runs in a fresh process (the report tool next to the game
// executable) started from the handler with vfork and exec.
namespace torvo::crash {

// The Crash module's start: installs the handlers on an alternate stack and prepares the report
// tool's arguments. `reportTool` defaults to "gloamwick-crash-report" beside the executable.
void setup(const std::filesystem::path& reportTool = {});

// Lua's utils.setCrashData: `folder` is the folder (relative to the working folder, as its
// virtual path reads) whose ".dat" files go into the report. `name` is kept alongside it.
void setCrashData(std::string_view name, std::string_view folder);
std::string_view crashDataName();
std::string_view crashDataFolder();

// Lua's utils.crashGame: an unrecoverable fault, handled like any other crash.
[[noreturn]] void crashGame();

// Packs the archive: the log file under its own name, then the two newest files matching "*.dat"
// at any depth below `saveFolder` (none when there are fewer than two), each stored under its path
// relative to the working folder. Returns false when the archive could not be written.
bool writeReport(const std::filesystem::path& logFile, const std::filesystem::path& saveFolder,
                 const std::filesystem::path& archive);

inline constexpr const char* ReportArchive = "crash_report.zip";
inline constexpr const char* ReportLogFile = "Gloamwick.log";

}  // namespace torvo::crash
