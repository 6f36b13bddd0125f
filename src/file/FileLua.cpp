#include "file/File.h"
#include "file/FileAsync.h"
#include "file/FileInfo.h"
#include "file/FileQueries.h"
#include "scripting/LuaApi.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvo {

// The global table `file`: whole-file loads and saves (also asynchronous, completed by the main
// loop), text saves to disk paths, and queries. Listings are Lua tables of FileInfo copies, so a
// record a script keeps stays valid after the list is gone.
void lua_expose_usertypes_File(binding::StateView state) {
  using file::FileInfo;
  state.usertype<FileInfo>("FileInfo")
      .fn("name", [](const FileInfo& info) { return info.name; })
      .fn("size", [](const FileInfo& info) { return info.size; })
      .fn("modifiedTime", [](const FileInfo& info) { return info.modifiedTime; });

  // The flag of the text saves is accepted for the scripts' sake and has no effect.
  using Flag = std::optional<binding::Object>;
  state.table("file")
      .fn("load", [](std::string_view path) { return file::load(path); })
      .fn("loadAsync",
          [](std::string_view path, std::optional<binding::ProtectedFunction> callback) {
            return file::loadAsync(path, callback ? std::move(*callback) : binding::ProtectedFunction());
          })
      .fn("save", [](std::string_view path, const WriteStream& stream) { return file::save(path, stream); })
      .fn("saveAsync",
          [](std::string_view path, const WriteStream& stream, std::optional<binding::ProtectedFunction> callback) {
            return file::saveAsync(path, stream, callback ? std::move(*callback) : binding::ProtectedFunction());
          })
      .fn("saveSimple", [](const std::string& path, std::string_view text, Flag) { file::saveSimple(path, text); })
      .fn("saveTempMove",
          [](const std::string& path, std::string_view text, Flag) { return file::saveTempMove(path, text); })
      .fn("exists", [](std::string_view path) { return file::exists(path); })
      .fn("remove", [](std::string_view path) { return file::remove(path); })
      .fn("getFiles",
          [](std::string_view directory) { return file::getFiles(directory); },
          [](std::string_view directory, std::string_view pattern) { return file::getFiles(directory, pattern); });
}

}  // namespace torvo
