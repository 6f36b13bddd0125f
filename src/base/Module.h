#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace torvo {

// A process-wide service started and stopped by reference count. Acquiring a module first
// acquires its dependencies in list order; releasing the last reference stops it and then
// releases its dependencies last first. The dependency lists are the whole structure: there is
// no table of modules. Records are static objects, built before the entry runs.
class Module {
public:
  enum class FlushResult : uint8_t { Complete = 0, Failure = 1, Pending = 2 };
  using Function = std::function<void()>;
  using FlushFunction = std::function<FlushResult()>;

  Module(const char* name, std::initializer_list<Module*> dependencies, Function start = {}, Function stop = {},
         FlushFunction flush = {});
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  void acquire();
  void release();

  // Second-phase start: runs the flush of every module in the dependency tree, depth-first
  // post-order, each once. Returns false (and queues nothing) while another flush is under way.
  bool flush();

  // Builds the application module in `storage`, acquires it and flushes it once.
  static Module& makeApplication(std::optional<Module>& storage, const char* name,
                                 std::initializer_list<Module*> dependencies, Function start = {},
                                 Function stop = {}, FlushFunction flush = {});

  const char* getName() const { return name_; }
  uint8_t getReferenceCount() const { return referenceCount_; }

private:
  static void enqueue(Module& module);
  static void runFlushQueue();
  bool isQueued() const;

  const char* name_;
  uint8_t referenceCount_ = 0;
  Function start_;
  Function stop_;
  FlushFunction flush_;
  std::vector<Module*> dependencies_;
  Module* queueLink_ = nullptr;
};

// The engine's module records, each defined beside the service it starts.
namespace modules {
extern Module Crash;       // arms the crash reporter before anything else starts
extern Module Var;         // applies the command line to the settings variables
extern Module Log;         // caps the log channels at Log.DefaultLevel
extern Module Setting;     // loads settings.json in its flush, saves it when it stops
extern Module Debug;       // attaches the console and file log destinations
extern Module Console;     // the terminal the console log writes to
extern Module ConsoleLog;  // the console log destination
extern Module FileLog;     // the file log destination
extern Module DirectoryWatcher;  // reports changes in watched folders
extern Module FileSystem;        // the virtual file system
extern Module Scene;             // the scene manager
extern Module Renderer;          // the renderer (window, passes, materials)
extern Module DebugRenderer;     // timed debug outlines
extern Module Font;              // the font cache (its stop frees fonts while the GPU runs)
extern Module Input;             // the registry of input contexts
}  // namespace modules

}  // namespace torvo
