#pragma once

#include "base/settings/Var.h"

// The engine's compiled-in settings variables, by section. Every item may be set from outside
// (command line as Section.Key=value, settings.json, var.set).
namespace torvo::var {

extern Section Game, Graphics, Log, LogFile, Debug, Profiler;

extern Item<bool> GameEnableAutomata;
extern Item<bool> GameEnableHotReloading;
extern Item<bool> GameEnableDeveloperMode;
extern Item<bool> GameEnableSteam;
extern Item<std::string> GameName;
extern Item<std::string> GameLocaleCode;
extern Item<std::string> GameStartScene;

extern Item<int32_t> GraphicsResolutionWidth;
extern Item<int32_t> GraphicsResolutionHeight;
extern Item<int32_t> GraphicsWindowMode;  // SDL window flags
extern Item<bool> GraphicsVSync;

extern Item<int32_t> LogDefaultLevel;
extern Item<uint64_t> LogFileMaxFileSize;
extern Item<uint64_t> LogFileMaxFiles;
extern Item<bool> LogFileRotateOnOpen;

extern Item<bool> DebugEnableConsoleLogger;
extern Item<bool> DebugEnableFileLogger;

// Frame statistics: a file to write them to at exit (none: not recorded), and how many of the
// first frames (loading) they leave out.
extern Item<std::string> ProfilerFrameStats;
extern Item<int32_t> ProfilerFrameStatsSkip;

}  // namespace torvo::var
