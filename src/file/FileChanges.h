#pragma once

#include <cstdint>
#include <string>

// The change feed: once per frame the main loop hands the disk changes of watched folders to the
// file system (which forgets what it knew of them) and then to the change listeners, by virtual path.
namespace torvo::file {

// Called with its context and the changed file's virtual path; the result is not used.
using ChangeListener = int64_t (*)(void* context, const std::string& virtualPath);

// Listeners are called in registration order and are never removed.
void addChangeListener(ChangeListener listener, void* context);

// Changes to this file are never reported: the engine's own log and settings files live in the
// watched working folder, and reporting its own writes would feed the feed.
void ignoreChangesTo(const std::string& diskPath);

// Takes at most one batch of changes from the watcher without waiting and reports it. Changes to
// folders, to the temporary files of atomic saves and to files outside every mount are skipped.
int64_t processChanges();

}  // namespace torvo::file
