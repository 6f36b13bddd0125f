/*
 * Joins, normalizes and splits path text, and asks the disk for a path's status.
 */
#include "file/Paths.h"

#include <algorithm>

namespace torvo::file {

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string joined;
  joined.reserve(folder.size() + 1 + name.size());
  joined.append(folder);
  // The separator is added only when missing, and an empty folder gets none, so the name does not
  // turn into an absolute path.
  if (!joined.empty() && joined.back() != '/') joined.push_back('/');
  joined.append(name);
  return joined;
}

std::string withSlashes(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

std::string_view extensionOf(std::string_view name) {
  if (isDotName(name)) return {};
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot);
}

std::filesystem::file_status queryDisk(const std::string& path, const char* step) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // A missing path may set the error code too, so the status type decides whether it counts as an
  // answer or a failure.
  if (error && status.type() != std::filesystem::file_type::not_found) {
    throw std::filesystem::filesystem_error(step, path, error);
  }
  return status;
}

}  // namespace torvo::file
