/*
 * Reads a JSON sprite sheet from a stream and registers one atlas region of the image for each
 * well-formed frame. A sheet that cannot be used ends the work early, while a malformed frame is
 * skipped and the rest still register.
 */
#include "base/log/Log.h"
#include "core/image/Atlases.h"
#include "core/image/ImageUtil.h"

#include <nlohmann/json.hpp>

namespace torvo {
namespace {

std::string_view imageStemOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A leading dot does not count as an extension: "a/hero.0.png" gives "hero.0", but ".png" stays
  // whole. The view points into the caller's string.
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

bool isInteger(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_number_integer();
}

}  // namespace

void loadSpriteSheet(const std::string& imagePath, ResourceHandle handle, ReadStream& sheet) {
  const auto* begin = reinterpret_cast<const char*>(sheet.data() + sheet.position());
  // With exceptions turned off, bad input yields a discarded value, tested next. Comments in the
  // JSON count as errors.
  const nlohmann::json root = nlohmann::json::parse(begin, begin + sheet.remaining(), nullptr, false, false);
  if (root.is_discarded()) {
    LOG_WARN << "Sprite sheet of " << imagePath << " is not valid JSON";
    return;
  }
  if (!root.is_object()) return;
  auto frames = root.find("frames");
  // The object form of a sheet names no frames here.
  if (frames == root.end() || !frames->is_array()) return;
  size_t index = 0;
  for (const nlohmann::json& element : *frames) {
    // Counted before the checks, so logged numbers start at 1 and include skipped frames.
    ++index;
    const auto frame = element.is_object() ? element.find("frame") : element.end();
    const auto name = element.is_object() ? element.find("filename") : element.end();
    if (!element.is_object() || frame == element.end() || !frame->is_object() || name == element.end() ||
        !name->is_string() || !isInteger(*frame, "x") || !isInteger(*frame, "y") || !isInteger(*frame, "w") ||
        !isInteger(*frame, "h")) {
      LOG_WARN << "Sprite sheet of " << imagePath << ": frame " << index << " is not a frame";
      continue;
    }
    const auto value = [&](const char* key) { return (*frame)[key].get<int32_t>(); };
    // The temporary string lives until this statement ends, so the view is still valid while it is
    // hashed.
    atlases::registerRegion(HashString(imageStemOf(name->get<std::string>())), imagePath, handle,
                            PixelRect(value("x"), value("y"), value("w"), value("h")));
  }
}

}  // namespace torvo
