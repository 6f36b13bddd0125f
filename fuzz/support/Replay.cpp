// A fuzz target's entry point without libFuzzer: every file in the directory given on the command
// line goes once through LLVMFuzzerTestOneInput. Ordinary builds link each target with this, so a
// target that stops compiling, or a seed that crashes the engine again, fails their tests.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> seedsIn(const fs::path& directory, std::error_code& error) {
  std::vector<fs::path> seeds;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) seeds.push_back(it->path());
  }
  // Directory order differs between file systems; a fixed order makes a failing run repeatable.
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed directory>\n", argv[0]);
    return 2;
  }
  std::error_code error;
  const std::vector<fs::path> seeds = seedsIn(argv[1], error);
  if (error) {
    std::fprintf(stderr, "cannot read the seed directory %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "no seeds in %s\n", argv[1]);
    return 1;
  }
  for (const fs::path& seed : seeds) {
    // Named before it runs, so that a crash names its input.
    std::printf("%s\n", seed.c_str());
    std::fflush(stdout);
    std::ifstream file(seed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
      std::fprintf(stderr, "cannot read %s\n", seed.c_str());
      return 1;
    }
    // A buffer of exactly the input's size, as libFuzzer gives it: a read past the end is one the
    // sanitizer reports.
    auto data = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
  }
  std::printf("%zu seeds replayed\n", seeds.size());
  return 0;
}
