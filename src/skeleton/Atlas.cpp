// The skeleton tool's text atlas: pages separated by blank lines, each a file name line followed by
// "key: value" lines, then its regions, each a name line followed by its own "key: value" lines
// (indented in older exports). Both the older keys (xy, size, rotate: true) and the newer ones
// (bounds, rotate: 90) are read; keys the engine has no use for are passed over.

#include "skeleton/Skeleton.h"

#include <charconv>

namespace torvo::skeleton {

namespace {

std::string_view trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Comma-separated integers; false when any is not one.
bool integers(std::string_view text, std::span<int32_t> out) {
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t comma = text.find(',');
    const std::string_view part = trim(text.substr(0, comma));
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), out[i]);
    if (error != std::errc() || end != part.data() + part.size()) return false;
    if (comma == std::string_view::npos) return i + 1 == out.size();
    text.remove_prefix(comma + 1);
  }
  return true;
}

}  // namespace

const AtlasRegion* Atlas::findRegion(std::string_view name) const {
  for (const AtlasRegion& region : regions) {
    if (region.name == name) return &region;
  }
  return nullptr;
}

std::optional<Atlas> parseAtlas(std::string_view text, std::string& error) {
  Atlas atlas;
  bool pageNext = true;
  AtlasRegion* region = nullptr;
  size_t lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    const std::string_view line = trim(raw);
    if (line.empty()) {
      pageNext = true;
      region = nullptr;
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (pageNext) {
        atlas.pages.push_back({std::string(line), 0, 0});
        pageNext = false;
      } else {
        atlas.regions.push_back({});
        region = &atlas.regions.back();
        region->name = std::string(line);
        region->page = static_cast<uint32_t>(atlas.pages.size() - 1);
      }
      continue;
    }
    if (atlas.pages.empty()) {
      error = "line " + std::to_string(lineNumber) + " comes before any page";
      return std::nullopt;
    }
    const std::string_view key = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    int32_t numbers[4] = {};
    bool good = true;
    if (region == nullptr) {
      if (key == "size") {
        good = integers(value, std::span(numbers, 2));
        atlas.pages.back().width = numbers[0];
        atlas.pages.back().height = numbers[1];
      }
    } else if (key == "xy") {
      good = integers(value, std::span(numbers, 2));
      region->x = numbers[0];
      region->y = numbers[1];
    } else if (key == "size") {
      good = integers(value, std::span(numbers, 2));
      region->width = numbers[0];
      region->height = numbers[1];
    } else if (key == "bounds") {
      good = integers(value, std::span(numbers, 4));
      region->x = numbers[0];
      region->y = numbers[1];
      region->width = numbers[2];
      region->height = numbers[3];
    } else if (key == "rotate") {
      region->rotate = value == "true" || value == "90";
    } else if (key == "index") {
      good = integers(value, std::span(numbers, 1));
      region->index = numbers[0];
    }
    if (!good) {
      error = "line " + std::to_string(lineNumber) + " has a bad value for " + std::string(key);
      return std::nullopt;
    }
  }
  if (atlas.pages.empty()) {
    error = "the atlas has no page";
    return std::nullopt;
  }
  return atlas;
}

}  // namespace torvo::skeleton
