#include "base/log/Log.h"
#include "base/settings/Vars.h"
#include "core/image/Atlases.h"
#include "core/resource/Resource.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace torvo::atlases {
namespace {

namespace fs = std::filesystem;

// The disk file of a region's source when it is an image inside the data folder; empty otherwise.
// The text comes from scripts, so it may not climb out of data/ or name anything but an image.
std::string imageInsideData(std::string_view source) {
  if (source.empty() || source.front() == '/' || source.find('\0') != std::string_view::npos) return {};
  if (!resource::isImageFile(source)) return {};
  std::error_code error;
  const fs::path data = fs::weakly_canonical(fs::absolute("data", error), error);
  if (error) return {};
  const fs::path file = fs::weakly_canonical(data / fs::path(source), error);
  if (error || !fs::is_regular_file(file, error)) return {};
  const auto [dataEnd, unused] = std::mismatch(data.begin(), data.end(), file.begin(), file.end());
  if (dataEnd != data.end()) return {};
  return file.string();
}

}  // namespace

uint16_t add(const HashedString& key, std::string_view source, const PixelRect& rect) {
  const ResourceHandle texture = resource::loadAsync(resource::ResourceType::Texture, source);
  return registerRegion(key, source, texture, rect);
}

void openSource(uint16_t id) {
  const AtlasRegion* region = find(id);
  if (region == nullptr) return;
  if (!var::GameEnableDeveloperMode.get()) {
    LOG_WARN << "atlases.openSource is only available in developer mode";
    return;
  }
  const std::string path = imageInsideData(region->source);
  if (path.empty()) {
    LOG_WARN << "atlases.openSource refused: \"" << region->source << "\" is not an image inside data/";
    return;
  }
  LOG_INFO << "Opening " << path;
  std::string program = "xdg-open";
  char* const argv[] = {program.data(), const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  if (const int error = posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ); error != 0) {
    LOG_WARN << "Could not start xdg-open: " << std::strerror(error);
    return;
  }
  // Reaped in the background so the viewer never becomes a zombie of the game.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
}

}  // namespace torvo::atlases
