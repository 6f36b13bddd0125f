#pragma once

// Hand-made parts of a world drawn as pixel images: each colour of the image names a rule, a pair
// of tiles to write or a script function to call for that cell, one pixel per tile.

#include "base/math/Vector.h"
#include "binding/Binding.h"

#include <string>

namespace torvo {
class TileMap;
}

namespace torvo::terraform {

// Images larger than this on a side are refused before they are decoded.
inline constexpr int32_t MaxImageSide = 8192;

// Stamps the image at `path` (virtual file system) with its top-left pixel on `offset`. A file
// that is missing, does not decode or is too large is logged and stamps nothing; pixels that fall
// outside a map write nothing there.
void applyImage(const std::string& path, const TileVector& offset, TileMap& ground, TileMap& backwall, const binding::Table& rules);

}  // namespace torvo::terraform
