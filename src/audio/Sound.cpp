/*
 * Turns a sound file held in memory into interleaved stereo floats at the rate the mixer runs at.
 * libsndfile pulls the bytes through a set of callbacks that share one read cursor, and the
 * decoded frames are gathered at the file's own rate and channel count. An SDL audio stream then
 * converts them in a single pass, and the result is trimmed to the length the source should have
 * at the new rate. All state lives within one call.
 */
#include "audio/Sound.h"

#include <SDL2/SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace torvo::audio {
namespace {

// libsndfile reads the file from memory through these.
struct MemoryFile {
  // A view only: the caller's bytes must stay in place until the file is closed.
  std::span<const std::byte> bytes;
  sf_count_t position = 0;
};

sf_count_t length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

// Keeps position between 0 and the size, which read() depends on. In a 100-byte file, -10 from the
// end moves to 90; a target of 101 returns -1 and leaves the cursor where it was.
sf_count_t seek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(file->bytes.size());
  sf_count_t target = offset;
  if (whence == SEEK_CUR) target += file->position;
  else if (whence == SEEK_END) target += size;
  if (target < 0 || target > size) return -1;
  file->position = target;
  return target;
}

sf_count_t read(void* out, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(file->bytes.size());
  // A short count tells libsndfile the data has ended: at position 90 of 100, a request for 4096
  // copies 10 bytes, and the next one copies 0.
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - file->position);
  std::memcpy(out, file->bytes.data() + file->position, static_cast<size_t>(n));
  file->position += n;
  return n;
}

sf_count_t write(const void*, sf_count_t, void*) { return 0; }
sf_count_t tell(void* user) { return static_cast<MemoryFile*>(user)->position; }

struct SndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
struct StreamFreer {
  void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

}  // namespace

std::shared_ptr<const Sound> decodeSound(std::span<const std::byte> bytes, int rate, std::string* error) {
  // Declared before `file`, so it is destroyed after it and the callbacks still have their cursor
  // while the file closes.
  MemoryFile memory{bytes};
  SF_VIRTUAL_IO io{&length, &seek, &read, &write, &tell};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &memory));
  if (!file) {
    *error = sf_strerror(nullptr);
    return nullptr;
  }
  // Checked before the channel count sizes the block and the sample rate becomes a divisor.
  if (info.channels <= 0 || info.channels > 8 || info.samplerate <= 0) {
    *error = "unsupported channel count or rate";
    return nullptr;
  }
  // Frames are read in blocks: some formats do not know their length before the end.
  std::vector<float> decoded;
  constexpr sf_count_t Block = 4096;
  std::vector<float> block(static_cast<size_t>(Block * info.channels));
  for (;;) {
    const sf_count_t frames = sf_readf_float(file.get(), block.data(), Block);
    if (frames <= 0) break;
    decoded.insert(decoded.end(), block.begin(), block.begin() + frames * info.channels);
  }
  // The loop above ends on a read error as well as at the end of the file; only this test tells
  // them apart.
  if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
    *error = sf_strerror(file.get());
    return nullptr;
  }

  auto sound = std::make_shared<Sound>();
  // A file without frames is a valid sound of length 0, not a failure.
  if (decoded.empty()) return sound;
  std::unique_ptr<SDL_AudioStream, StreamFreer> stream(
      SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(info.channels), info.samplerate, AUDIO_F32SYS, 2, rate));
  if (!stream) {
    *error = SDL_GetError();
    return nullptr;
  }
  // The resampler holds back a tail that flushing does not give out: silence pushed after the
  // sound carries the tail through, and the output is cut to the sound's own length.
  const auto frames = static_cast<int64_t>(decoded.size()) / info.channels;
  // Half the divisor is added to round to the nearest frame: 1000 frames from 44100 to 48000 Hz
  // give 1088. It has to be computed before the padding lengthens `decoded`.
  const auto length = static_cast<size_t>((frames * rate + info.samplerate / 2) / info.samplerate);
  // A quarter of a second of silence, counted in whole frames times channels.
  decoded.resize(decoded.size() + static_cast<size_t>(info.samplerate / 4 * info.channels), 0.0f);
  if (SDL_AudioStreamPut(stream.get(), decoded.data(), static_cast<int>(decoded.size() * sizeof(float))) != 0 ||
      SDL_AudioStreamFlush(stream.get()) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  const int available = SDL_AudioStreamAvailable(stream.get());
  // SDL counts bytes; dividing and multiplying by 2 keeps whole stereo frames.
  sound->samples.resize(static_cast<size_t>(available) / sizeof(float) / 2 * 2);
  const int got = SDL_AudioStreamGet(stream.get(), sound->samples.data(),
                                     static_cast<int>(sound->samples.size() * sizeof(float)));
  sound->samples.resize(std::min(static_cast<size_t>(std::max(got, 0)) / sizeof(float) / 2, length) * 2);
  return sound;
}

}  // namespace torvo::audio
