#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Text helpers for the '/'-separated paths of the file layer (virtual paths and loader roots).
namespace torvo::file {

// "data/" + "a.lua" -> "data/a.lua", "." + "a.lua" -> "./a.lua"; an empty folder gives the name.
std::string joinPath(std::string_view folder, std::string_view name);

// Reads every '\\' as '/'.
std::string withSlashes(std::string_view path);

// From the last '.' of a name, as std::filesystem names it: ".zip" for "a.zip", nothing for
// ".git" or "a".
std::string_view extensionOf(std::string_view name);

// "." and "..": names that never denote a folder inside a mounted folder.
inline bool isDotName(std::string_view name) { return name == "." || name == ".."; }

// The disk's answer about a path, "not found" included; any other failure to ask raises
// std::filesystem::filesystem_error naming `step`.
std::filesystem::file_status queryDisk(const std::string& path, const char* step);

}  // namespace torvo::file
