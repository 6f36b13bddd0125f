#include "file/FileQueries.h"
#include "file/VirtualFileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using torvo::file::FileInfo;
using torvo::file::VirtualFileSystem;

// 10 folders of 10 subfolders of 100 small files: 10,000 files, made once per run.
struct Tree {
  Tree() {
    char pattern[] = "/tmp/torvo-bench-XXXXXX";
    root = ::mkdtemp(pattern);
    for (int a = 0; a < 10; ++a) {
      for (int b = 0; b < 10; ++b) {
        const std::string folder = "level" + std::to_string(a) + "/part" + std::to_string(b) + "/";
        fs::create_directories(root / folder);
        for (int c = 0; c < 100; ++c) {
          const std::string path = folder + "file" + std::to_string(c) + ".dat";
          std::ofstream(root / path) << path;
          paths.push_back(path);
        }
      }
    }
  }
  ~Tree() { fs::remove_all(root); }

  fs::path root;
  std::vector<std::string> paths;
};

const Tree& tree() {
  static const Tree instance;
  return instance;
}

int64_t countFile(const std::string&, const FileInfo&, uint64_t) { return 0; }

// A fresh mount walked from the root: every folder is scanned on the way, once.
void FirstLazyScan(benchmark::State& state) {
  const std::string root = tree().root.string();
  for (auto _ : state) {
    VirtualFileSystem files;
    files.mount("", root, 0, 0);
    benchmark::DoNotOptimize(torvo::file::enumerate(files, "", countFile, 0, std::nullopt, torvo::file::Recursive));
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(FirstLazyScan)->Unit(benchmark::kMillisecond);

// Reference: the bare disk walk with one stat per file for its size and time.
void DiskWalkReference(benchmark::State& state) {
  for (auto _ : state) {
    uint64_t total = 0;
    for (const auto& item : fs::recursive_directory_iterator(tree().root)) {
      struct stat status {};
      if (::stat(item.path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) total += status.st_size;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(DiskWalkReference)->Unit(benchmark::kMillisecond);

// `exists` of known files in a tree already scanned: one hash lookup per path component.
void ExistsOnScannedTree(benchmark::State& state) {
  torvo::file::virtualFileSystem = std::make_shared<VirtualFileSystem>();
  torvo::file::virtualFileSystem->mount("", tree().root.string(), 0, 0);
  torvo::file::getFiles("", "*");
  const std::vector<std::string>& paths = tree().paths;
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(torvo::file::exists(paths[next]));
    if (++next == paths.size()) next = 0;
  }
  torvo::file::virtualFileSystem.reset();
}
BENCHMARK(ExistsOnScannedTree);

}  // namespace
