#include "base/log/Log.h"
#include "core/resource/ResourceLoaders.h"
#include "file/File.h"
#include "file/Paths.h"

#include <vector>

namespace torvo::resource {
namespace {

std::vector<ReloadListener>& reloadListeners() {
  static std::vector<ReloadListener> listeners;
  return listeners;
}

void notifyReloaded(ResourceHandle previous, ResourceHandle current) {
  for (const ReloadListener& listener : reloadListeners()) {
    try {
      listener(previous, current);
    } catch (const std::exception& error) {
      LOG_FAIL << "Resource reload listener failed: " << error.what();
    }
  }
}

// A shader is reloaded from the path its materials name ("shaders/<renderer>/<file name>"); its
// users hear of the new handle once the new shader exists.
void reloadShader(ResourceHandle previous, const std::string& path) {
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  const std::string shaderPath = getShaderPath(name);
  Loader loader = [previous, shaderLoader = getLoader(ResourceType::Shader)](ResourceHandle handle, const std::string& file, ReadStream& stream) {
    shaderLoader(handle, file, stream);
    notifyReloaded(previous, handle);
  };
  load(ResourceType::Shader, shaderPath, HashString(shaderPath), std::move(loader));
}

}  // namespace

void addReloadListener(ReloadListener listener) { reloadListeners().push_back(std::move(listener)); }

bool reloadChangedFile(const std::string& path) {
  const HashedString key = HashString(path);
  if (isImageFile(path)) {
    LOG_INFO << "Reloading texture " << path;
    release(key);
    loadByKeyAsync(ResourceType::Texture, key);
    return true;
  }
  const ResourceHandle shader = find(key);
  if (shader.isValid() && typeOf(shader) == ResourceType::Shader) {
    // An editor may truncate the file before writing it: wait for the content.
    if (file::load(path).size() == 0) return true;
    LOG_INFO << "Reloading shader " << path;
    release(key);
    reloadShader(shader, path);
    return true;
  }
  if (file::extensionOf(path) == ".ldtk") {
    release(key);
    loadByKeyAsync(ResourceType::Ldtk, key);
    return true;
  }
  return false;
}

}  // namespace torvo::resource
