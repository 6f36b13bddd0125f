#include "base/log/Log.h"
#include "core/resource/ResourceLoaders.h"
#include "gpu/Gpu.h"

#include <cstring>

namespace torvo::resource {
namespace {

// The slot of a type whose subsystem has not installed its loader yet: the file was read and is
// reported, so nothing vanishes silently.
Loader unsupported(const char* kind) {
  return [kind](ResourceHandle, const std::string& path, ReadStream&) {
    LOG_WARN << "Unsupported resource (no " << kind << " loader): " << path;
  };
}

void handleShader(ResourceHandle handle, const std::string& path, ReadStream& stream) {
  uint16_t& shader = getShader(handle);
  const gpu::ShaderHandle created =
      gpu::createShader(gpu::copy(stream.data(), static_cast<uint32_t>(stream.size())), path);
  if (!created.isValid()) LOG_FAIL << "Failed to create shader " << path;
  shader = created.idx;
}

// The block belongs to the entry: it lives until the loader's tables are reset.
void handleRaw(ResourceHandle handle, const std::string&, ReadStream& stream) {
  auto bytes = std::make_unique<std::byte[]>(stream.size());
  std::memcpy(bytes.get(), stream.data(), stream.size());
  setRaw(handle, std::move(bytes), stream.size());
}

}  // namespace

void installDefaultLoaders(Loader (&loaders)[TypeCount]) {
  loaders[static_cast<uint8_t>(ResourceType::Atlas)] = unsupported("skeleton atlas");
  loaders[static_cast<uint8_t>(ResourceType::Audio)] = unsupported("audio bank");
  loaders[static_cast<uint8_t>(ResourceType::Font)] = unsupported("font");
  loaders[static_cast<uint8_t>(ResourceType::Shader)] = handleShader;
  loaders[static_cast<uint8_t>(ResourceType::Texture)] = handleTexture;
  loaders[static_cast<uint8_t>(ResourceType::Ldtk)] = unsupported("level file");
  loaders[static_cast<uint8_t>(ResourceType::Raw)] = handleRaw;
}

}  // namespace torvo::resource
