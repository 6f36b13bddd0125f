#pragma once

#include "base/stream/DataStream.h"
#include "binding/Binding.h"

#include <cstdint>
#include <functional>
#include <string_view>

// Loads and saves that run on worker tasks and report back on the main thread. A request starts
// its task at once and is named by a key, the hash_str of its path; a newer request of the same
// kind for the same path replaces a pending one (waiting for its task), and only the newer
// callback runs. Callbacks run only inside the completion calls below:
//
//   - file::process()  once per frame, just before the change feed: delivers every pending load
//                      (waiting for any still running) and every save that has finished;
//   - file::wait(key)  delivers one request at once (a load when the key has both);
//   - file::waitAll()  after the main loop, before shutdown: delivers everything.
//
// Requests and callbacks belong to the main thread; the tasks touch only the file system.
namespace torvo::file {

using LoadCallback = std::function<void(ReadStream& stream)>;
// Gets 0 when the file was saved and -1 when it was not.
using SaveCallback = std::function<void(int64_t result)>;

// Runs file::load on a worker; the callback gets the stream (empty when nothing could be read).
uint64_t loadAsync(std::string_view path, LoadCallback callback);
// The same for scripts: the Lua function gets its own copy of the stream, called protected; an
// error it raises is logged with "Failed to load file: " and goes no further.
uint64_t loadAsync(std::string_view path, binding::ProtectedFunction callback);

// Runs file::save on a worker over a copy of the stream's bytes taken now, so the caller may
// change or drop the stream at once. An empty callback completes silently.
uint64_t saveAsync(std::string_view path, const WriteStream& stream, SaveCallback callback);
// The same for scripts: the Lua function gets the result, called protected; an error it raises is
// logged with "Failed to save file: " and goes no further.
uint64_t saveAsync(std::string_view path, const WriteStream& stream, binding::ProtectedFunction callback);

void process();
void wait(uint64_t key);
void waitAll();

// How many requests are waiting to be delivered.
size_t pendingLoadCount();
size_t pendingSaveCount();

}  // namespace torvo::file
