/*
 * Builds the crash archive with libzip: the log file first, then the two newest save files found
 * below the save folder. addFile only registers an entry; libzip reads the contents during
 * zip_close, so the files must stay in place until then, and a read error shows up there. A log or
 * save that cannot be registered is skipped, and the result rests on opening and closing the
 * archive.
 */
#include "crash/Crash.h"

#include "file/FileQueries.h"

#include <zip.h>

#include <algorithm>
#include <vector>

namespace torvo::crash {
namespace {

namespace fs = std::filesystem;

bool isSaveData(const fs::path& file) { return file::matchesPattern("*.dat", file.filename().string()); }

struct SaveFile {
  fs::path path;
  fs::file_time_type modified;
};

std::vector<SaveFile> newestSaves(const fs::path& folder) {
  std::vector<SaveFile> saves;
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return saves;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file(error) || !isSaveData(it->path())) continue;
    const auto modified = it->last_write_time(error);
    if (!error) saves.push_back({it->path(), modified});
  }
  std::sort(saves.begin(), saves.end(), [](const SaveFile& a, const SaveFile& b) { return a.modified > b.modified; });
  return saves;
}

bool addFile(zip_t* archive, const fs::path& file, const std::string& name) {
  zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
  if (source == nullptr) return false;
  // The archive owns the source once the file is added, so it is freed by hand only when adding
  // fails.
  if (zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(source);
    return false;
  }
  return true;
}

}  // namespace

bool writeReport(const fs::path& logFile, const fs::path& saveFolder, const fs::path& archivePath) {
  int error = 0;
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return false;

  std::error_code fsError;
  if (fs::is_regular_file(logFile, fsError)) addFile(archive, logFile, logFile.filename().string());

  const std::vector<SaveFile> saves = newestSaves(saveFolder);
  if (saves.size() >= 2) {
    for (size_t i = 0; i < 2; ++i) addFile(archive, saves[i].path, saves[i].path.lexically_normal().generic_string());
  }
  if (zip_close(archive) != 0) {
    // A failed zip_close leaves the archive open; discarding it releases the handle without
    // another attempt to write.
    zip_discard(archive);
    return false;
  }
  return true;
}

}  // namespace torvo::crash
