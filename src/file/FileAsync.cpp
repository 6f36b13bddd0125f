#include "file/FileAsync.h"

#include "base/HashedString.h"
#include "base/log/Log.h"
#include "file/File.h"
#include "profiler/Profiler.h"
#include "scripting/Sol.h"

#include <absl/container/node_hash_map.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace torvo::file {
namespace {

struct LoadRequest {
  std::future<ReadStream> result;
  LoadCallback callback;
  binding::ProtectedFunction luaCallback;
};

struct SaveRequest {
  std::future<int64_t> result;
  SaveCallback callback;
};

// Main thread only; the tasks never see them. Never destroyed: a request still pending when the
// process exits must not release its Lua references after the thread's state has closed.
absl::node_hash_map<uint64_t, LoadRequest>& pendingLoads() {
  static auto* requests = new absl::node_hash_map<uint64_t, LoadRequest>();
  return *requests;
}

absl::node_hash_map<uint64_t, SaveRequest>& pendingSaves() {
  static auto* requests = new absl::node_hash_map<uint64_t, SaveRequest>();
  return *requests;
}

// Runs a request's work on a worker thread of its own; the log line buffer the work may have made
// for that thread is freed with it.
template <class Work>
auto startTask(Work work) {
  return std::async(std::launch::async, [work = std::move(work)]() mutable {
    auto result = work();
    log::releaseThreadBuffer();
    return result;
  });
}

uint64_t startLoad(std::string_view path, LoadCallback callback, binding::ProtectedFunction luaCallback) {
  const uint64_t key = hash_str(path);
  // A newer request replaces the pending one: its callbacks are dropped uncalled, and its task is
  // waited for (erasing the request does that) before the new one starts.
  pendingLoads().erase(key);
  pendingLoads()[key] = LoadRequest{startTask([path = std::string(path)] { return load(path); }), std::move(callback),
                                    std::move(luaCallback)};
  return key;
}

// A task that ended by raising is reported and counts as a failure.
ReadStream take(std::future<ReadStream>& result, uint64_t key) {
  try {
    return result.get();
  } catch (const std::exception& error) {
    LOG_WARN << "File load " << key << " failed: " << error.what();
    return ReadStream(nullptr, 0);
  }
}

int64_t take(std::future<int64_t>& result, uint64_t key) {
  try {
    return result.get();
  } catch (const std::exception& error) {
    LOG_WARN << "File save " << key << " failed: " << error.what();
    return -1;
  }
}

// Each request leaves its map before its callback runs, so a callback may start new requests
// (delivered by a later completion call) and a throwing callback loses no other request.
bool completeLoad(uint64_t key) {
  auto node = pendingLoads().extract(key);
  if (node.empty()) return false;
  LoadRequest& request = node.mapped();
  ReadStream stream = take(request.result, key);
  if (request.callback) {
    request.callback(stream);
  } else if (request.luaCallback.valid()) {
    callLua("Failed to load file: ", request.luaCallback, ReadStream(stream.owner(), stream.data(), stream.size()));
  }
  return true;
}

bool isFinished(const std::future<int64_t>& result) {
  return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void completeSave(uint64_t key, bool onlyFinished) {
  auto found = pendingSaves().find(key);
  if (found == pendingSaves().end() || (onlyFinished && !isFinished(found->second.result))) return;
  auto node = pendingSaves().extract(found);
  SaveRequest& request = node.mapped();
  const int64_t result = take(request.result, key);
  if (request.callback) request.callback(result);
}

template <class Map>
std::vector<uint64_t> keysOf(const Map& map) {
  std::vector<uint64_t> keys;
  keys.reserve(map.size());
  for (const auto& [key, request] : map) keys.push_back(key);
  return keys;
}

}  // namespace

uint64_t loadAsync(std::string_view path, LoadCallback callback) {
  return startLoad(path, std::move(callback), {});
}

uint64_t loadAsync(std::string_view path, binding::ProtectedFunction callback) {
  return startLoad(path, {}, std::move(callback));
}

uint64_t saveAsync(std::string_view path, const WriteStream& stream, SaveCallback callback) {
  profiler::Zone zone("File::saveAsync");
  const uint64_t key = hash_str(path);
  // As for loads; waiting first also makes two saves of one path land in the order they were made.
  pendingSaves().erase(key);
  std::future<int64_t> result;
  {
    profiler::Zone creating("Creating future");
    if (stream.failed()) {
      // Refused at once (and logged) by the save itself.
      std::promise<int64_t> refused;
      refused.set_value(save(path, stream));
      result = refused.get_future();
    } else {
      // The worker gets its own copy: the script may change or drop its stream right away.
      auto bytes = std::make_unique_for_overwrite<std::byte[]>(stream.size());
      if (stream.size() > 0) std::memcpy(bytes.get(), stream.data(), stream.size());
      result = startTask([path = std::string(path), bytes = std::move(bytes), size = stream.size()] {
        return save(path, std::span<const std::byte>(bytes.get(), size));
      });
    }
  }
  profiler::Zone setting("Setting active save");
  pendingSaves()[key] = SaveRequest{std::move(result), std::move(callback)};
  return key;
}

uint64_t saveAsync(std::string_view path, const WriteStream& stream, binding::ProtectedFunction callback) {
  SaveCallback report;
  if (callback.valid()) {
    report = [function = std::move(callback)](int64_t result) { callLua("Failed to save file: ", function, result); };
  }
  return saveAsync(path, stream, std::move(report));
}

void process() {
  profiler::Zone zone("File::process");
  for (uint64_t key : keysOf(pendingLoads())) completeLoad(key);
  for (uint64_t key : keysOf(pendingSaves())) completeSave(key, true);
}

void wait(uint64_t key) {
  profiler::Zone zone("File::wait");
  if (!completeLoad(key)) completeSave(key, false);
}

void waitAll() {
  profiler::Zone zone("File::waitAll");
  // Callbacks may start further requests; they are delivered too, so nothing is left pending.
  while (!pendingLoads().empty() || !pendingSaves().empty()) {
    for (uint64_t key : keysOf(pendingLoads())) completeLoad(key);
    for (uint64_t key : keysOf(pendingSaves())) completeSave(key, false);
  }
}

size_t pendingLoadCount() {
  return pendingLoads().size();
}

size_t pendingSaveCount() {
  return pendingSaves().size();
}

}  // namespace torvo::file
