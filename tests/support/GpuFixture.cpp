/*
 * Gives GPU tests a hidden window with the device running on it, helpers that draw plain
 * rectangles, and ways to read the pixels back. A test sets a view's projection with pixelView,
 * submits rectangles, and gets an Image from the back buffer or from a texture. Colours are
 * written as 0xRRGGBBAA and pass through abgr on their way into a vertex. The recording fixture
 * starts the same device without a window.
 */
#include "support/GpuFixture.h"

#include "support/GpuDriver.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace torvo::gpu::test {

uint32_t Image::at(uint32_t x, uint32_t y) const {
  const uint8_t* p = &pixels[(size_t{y} * width + x) * 4];
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Compares channel by channel, because close numbers can be far apart as colours: 0x10FF0000 and
// 0x11000000 differ by 255 in green.
bool near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int x = static_cast<int>((a >> shift) & 0xFF);
    const int y = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(x - y) > tolerance) return false;
  }
  return true;
}

std::string hex(uint32_t rgba) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", rgba);
  return text;
}

// Reverses the byte order: 0x11223344 becomes 0x44332211, which a little-endian machine stores as
// 11 22 33 44, that is r, g, b, a.
uint32_t abgr(uint32_t rgba) {
  return ((rgba >> 24) & 0xFF) | (((rgba >> 16) & 0xFF) << 8) | (((rgba >> 8) & 0xFF) << 16) | ((rgba & 0xFF) << 24);
}

const VertexLayout& colorLayout() {
  // Has to match ColorVertex: three floats take 12 bytes and the four colour bytes bring it to 16.
  static const VertexLayout layout =
      VertexLayout{}.add(Attrib::Position, 3, AttribType::Float).add(Attrib::Color0, 4, AttribType::Uint8, true);
  return layout;
}

void GpuTest::SetUp() {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  window = createWindow("gpu test", 0, 0, Width, Height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  Init settings;
  settings.window = window;
  settings.width = Width;
  settings.height = Height;
  ASSERT_TRUE(init(settings));
  torvo::test::keepGpuDriverLoaded();
}

// Runs even when an assertion in SetUp failed, so the window may be null. The device goes first,
// while its window still exists.
void GpuTest::TearDown() {
  shutdown();
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ProgramHandle GpuTest::program(const char* vertex, const char* fragment) {
  const ShaderHandle vs = createShader(copy(vertex, static_cast<uint32_t>(std::strlen(vertex))), "test.vs");
  const ShaderHandle fs = createShader(copy(fragment, static_cast<uint32_t>(std::strlen(fragment))), "test.fs");
  return createProgram(vs, fs, true);
}

ProgramHandle GpuTest::colorProgram() { return program(ColorVertexShader, ColorFragmentShader); }

void GpuTest::pixelView(ViewId view, uint32_t width, uint32_t height) {
  float projection[16];
  // Bottom is the height and top is 0, which makes y grow downwards.
  orthographic(projection, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f, 0.0f,
               true);
  setViewTransform(view, nullptr, projection);
}

void GpuTest::drawRect(ViewId view, ProgramHandle program, float x, float y, float width, float height,
                       uint32_t rgba, uint64_t drawState, float z) {
  TransientVertexBuffer buffer;
  allocTransientVertexBuffer(&buffer, 6, colorLayout());
  // With fewer than six vertices this returns from the function, before the copy below could write
  // past the buffer.
  ASSERT_EQ(buffer.count, 6u);
  const uint32_t color = abgr(rgba);
  const ColorVertex vertices[6] = {
      {x, y, z, color},         {x, y + height, z, color}, {x + width, y, z, color},
      {x + width, y, z, color}, {x, y + height, z, color}, {x + width, y + height, z, color},
  };
  std::memcpy(buffer.data, vertices, sizeof vertices);
  setVertexBuffer(&buffer);
  setState(drawState);
  submit(view, program);
}

void RecordingTest::start(uint32_t transientBufferSize) {
  // SetUp has already started the device when a test calls this again for another buffer size, so
  // the running one is ended first.
  shutdown();
  Init settings;
  settings.backend = Backend::Recording;
  settings.width = 320;
  settings.height = 200;
  settings.transientBufferSize = transientBufferSize;
  ASSERT_TRUE(init(settings));
}

Image GpuTest::frameAndScreenShot() {
  Image image;
  // The callback writes to a local by reference, so it has to run within frame() below.
  requestScreenShot([&image](uint32_t width, uint32_t height, const uint8_t* rgba) {
    image.width = width;
    image.height = height;
    image.pixels.assign(rgba, rgba + size_t{width} * height * 4);
  });
  frame();
  return image;
}

Image GpuTest::readColor(TextureHandle texture) {
  const TextureInfo info = getTextureInfo(texture);
  Image image;
  image.width = info.width;
  image.height = info.height;
  std::vector<uint8_t> texels(size_t{info.width} * info.height * 4);
  EXPECT_TRUE(readTexture(texture, texels.data(), static_cast<uint32_t>(texels.size())));
  image.pixels.resize(texels.size());
  const size_t row = size_t{info.width} * 4;
  // Turns the rows over: in a texture of 48 rows, image row 0 comes from texture row 47.
  for (uint32_t y = 0; y < info.height; ++y)
    std::memcpy(&image.pixels[y * row], &texels[(info.height - 1 - y) * row], row);
  return image;
}

}  // namespace torvo::gpu::test
