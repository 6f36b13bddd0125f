#pragma once

// The loaders of the resource types this module fills itself, and what they need of the tables.

#include "core/resource/Resource.h"

#include <memory>

namespace torvo::resource {

void installDefaultLoaders(Loader (&loaders)[TypeCount]);

// Decodes a PNG (or anything stb_image reads) into a GPU texture, or hands an Aseprite file on.
void handleTexture(ResourceHandle handle, const std::string& path, ReadStream& stream);
void setRaw(ResourceHandle handle, std::unique_ptr<std::byte[]> bytes, uint64_t size);

}  // namespace torvo::resource
