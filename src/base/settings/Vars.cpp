/*
 * Builds the settings tree: each section and item is a global object that carries its name, and an
 * item its compiled-in default, so the defaults exist as soon as this unit's objects are
 * constructed. The Var module's start then applies the command-line items over them.
 */
#include "base/settings/Vars.h"

#include "base/Module.h"

namespace torvo::var {

// Sections before their items: this unit's objects are built in the order they appear.
Section Game("Game");
Section Graphics("Graphics");
Section Log("Log");
// Nested under Log, so its items get paths such as "Log.File.MaxFileSize". Log is passed by
// reference and has to be constructed first.
Section LogFile(Log, "File");
Section Debug("Debug");
Section Profiler("Profiler");

Item<bool> GameEnableAutomata(Game, "EnableAutomata", true);
Item<bool> GameEnableHotReloading(Game, "EnableHotReloading", true);
Item<bool> GameEnableDeveloperMode(Game, "EnableDeveloperMode", true);
Item<bool> GameEnableSteam(Game, "EnableSteam", false);
Item<std::string> GameName(Game, "Name", "Gloamwick");
Item<std::string> GameLocaleCode(Game, "LocaleCode", "en");
Item<std::string> GameStartScene(Game, "StartScene", "scenes.splash");

Item<int32_t> GraphicsResolutionWidth(Graphics, "ResolutionWidth", 1920);
Item<int32_t> GraphicsResolutionHeight(Graphics, "ResolutionHeight", 1080);
Item<int32_t> GraphicsWindowMode(Graphics, "WindowMode", 0x1001);
Item<bool> GraphicsVSync(Graphics, "VSync", true);

Item<int32_t> LogDefaultLevel(Log, "DefaultLevel", 5);
Item<bool> DebugEnableConsoleLogger(Debug, "EnableConsoleLogger", true);
Item<bool> DebugEnableFileLogger(Debug, "EnableFileLogger", true);
Item<uint64_t> LogFileMaxFileSize(LogFile, "MaxFileSize", 0x500000);
Item<uint64_t> LogFileMaxFiles(LogFile, "MaxFiles", 3);
Item<bool> LogFileRotateOnOpen(LogFile, "RotateOnOpen", true);

Item<std::string> ProfilerFrameStats(Profiler, "FrameStats", "");
Item<int32_t> ProfilerFrameStatsSkip(Profiler, "FrameStatsSkip", 0);

}  // namespace torvo::var

namespace torvo::modules {

// Only the start callback does work; the next one is empty, and the flush reports Complete at once
// because nothing is pending here.
Module Var("Var", {}, var::applyCommandLine, [] {}, [] { return Module::FlushResult::Complete; });

}  // namespace torvo::modules
