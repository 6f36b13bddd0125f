// Frames per second drawing textured, alpha-blended quads at 1280 x 720: instanced through the
// graphics layer (80-byte records in transient instance memory, one submit per chunk) against the
// same quads drawn with one plain OpenGL call each. Arguments: quad count and quad side in pixels
// (16, a sprite; 2, where filling costs next to nothing and the submission shows). Every frame is
// presented and finished. Without a display SDL_VIDEODRIVER=offscreen is used.

#include "gpu/Gpu.h"
#include "gpu/gl/Functions.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace torvo;

constexpr int Width = 1280, Height = 720;

// One quad before it is expanded: top left corner, texture corner and packed colour. The side
// length is the same for all quads of a run and is kept outside.
struct Quad {
  float x, y, u, v;
  uint32_t abgr;
};

std::vector<Quad> makeQuads(size_t count, int size) {
  std::vector<Quad> quads(count);
  for (size_t i = 0; i < count; ++i) {
    // The strides scatter the quads, and the remainder keeps them wholly inside the window. With
    // size 16, quad 100 lands at x = 3700 % 1264 = 1172 and y = (9100 + 1) % 704 = 653.
    quads[i].x = static_cast<float>((i * 37) % static_cast<size_t>(Width - size));
    quads[i].y = static_cast<float>((i * 91 + i / 97) % static_cast<size_t>(Height - size));
    // The texture is used as 4 by 4 cells of a quarter each: quad 6 takes u = 0.5 and v = 0.25.
    quads[i].u = static_cast<float>(i % 4) * 0.25f;
    quads[i].v = static_cast<float>((i / 4) % 4) * 0.25f;
    // The top byte 0xC0 gives an alpha of about 0.75, so every quad really blends. At most 63 is
    // taken from the low byte, red, which stays at 192 or more and never borrows from green.
    quads[i].abgr = 0xC0FFFFFFu - static_cast<uint32_t>(i % 64);
  }
  return quads;
}

// Stretches the unit quad to each instance's rectangle. The last two inputs are multiplied by
// zero: they add nothing to the colour but are still named in the shader, so the full 80-byte
// record is described.
constexpr const char* InstancedVertexShader = R"(#version 330 core
in vec3 a_position;
in vec4 i_data0;  // x, y, width, height
in vec4 i_data1;  // u, v, u size, v size
in vec4 i_data2;  // colour
in vec4 i_data3;
in vec4 i_data4;
uniform mat4 u_viewProj;
out vec2 v_texcoord;
out vec4 v_color;
void main() {
  v_texcoord = i_data1.xy + a_position.xy * i_data1.zw;
  v_color = i_data2 + (i_data3 + i_data4) * 0.0;
  gl_Position = u_viewProj * vec4(i_data0.xy + a_position.xy * i_data0.zw, 0.0, 1.0);
})";

// Takes finished corners, since the plain path computes them on the CPU. The fragment shader is
// the same for both paths.
constexpr const char* PlainVertexShader = R"(#version 330 core
in vec3 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;
uniform mat4 u_viewProj;
out vec2 v_texcoord;
out vec4 v_color;
void main() {
  v_texcoord = a_texcoord0;
  v_color = a_color0;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
})";

constexpr const char* FragmentShader = R"(#version 330 core
in vec2 v_texcoord;
in vec4 v_color;
uniform sampler2D s_texture;
out vec4 fragColor;
void main() { fragColor = texture(s_texture, v_texcoord) * v_color; })";

// The window, the layer and the resources both ways share.
struct Scene {
  // Doubles as the success flag: it stays null, or is set back to null, when any step of the setup
  // fails, and both benchmarks test it before drawing.
  SDL_Window* window = nullptr;
  gpu::TextureHandle texture;
  gpu::UniformHandle sampler;
  gpu::ProgramHandle instanced;
  gpu::VertexBufferHandle unitQuad;
  gpu::IndexBufferHandle quadIndices;
  float projection[16];

  Scene() {
    // The final 0 leaves a driver that the caller has already chosen in place.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    window = gpu::createWindow("bench", 0, 0, Width, Height, SDL_WINDOW_HIDDEN);
    gpu::Init settings;
    settings.window = window;
    settings.width = Width;
    settings.height = Height;
    settings.vsync = false;
    if (!window || !gpu::init(settings)) {
      window = nullptr;
      return;
    }
    std::vector<uint8_t> texels(64 * 64 * 4);
    for (size_t i = 0; i < 64 * 64; ++i) {
      // The cast wraps at 256. Texel 65, row 1 and column 1, gets red 455 - 256 = 199, green 4 and
      // blue 251. Alpha is full, so transparency comes from the quad colour alone.
      texels[i * 4 + 0] = static_cast<uint8_t>(i * 7);
      texels[i * 4 + 1] = static_cast<uint8_t>(i / 64 * 4);
      texels[i * 4 + 2] = static_cast<uint8_t>(255 - i % 64 * 4);
      texels[i * 4 + 3] = 255;
    }
    texture = gpu::createTexture2D(64, 64, gpu::TextureFormat::RGBA8, gpu::sampler::Point,
                                   gpu::copy(texels.data(), static_cast<uint32_t>(texels.size())));
    sampler = gpu::createUniform("s_texture", gpu::UniformType::Sampler);
    instanced = program(InstancedVertexShader);
    const float corners[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // Two triangles over the four corners, 2-1-0 and 3-2-0, sharing the diagonal from 0 to 2.
    const uint16_t indices[6] = {2, 1, 0, 3, 2, 0};
    unitQuad = gpu::createVertexBuffer(gpu::copy(corners, sizeof corners),
                                       gpu::VertexLayout{}.add(gpu::Attrib::Position, 3, gpu::AttribType::Float));
    quadIndices = gpu::createIndexBuffer(gpu::copy(indices, sizeof indices));
    // Height is passed before 0 for the vertical range, so y grows downwards from the top edge and
    // positions are plain window pixels.
    gpu::orthographic(projection, 0, Width, Height, 0, -1, 1, 0, true);
  }

  static gpu::ProgramHandle program(const char* vertex) {
    return gpu::createProgram(gpu::createShader(gpu::copy(vertex, static_cast<uint32_t>(std::strlen(vertex)))),
                              gpu::createShader(gpu::copy(FragmentShader, static_cast<uint32_t>(std::strlen(FragmentShader)))),
                              true);
  }
};

// Created on the first call, so the window and context exist only once and both benchmarks draw
// with the same resources.
Scene& scene() {
  static Scene instance;
  return instance;
}

void InstancedThroughTheLayer(benchmark::State& state) {
  Scene& s = scene();
  if (!s.window) return state.SkipWithError("no OpenGL window");
  const std::vector<Quad> quads = makeQuads(static_cast<size_t>(state.range(0)), static_cast<int>(state.range(1)));
  const auto side = static_cast<float>(state.range(1));
  // The grey 0x30 is 48 of 255, about 0.19, the value the plain path clears to.
  gpu::setViewClear(0, gpu::clear::Color | gpu::clear::Depth, 0x303030FF);
  gpu::setViewTransform(0, nullptr, s.projection);
  gpu::setViewMode(0, gpu::ViewMode::DepthAscending);
  for (auto _ : state) {
    size_t done = 0;
    while (done < quads.size()) {
      // May grant fewer records than asked for, so the quads go out in chunks and `done` marks
      // where the next one starts.
      const uint32_t count = gpu::getAvailInstanceDataBuffer(static_cast<uint32_t>(quads.size() - done), 80);
      // Without room for a single record `done` would not advance and the loop would never end.
      if (count == 0) break;
      gpu::InstanceDataBuffer instances;
      gpu::allocInstanceDataBuffer(&instances, count, 80);
      for (uint32_t i = 0; i < count; ++i) {
        const Quad& quad = quads[done + i];
        // A record is 80 bytes, 20 floats, read by the shader as five vec4 inputs. The stride
        // here, in the allocation and in the availability query must agree.
        float* record = reinterpret_cast<float*>(instances.data + size_t{i} * 80);
        record[0] = quad.x, record[1] = quad.y, record[2] = side, record[3] = side;
        record[4] = quad.u, record[5] = quad.v, record[6] = 0.25f, record[7] = 0.25f;
        // Unpacks from the low byte up, giving red, green, blue, alpha. An alpha byte of 0xC0
        // becomes 192 / 255, about 0.75.
        for (int c = 0; c < 4; ++c) record[8 + c] = static_cast<float>((quad.abgr >> (8 * c)) & 0xFF) / 255.0f;
        // Clears floats 12 to 19. The shader multiplies them by zero, but leftover bytes that form
        // a NaN or an infinity would still spoil the colour.
        std::memset(record + 12, 0, 32);
      }
      gpu::setVertexBuffer(s.unitQuad);
      gpu::setIndexBuffer(s.quadIndices);
      gpu::setInstanceDataBuffer(&instances);
      gpu::setTexture(0, s.sampler, s.texture);
      gpu::setState(gpu::state::WriteRgb | gpu::state::WriteA | gpu::state::BlendAlpha);
      gpu::submit(0, s.instanced);
      done += count;
    }
    gpu::frame();
    // Waits until the GPU is done, so that the time covers the drawing and not just the queueing
    // of commands.
    gpu::gl::glFinish();
  }
  // As a rate, the iteration count is divided by the measured time, which gives frames per second.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Runs four cases, both counts at both sides. Real time is used because waiting for the GPU costs
// little CPU time, and the two-second minimum steadies the slow cases.
void quadArguments(benchmark::internal::Benchmark* benchmark) {
  for (int size : {16, 2})
    for (int count : {10000, 100000}) benchmark->Args({count, size});
  benchmark->ArgNames({"quads", "side"})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}

BENCHMARK(InstancedThroughTheLayer)->Apply(quadArguments);

// The same quads as four vertices each, uploaded once per frame, drawn with one
// glDrawElementsBaseVertex per quad; straight OpenGL on the layer's context.
void OneGlCallPerQuad(benchmark::State& state) {
  using namespace gpu::gl;
  Scene& s = scene();
  if (!s.window) return state.SkipWithError("no OpenGL window");
  const std::vector<Quad> quads = makeQuads(static_cast<size_t>(state.range(0)), static_cast<int>(state.range(1)));
  const auto side = static_cast<float>(state.range(1));

  // The layer shares this context, so its vertex array is remembered and bound again at the end.
  // The index buffer binding below is stored in the benchmark's own vertex array and leaves the
  // layer's alone.
  GLint layerVertexArray = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &layerVertexArray);
  GLuint vertexArray = 0, vertices = 0, indices = 0;
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  glGenBuffers(1, &vertices);
  glGenBuffers(1, &indices);
  const uint16_t quadIndices[6] = {2, 1, 0, 3, 2, 0};
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quadIndices, quadIndices, GL_STATIC_DRAW);

  const auto compile = [](GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
  };
  const GLuint program = glCreateProgram();
  const GLuint vs = compile(GL_VERTEX_SHADER, PlainVertexShader), fs = compile(GL_FRAGMENT_SHADER, FragmentShader);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Locations take effect at link time, so they are bound before it. The attribute pointers in the
  // loop rely on these numbers: 0 position, 1 colour, 2 texture coordinate.
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_color0");
  glBindAttribLocation(program, 2, "a_texcoord0");
  glLinkProgram(program);
  // The linked program no longer needs them; OpenGL keeps attached shaders until the program
  // itself is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);

  GLuint texture = 0;  // the same texels as the layer's texture
  {
    std::vector<uint8_t> texels(64 * 64 * 4);
    // Reading the texels back from the layer gives both paths the same image without generating it
    // twice.
    gpu::readTexture(s.texture, texels.data(), static_cast<uint32_t>(texels.size()));
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }

  // 24 bytes without padding: position at 0, texture coordinate at 12, colour at 20. The attribute
  // pointers repeat these offsets as numbers and must change with the struct.
  struct Vertex {
    float x, y, z, u, v;
    uint32_t abgr;
  };
  std::vector<Vertex> data(quads.size() * 4);
  for (auto _ : state) {
    // The corners are rebuilt in every frame because the instanced path also writes its records
    // inside the timed loop.
    for (size_t i = 0; i < quads.size(); ++i) {
      const Quad& q = quads[i];
      Vertex* v = &data[i * 4];
      v[0] = {q.x, q.y, 0, q.u, q.v, q.abgr};
      v[1] = {q.x + side, q.y, 0, q.u + 0.25f, q.v, q.abgr};
      v[2] = {q.x + side, q.y + side, 0, q.u + 0.25f, q.v + 0.25f, q.abgr};
      v[3] = {q.x, q.y + side, 0, q.u, q.v + 0.25f, q.abgr};
    }
    // All the state a frame needs is set again each time, so nothing depends on what the layer
    // left behind. Scissor and write masks come before the clear because they limit what it
    // touches.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Width, Height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.19f, 0.19f, 0.19f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "u_viewProj"), 1, GL_FALSE, s.projection);
    glUniform1i(glGetUniformLocation(program, "s_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A sampler object on the unit would override the texture's own filter settings, so none is
    // bound.
    glBindSampler(0, 0);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Vertex)), data.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
    // Normalised bytes reach the shader as 0 to 1. On a little-endian machine the low byte comes
    // first, so red is the first component.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(20));
    // The base vertex is added to each index, so six indices serve all quads: quad 2 draws from
    // vertices 8 to 11.
    for (size_t i = 0; i < quads.size(); ++i)
      glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLint>(i * 4));
    SDL_GL_SwapWindow(s.window);
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

  glDeleteTextures(1, &texture);
  glDeleteProgram(program);
  glDeleteBuffers(1, &vertices);
  glDeleteBuffers(1, &indices);
  // The layer's vertex array is bound again before the benchmark's own is deleted, so its next
  // frame finds the binding it had.
  glBindVertexArray(static_cast<GLuint>(layerVertexArray));
  glDeleteVertexArrays(1, &vertexArray);
  // A program in use is only marked for deletion; letting go of it here lets the driver free it.
  glUseProgram(0);
}
BENCHMARK(OneGlCallPerQuad)->Apply(quadArguments);

}  // namespace
