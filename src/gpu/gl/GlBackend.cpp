// The OpenGL 3.3 core back end.

#include "base/log/Log.h"
#include "gpu/Backend.h"
#include "gpu/gl/Functions.h"
#include "gpu/gl/Translate.h"
#include "profiler/Profiler.h"

#include <SDL2/SDL.h>
#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace torvo::gpu {
namespace {

using namespace gl;

constexpr GLuint InstanceLocation = 8;  // i_data0; i_data1 .. i_data4 follow
// Differs from -1, which OpenGL returns for a name the program lacks, so that a failed lookup can
// be remembered too.
constexpr GLint Unresolved = -2;

struct AttributeName {
  const char* name;
  GLuint location;
};
// Each program is linked with these locations, so one attribute setup fits whichever program
// draws. They must agree with the numeric values of a layout element's attrib, which setAttributes
// uses as the location directly.
constexpr AttributeName AttributeNames[] = {
    {"a_position", 0}, {"a_color0", 1}, {"a_texcoord0", 2}, {"i_data0", 8},
    {"i_data1", 9},    {"i_data2", 10}, {"i_data3", 11},   {"i_data4", 12},
};

// Element (row, column) lies at column * 4 + row, so result[6] is row 2 of `a` times column 1 of
// `b`. The result is written while the inputs are still being read and must not overlap them.
void multiply(const float* a, const float* b, float* result) {  // result = a * b, column-major
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
      result[column * 4 + row] = sum;
    }
}

// OpenGL counts the closing NUL in a log's length and drivers tend to end logs with a line break;
// both would spoil a log line.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\0'))
    text.pop_back();
  return text;
}

struct GlTexture {
  GLuint id = 0;
  TextureDesc desc;
  // Every texel holds `clearValue` (a view's clear colour, or its clear depth's bits): a clear to
  // that value again would change nothing. A target nothing draws into, or a depth buffer no draw
  // writes, is cleared once instead of every frame.
  bool cleared = false;
  uint32_t clearValue = 0;
};

// Keeps the handles of its attachments because the target's size and the record of clears live
// with the textures. It does not own them.
struct GlFrameBuffer {
  GLuint id = 0;
  TextureHandle color;
  TextureHandle depth;
  // Set on first use by a view, so completeness is tested and reported once instead of every
  // frame.
  bool checked = false;
  std::string name;
};

// Keeps the source text, since compiling waits until a program uses the shader.
struct GlShader {
  std::string source;
  std::string name;
  GLuint compiled[2] = {0, 0};  // vertex, fragment; compiled on first use in a program
};

struct ActiveUniform {
  std::string name;
  GLint location;
  // The array length in the shader, 1 for a plain uniform; uploads are cut to it.
  GLint size;
};

// OpenGL stores uniform values inside the program object, so the records of what was uploaded are
// kept per program as well.
struct GlProgram {
  GLuint id = 0;
  std::vector<ActiveUniform> active;
  std::vector<GLint> locations;       // by uniform index, Unresolved until looked up
  std::vector<uint64_t> uploaded;     // by uniform index: frame and offset of the value last given
  // -1 means that the program does not use that view value, and its upload is skipped.
  GLint view = -1, projection = -1, viewProjection = -1, viewRect = -1, viewTexel = -1;
  uint64_t viewUploaded = 0;  // frame and view whose matrices it holds
};

struct GlUniform {
  std::string name;
  UniformType type = UniformType::Vec4;
  uint16_t count = 1;
};

struct GlBuffer {
  GLuint id = 0;
  uint16_t layout = InvalidIndex;
};

// Fetches the entry for a handle and lengthens the vector when needed. Growing moves the entries,
// so a reference into the same vector must not be held across another call.
template <class T>
T& slot(std::vector<T>& items, uint16_t index) {
  if (items.size() <= index) items.resize(size_t{index} + 1);
  return items[index];
}

// Create and destroy calls fill vectors indexed by handle, and execute() replays a recorded frame
// from them. Several members mirror what OpenGL has set already, so that repeated calls can be
// skipped; code that changes such state directly must update or invalidate the mirror. The context
// has to be current on the calling thread.
class GlBackend final : public BackendBase {
public:
  // The context must be current before gl::load(), and the functions must be loaded before the
  // first gl call. Each failure leaves context_ null, which turns a later shutdown() into a no-op.
  bool init(const Init& init) override {
    window_ = init.window;
    if (!window_) {
      LOG_FAIL << "OpenGL needs a window";
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      LOG_FAIL << "Failed to create an OpenGL 3.3 core context: " << SDL_GetError();
      return false;
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0 || !gl::load()) {
      LOG_FAIL << "Failed to start OpenGL: " << SDL_GetError();
      SDL_GL_DeleteContext(context_);
      context_ = nullptr;
      return false;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Puts the version into one number: 4.1 becomes 41 and passes, 3.2 becomes 32 and is turned
    // down.
    if (major * 10 + minor < 33) {
      LOG_FAIL << "OpenGL 3.3 is needed, the context offers " << major << "." << minor;
      SDL_GL_DeleteContext(context_);
      context_ = nullptr;
      return false;
    }
    LOG_NOTE << "OpenGL " << reinterpret_cast<const char*>(glGetString(GL_VERSION)) << " on "
             << reinterpret_cast<const char*>(glGetString(GL_RENDERER));

    // A core context draws nothing without a bound vertex array. This single one stays bound
    // throughout and setAttributes changes it for each draw.
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &transientBuffer_);
    // The default of 4 expects rows padded to a multiple of four bytes; with 1, rows may follow
    // each other directly.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    GLint maxTextureSize = 0, maxUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &maxUnits);
    caps_.rendererType = RendererType::OpenGL;
    // OpenGL's clip space depth runs from -1 to 1, and its images start at the bottom left.
    caps_.homogeneousDepth = true;
    caps_.originBottomLeft = true;
    // Limits the driver's value to what 16 bits hold before narrowing, since a larger one would
    // wrap.
    caps_.maxTextureSize = static_cast<uint16_t>(std::min(maxTextureSize, 0xFFFF));
    caps_.maxTextureStages = static_cast<uint8_t>(std::min<GLint>(maxUnits, MaxTextureStages));
    // Entry 0 answers for D24 and entry 1 for D32F; isTextureValid picks by the same order.
    depthTargets_[0] = probeDepthTarget(TextureFormat::D24);
    depthTargets_[1] = probeDepthTarget(TextureFormat::D32F);
    return true;
  }

  void shutdown() override {
    if (!context_) return;
    // The deletes below act on whichever context is current, so this one has to be.
    SDL_GL_MakeCurrent(window_, context_);
    for (auto& [flags, sampler] : samplers_) glDeleteSamplers(1, &sampler);
    samplers_.clear();
    glDeleteBuffers(1, &transientBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
    // Textures, buffers and programs that were not destroyed one by one go with the context. The
    // window belongs to the caller and stays.
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }

  const Caps& caps() const override { return caps_; }

  // Only depth formats used as render targets depend on the driver, so only they consult the
  // probes made in init().
  bool isTextureValid(TextureFormat format, uint64_t flags) const override {
    if (format == TextureFormat::RGBA8 || !(flags & texture::RenderTarget)) return true;
    return depthTargets_[format == TextureFormat::D32F ? 1 : 0];
  }

  // The size goes unused because each frame carries its own width and height.
  void reset(uint32_t, uint32_t, bool vsync) override {
    // Some video drivers make a new surface for a resized window; binding again picks it up.
    SDL_GL_MakeCurrent(window_, context_);
    // A driver may refuse the swap interval; that costs a warning and rendering goes on.
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0)
      LOG_WARN << "Vertical sync could not be turned " << (vsync ? "on" : "off") << ": " << SDL_GetError();
  }

  void setLayout(uint16_t index, const VertexLayout& layout) override { slot(layouts_, index) = layout; }

  // --- Textures

  void createTexture(TextureHandle handle, const TextureDesc& desc, const uint8_t* data) override {
    GlTexture& texture = slot(textures_, handle.idx);
    texture.desc = desc;
    texture.cleared = false;
    glGenTextures(1, &texture.id);
    // Takes over the active texture unit's binding, which does no harm to draws, as they bind
    // their own textures each time.
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // Only level 0 is ever filled. With the default maximum level, a filter that uses mipmaps
    // would find the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    allocate(texture, data);
  }

  void resizeTexture(TextureHandle handle, const TextureDesc& desc) override {
    // The storage is replaced under the same texture id, so frame buffers that attach it remain
    // attached. The old contents are lost, and with them the knowledge of a clear.
    GlTexture& texture = textures_[handle.idx];
    texture.desc = desc;
    texture.cleared = false;
    glBindTexture(GL_TEXTURE_2D, texture.id);
    allocate(texture, nullptr);
  }

  void updateTexture(TextureHandle handle, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                     const uint8_t* data, uint32_t pitch) override {
    GlTexture& texture = textures_[handle.idx];
    texture.cleared = false;
    const FormatInfo info = formatInfo(texture.desc.format);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // The row length is given in texels, the pitch in bytes: a pitch of 1024 with 4 bytes per
    // texel gives 256. This lets `data` be a part of a wider picture.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / bytesPerTexel(texture.desc.format)));
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, info.format, info.type, data);
    // Back to 0, which means rows as wide as the upload; otherwise later texture uploads would
    // step through their data with this pitch.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }

  bool readTexture(TextureHandle handle, void* data) override {
    const GlTexture& texture = textures_[handle.idx];
    const bool depth = isDepthFormat(texture.desc.format);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // Writes the whole of level 0, at four bytes per texel in either case: RGBA bytes for colour,
    // one float for depth. `data` must have room for width * height * 4 bytes.
    glGetTexImage(GL_TEXTURE_2D, 0, depth ? GL_DEPTH_COMPONENT : GL_RGBA, depth ? GL_FLOAT : GL_UNSIGNED_BYTE, data);
    return glGetError() == GL_NO_ERROR;
  }

  void destroyTexture(TextureHandle handle) override {
    GlTexture& texture = textures_[handle.idx];
    glDeleteTextures(1, &texture.id);
    // Resets the record so that a texture created later under the same index does not inherit a
    // remembered clear.
    texture = {};
  }

  // --- Frame buffers

  void createFrameBuffer(FrameBufferHandle handle, TextureHandle color, TextureHandle depth) override {
    GlFrameBuffer& frameBuffer = slot(frameBuffers_, handle.idx);
    // Starting afresh also resets `checked`, so a reused index gets its own completeness test.
    frameBuffer = {};
    frameBuffer.color = color;
    frameBuffer.depth = depth;
    // Stands in for log messages until setName gives a better one.
    frameBuffer.name = "#" + std::to_string(handle.idx);
    glGenFramebuffers(1, &frameBuffer.id);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.id);
    if (color.isValid())
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_[color.idx].id, 0);
    else {
      // A frame buffer with depth alone is incomplete in OpenGL 3.3 while its draw or read buffer
      // names a colour attachment. The setting is stored in the frame buffer object, so once is
      // enough.
      glDrawBuffer(GL_NONE);
      glReadBuffer(GL_NONE);
    }
    if (depth.isValid())
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, textures_[depth.idx].id, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  void setName(FrameBufferHandle handle, std::string_view name) override { frameBuffers_[handle.idx].name = name; }

  void destroyFrameBuffer(FrameBufferHandle handle) override {
    GlFrameBuffer& frameBuffer = frameBuffers_[handle.idx];
    // The attached textures live on; they are destroyed through their own handles.
    glDeleteFramebuffers(1, &frameBuffer.id);
    frameBuffer = {};
  }

  // --- Shaders and programs

  void createShader(ShaderHandle handle, std::string_view source, std::string_view name) override {
    GlShader& shader = slot(shaders_, handle.idx);
    shader = {};
    // Copies the text, so the caller's view need not outlive the call.
    shader.source = source;
    shader.name = name.empty() ? "#" + std::to_string(handle.idx) : std::string(name);
  }

  void destroyShader(ShaderHandle handle) override {
    GlShader& shader = shaders_[handle.idx];
    // Linked programs keep working, because createProgram detaches the shader objects after
    // linking.
    for (GLuint object : shader.compiled)
      if (object) glDeleteShader(object);
    shader = {};
  }

  bool createProgram(ProgramHandle handle, ShaderHandle vertex, ShaderHandle fragment,
                     ProgramUniforms& uniforms) override {
    // Both stages are compiled before either result is tested, so errors in both shaders show up
    // in one attempt.
    const GLuint vertexObject = compiled(shaders_[vertex.idx], 0);
    const GLuint fragmentObject = compiled(shaders_[fragment.idx], 1);
    if (!vertexObject || !fragmentObject) return false;

    const GLuint id = glCreateProgram();
    glAttachShader(id, vertexObject);
    glAttachShader(id, fragmentObject);
    // Locations take effect at the next link, so this has to come before glLinkProgram. Names the
    // shader does not use are ignored.
    for (const AttributeName& attribute : AttributeNames) glBindAttribLocation(id, attribute.location, attribute.name);
    glLinkProgram(id);
    // An attached shader object would outlive its deletion for as long as the program exists.
    glDetachShader(id, vertexObject);
    glDetachShader(id, fragmentObject);
    GLint linked = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked) {
      LOG_FAIL << "Shaders " << shaders_[vertex.idx].name << " and " << shaders_[fragment.idx].name
               << " failed to link: " << infoLog(id, false);
      glDeleteProgram(id);
      return false;
    }

    GlProgram& program = slot(programs_, handle.idx);
    program = {};
    program.id = id;
    GLint count = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
      char name[256];
      GLsizei length = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(id, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
      std::string text(name, static_cast<size_t>(length));
      // OpenGL reports an array by its first element, so "u_x[0]" is cut to "u_x" to match the
      // name a uniform is created with.
      if (text.size() > 3 && text.ends_with("[0]")) text.resize(text.size() - 3);
      const GLint location = glGetUniformLocation(id, text.c_str());
      if (location < 0) continue;  // a member of a uniform block
      // The names the back end fills from the view are kept out of `uniforms.names`, so the caller
      // does not take them for uniforms it must supply.
      if (text == "u_view") program.view = location;
      else if (text == "u_proj") program.projection = location;
      else if (text == "u_viewProj") program.viewProjection = location;
      else if (text == "u_viewRect") program.viewRect = location;
      else if (text == "u_viewTexel") program.viewTexel = location;
      else {
        // Copies the text before the next line moves it away; the two must stay in this order.
        uniforms.names.push_back(text);
        program.active.push_back({std::move(text), location, size});
      }
    }
    return true;
  }

  void destroyProgram(ProgramHandle handle) override {
    GlProgram& program = programs_[handle.idx];
    // OpenGL may give the freed id to a new program. A stale id here would then make drawOne
    // believe that program is already in use.
    if (currentProgram_ == program.id) currentProgram_ = 0;
    glDeleteProgram(program.id);
    program = {};
  }

  void createUniform(UniformHandle handle, std::string_view name, UniformType type, uint16_t count) override {
    slot(uniforms_, handle.idx) = {std::string(name), type, count};
  }

  // The index may return under another name, so each program forgets the location and the upload
  // it remembers for it. 0 serves as the empty upload mark because real keys have at least 1 in
  // their low half.
  void destroyUniform(UniformHandle handle) override {
    uniforms_[handle.idx] = {};
    for (GlProgram& program : programs_) {
      if (handle.idx < program.locations.size()) program.locations[handle.idx] = Unresolved;
      if (handle.idx < program.uploaded.size()) program.uploaded[handle.idx] = 0;
    }
  }

  // --- Buffers

  void createVertexBuffer(VertexBufferHandle handle, const uint8_t* data, uint32_t size, uint16_t layout) override {
    slot(vertexBuffers_, handle.idx) = {makeBuffer(GL_ARRAY_BUFFER, data, size), layout};
  }
  void destroyVertexBuffer(VertexBufferHandle handle) override { deleteBuffer(vertexBuffers_[handle.idx]); }

  void createIndexBuffer(IndexBufferHandle handle, const uint8_t* data, uint32_t size) override {
    // Index data has no vertex layout. Creating it replaces the vertex array's element buffer,
    // which indexed draws bind again anyway.
    slot(indexBuffers_, handle.idx) = {makeBuffer(GL_ELEMENT_ARRAY_BUFFER, data, size), InvalidIndex};
  }
  void destroyIndexBuffer(IndexBufferHandle handle) override { deleteBuffer(indexBuffers_[handle.idx]); }

  // --- The frame

  void execute(const Frame& frame) override {
    frameNumber_ = frame.number;
    // Clears and other calls may have changed the state since the last frame, so the first draw
    // sets everything anew.
    stateKnown_ = false;
    currentProgram_ = 0;
    glUseProgram(0);
    if (frame.transientUsed > 0) {
      glBindBuffer(GL_ARRAY_BUFFER, transientBuffer_);
      // The frame's vertices and instances go up in one piece before the first draw, so offsets
      // into frame.transient are valid offsets into this buffer. Fresh storage each frame spares
      // waiting for draws that still read the old one.
      glBufferData(GL_ARRAY_BUFFER, frame.transientUsed, frame.transient.data(), GL_STREAM_DRAW);
    }

    // The back buffer's depth can only be seen through depth tests of later draws: without any in
    // this frame, clearing it would change nothing the frame shows.
    backBufferDepthTested_ = false;
    for (const Draw& draw : frame.draws)
      backBufferDepthTested_ |= !frame.views[draw.view].frameBuffer.isValid() && depthState(draw.state).enabled;

    {
      profiler::Zone zone("GPU draws");
      size_t next = 0;
      // Walks views and sorted draws side by side, which relies on frame.order being grouped by
      // rising view. For draws of views 0, 0 and 2, view 0 takes positions 0 and 1, view 1 takes
      // none, and view 2 takes position 2.
      for (uint16_t id = 0; id < MaxViews; ++id) {
        const size_t first = next;
        while (next < frame.order.size() && frame.draws[frame.order[next]].view == id) ++next;
        // A view without draws still begins if it was touched, for the sake of its clear.
        if (first == next && !frame.used[id]) continue;
        // `next` has already moved past this view's draws, so skipping them does not upset the
        // views that follow.
        if (!beginView(frame, id)) continue;
        for (size_t i = first; i < next; ++i) drawOne(frame, frame.draws[frame.order[i]]);
      }
    }

    currentTarget_ = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Has to come before the swap, after which the back buffer's contents are undefined.
    if (frame.screenShot) takeScreenShot(frame);
    // The driver may finish the frame's drawing here (a software rasterizer does).
    profiler::Zone zone("GPU swap");
    SDL_GL_SwapWindow(window_);
  }

private:
  static GLuint makeBuffer(GLenum target, const uint8_t* data, uint32_t size) {
    GLuint id = 0;
    glGenBuffers(1, &id);
    glBindBuffer(target, id);
    glBufferData(target, size, data, GL_STATIC_DRAW);
    return id;
  }

  static void deleteBuffer(GlBuffer& buffer) {
    // OpenGL ignores id 0, so an empty entry passes through unharmed.
    glDeleteBuffers(1, &buffer.id);
    buffer = {};
  }

  // Works on the texture bound to GL_TEXTURE_2D, so callers bind it first. With null data the
  // storage is made but its contents are undefined.
  void allocate(GlTexture& texture, const uint8_t* data) {
    const FormatInfo info = formatInfo(texture.desc.format);
    glTexImage2D(GL_TEXTURE_2D, 0, info.internalFormat, texture.desc.width, texture.desc.height, 0, info.format,
                 info.type, data);
  }

  // Attaches a small texture of the format to a frame buffer and asks the driver whether the
  // result is complete, since support for depth targets varies.
  bool probeDepthTarget(TextureFormat format) {
    const FormatInfo info = formatInfo(format);
    GLuint texture = 0, frameBuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, info.internalFormat, 4, 4, 0, info.format, info.type, nullptr);
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteTextures(1, &texture);
    // A refused format leaves errors queued; they are emptied here so that readTexture does not
    // report them as its own.
    while (glGetError() != GL_NO_ERROR) {
    }
    return complete;
  }

  std::string infoLog(GLuint object, bool shader) {
    GLint length = 0;
    if (shader) glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    // Has at least one character, so there is a buffer even when the driver reports an empty log;
    // trimmed() then removes the NUL.
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    if (shader) glGetShaderInfoLog(object, length, nullptr, text.data());
    else glGetProgramInfoLog(object, length, nullptr, text.data());
    return trimmed(std::move(text));
  }

  // The stage is known only once a program names the shader as its vertex or fragment shader.
  GLuint compiled(GlShader& shader, int stage) {
    // Each stage has its own entry, so a shader is compiled at most once per stage for the
    // programs that share it.
    if (shader.compiled[stage]) return shader.compiled[stage];
    const GLuint object = glCreateShader(stage == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const GLchar* text = shader.source.data();
    // Passing the length means the text need not end in NUL.
    const auto length = static_cast<GLint>(shader.source.size());
    glShaderSource(object, 1, &text, &length);
    glCompileShader(object);
    GLint status = GL_FALSE;
    glGetShaderiv(object, GL_COMPILE_STATUS, &status);
    if (!status) {
      LOG_FAIL << "Shader " << shader.name << " failed to compile as a " << (stage == 0 ? "vertex" : "fragment")
               << " shader: " << infoLog(object, true);
      glDeleteShader(object);
      // Nothing is stored on failure, so the next program that names this shader compiles it again
      // and logs the error again.
      return 0;
    }
    shader.compiled[stage] = object;
    return object;
  }

  // Binds the view's target and clears it; false when the target cannot be drawn into.
  bool beginView(const Frame& frame, uint16_t id) {
    const ViewState& view = frame.views[id];
    uint32_t targetWidth = frame.width, targetHeight = frame.height;
    GLuint target = 0;
    currentTarget_ = nullptr;
    if (view.frameBuffer.isValid()) {
      // A handle whose frame buffer is gone has id 0; its view is skipped, draws included.
      if (view.frameBuffer.idx >= frameBuffers_.size() || !frameBuffers_[view.frameBuffer.idx].id) return false;
      GlFrameBuffer& frameBuffer = frameBuffers_[view.frameBuffer.idx];
      currentTarget_ = &frameBuffer;
      target = frameBuffer.id;
      // The colour texture gives the size, or the depth texture when there is no colour.
      const TextureHandle sized = frameBuffer.color.isValid() ? frameBuffer.color : frameBuffer.depth;
      targetWidth = textures_[sized.idx].desc.width;
      targetHeight = textures_[sized.idx].desc.height;
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      if (!frameBuffer.checked) {
        frameBuffer.checked = true;
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
          LOG_FAIL << "Frame buffer " << frameBuffer.name << " is incomplete (status " << status << ")";
      }
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // View rectangles count from the top-left; OpenGL's from the bottom-left.
    uint32_t x = view.rect[0], y = view.rect[1], width = view.rect[2], height = view.rect[3];
    // An empty rectangle stands for the whole target, which also keeps the divisions for
    // u_viewTexel away from the rectangle's zero.
    if (width == 0 || height == 0) {
      x = y = 0;
      width = targetWidth;
      height = targetHeight;
    }
    // In a target 720 high, a rectangle at y 10 with height 100 ends at 110 from the top, so its
    // lower edge lies 610 from the bottom.
    const auto glY = static_cast<GLint>(targetHeight) - static_cast<GLint>(y + height);
    glViewport(static_cast<GLint>(x), glY, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    // glClear ignores the viewport but obeys the scissor, so this is what keeps a view's clear
    // inside its rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(x), glY, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    // Shaders get the rectangle as the caller counts it, from the top left, not the flipped one.
    viewRect_[0] = static_cast<float>(x);
    viewRect_[1] = static_cast<float>(y);
    viewRect_[2] = static_cast<float>(width);
    viewRect_[3] = static_cast<float>(height);
    viewId_ = id;
    // Points into the frame being executed and is read only while its draws are replayed.
    currentView_ = &view;

    // A copy, from which the clears that would change nothing are taken out below.
    uint16_t clearFlags = view.clearFlags;
    if (currentTarget_) {
      const bool wholeTarget = x == 0 && y == 0 && width == targetWidth && height == targetHeight;
      float depth = view.clearDepth;
      uint32_t depthBits = 0;
      // Depth is compared by its bits, so colour and depth can share one integer field in the
      // texture's record.
      std::memcpy(&depthBits, &depth, sizeof depthBits);
      // clearTexture also records the clear, so it may only be asked when the flag is set; the
      // order of the two conditions matters.
      if ((clearFlags & clear::Color) && !clearTexture(currentTarget_->color, view.clearColor, wholeTarget))
        clearFlags &= static_cast<uint16_t>(~clear::Color);
      if ((clearFlags & clear::Depth) && !clearTexture(currentTarget_->depth, depthBits, wholeTarget))
        clearFlags &= static_cast<uint16_t>(~clear::Depth);
    } else if (!backBufferDepthTested_) {
      clearFlags &= static_cast<uint16_t>(~clear::Depth);
    }
    if (clearFlags != clear::None) {
      GLbitfield mask = 0;
      if (clearFlags & clear::Color) {
        // Red is in the top byte and alpha in the lowest: 0xFF8000FF gives red 1.0, green 128 /
        // 255, blue 0 and alpha 1.0.
        const uint32_t c = view.clearColor;
        // Write masks apply to clears too. One left closed by an earlier draw would keep the old
        // contents.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(static_cast<float>((c >> 24) & 0xFF) / 255.0f, static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
      }
      if (clearFlags & clear::Depth) {
        glDepthMask(GL_TRUE);
        glClearDepth(view.clearDepth);
        mask |= GL_DEPTH_BUFFER_BIT;
      }
      if (clearFlags & clear::Stencil) {
        glStencilMask(0xFF);
        glClearStencil(view.clearStencil);
        mask |= GL_STENCIL_BUFFER_BIT;
      }
      glClear(mask);
      stateKnown_ = false;  // the write masks were opened for the clear
    }
    return true;
  }

  // Whether a clear of the attachment to `value` has anything to do; remembers what it leaves.
  bool clearTexture(TextureHandle handle, uint32_t value, bool wholeTarget) {
    if (!handle.isValid()) return false;
    GlTexture& texture = textures_[handle.idx];
    // Holds for a partial clear as well: if every texel has the value, so do those of the
    // rectangle.
    if (texture.cleared && texture.clearValue == value) return false;
    // After clearing just a part, the rest is unknown, so the texture as a whole does not count as
    // cleared.
    texture.cleared = wholeTarget;
    texture.clearValue = value;
    return true;
  }

  // A draw into a frame buffer leaves what it may write no longer known to be cleared.
  void noteDrawn(uint64_t state) {
    if (!currentTarget_) return;
    if ((state & (state::WriteRgb | state::WriteA)) && currentTarget_->color.isValid())
      textures_[currentTarget_->color.idx].cleared = false;
    // OpenGL writes depth only while the depth test is enabled, so the write flag alone does not
    // spoil a cleared depth buffer.
    if ((state & state::WriteZ) && depthState(state).enabled && currentTarget_->depth.isValid())
      textures_[currentTarget_->depth.idx].cleared = false;
  }

  void applyState(uint64_t state, uint32_t blendColor) {
    // Neighbouring draws often share their state, and then no call is made. The blend colour is
    // compared as well, since it is not part of `state`.
    if (stateKnown_ && state == appliedState_ && blendColor == appliedBlendColor_) return;
    stateKnown_ = true;
    appliedState_ = state;
    appliedBlendColor_ = blendColor;

    glColorMask((state & state::WriteR) != 0, (state & state::WriteG) != 0, (state & state::WriteB) != 0,
                (state & state::WriteA) != 0);
    glDepthMask((state & state::WriteZ) != 0);
    const DepthState depth = depthState(state);
    if (depth.enabled) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(depth.function);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    const CullState cull = cullState(state);
    // Set even when culling is off, because the front face also decides what a shader sees as
    // gl_FrontFacing.
    glFrontFace(cull.front);
    if (cull.enabled) {
      glEnable(GL_CULL_FACE);
      glCullFace(cull.face);
    } else {
      glDisable(GL_CULL_FACE);
    }
    const BlendState blend = blendState(state);
    if (blend.enabled) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(blend.srcRgb, blend.dstRgb, blend.srcAlpha, blend.dstAlpha);
      glBlendEquationSeparate(blend.equationRgb, blend.equationAlpha);
      if (blend.usesFactor)
        glBlendColor(static_cast<float>((blendColor >> 24) & 0xFF) / 255.0f,
                     static_cast<float>((blendColor >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((blendColor >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(blendColor & 0xFF) / 255.0f);
    } else {
      glDisable(GL_BLEND);
    }
    const auto pointSize = static_cast<float>((state & state::PointSizeMask) >> state::PointSizeShift);
    // A draw that sets no size has 0 here, which glPointSize rejects, so it becomes 1.
    glPointSize(std::max(pointSize, 1.0f));
    auto toggle = [](GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); };
    toggle(GL_MULTISAMPLE, (state & state::Msaa) != 0);
    toggle(GL_LINE_SMOOTH, (state & state::LineAa) != 0);
    toggle(GL_SAMPLE_ALPHA_TO_COVERAGE, (state & state::BlendAlphaToCoverage) != 0);
  }

  GLint locationOf(GlProgram& program, uint16_t uniform) {
    // Looks a uniform up by name on its first use with this program and keeps the answer, so later
    // draws only read the vector.
    if (program.locations.size() <= uniform) program.locations.resize(size_t{uniform} + 1, Unresolved);
    GLint& location = program.locations[uniform];
    if (location == Unresolved) {
      // Stays -1 when no active uniform has the name, so the search is not repeated for each draw.
      location = -1;
      if (uniform < uniforms_.size())
        for (const ActiveUniform& active : program.active)
          if (active.name == uniforms_[uniform].name) location = active.location;
    }
    return location;
  }

  GLint arraySize(const GlProgram& program, GLint location) {
    for (const ActiveUniform& active : program.active)
      if (active.location == location) return active.size;
    return 1;
  }

  void uploadViewUniforms(GlProgram& program) {
    // Frame and view share one number: frame 5 and view 3 give 5 * 65536 + 3 = 327683. As long as
    // the program stays on the same view, its matrices are sent once.
    const uint64_t key = (uint64_t{frameNumber_} << 16) | viewId_;
    if (program.viewUploaded == key) return;
    program.viewUploaded = key;
    const ViewState& view = *currentView_;
    if (program.view >= 0) glUniformMatrix4fv(program.view, 1, GL_FALSE, view.view);
    if (program.projection >= 0) glUniformMatrix4fv(program.projection, 1, GL_FALSE, view.projection);
    if (program.viewProjection >= 0) {
      float viewProjection[16];
      // The view matrix applies first to a column vector, so it stands on the right.
      multiply(view.projection, view.view, viewProjection);
      glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, viewProjection);
    }
    if (program.viewRect >= 0) glUniform4fv(program.viewRect, 1, viewRect_);
    if (program.viewTexel >= 0) {
      // The size of one pixel as a fraction of the view: a width of 800 gives 0.00125.
      const float texel[4] = {1.0f / viewRect_[2], 1.0f / viewRect_[3], 0.0f, 0.0f};
      glUniform4fv(program.viewTexel, 1, texel);
    }
  }

  // glUniform calls act on the program in use, so drawOne selects it beforehand.
  void uploadUniforms(GlProgram& program, const Frame& frame, const Draw& draw) {
    for (uint32_t i = draw.uniformBegin; i < draw.uniformEnd; ++i) {
      const UniformRef& ref = frame.drawUniforms[i];
      const GLint location = locationOf(program, ref.uniform.idx);
      if (location < 0) continue;
      if (program.uploaded.size() <= ref.uniform.idx) program.uploaded.resize(size_t{ref.uniform.idx} + 1, 0);
      // The frame is in the upper half and the offset plus one in the lower. addDrawUniform gives
      // a changed value a new offset, so an equal key means the program holds this very value. The
      // added one keeps offset 0 apart from the mark for nothing uploaded.
      const uint64_t key = (uint64_t{frameNumber_} << 32) | (ref.offset + 1u);
      if (program.uploaded[ref.uniform.idx] == key) continue;
      program.uploaded[ref.uniform.idx] = key;
      const float* value = frame.uniformData.data() + ref.offset;
      // The shader may declare a shorter array than the uniform has: 8 elements for an array of 4
      // upload 4.
      const GLsizei count = std::min<GLsizei>(ref.count, arraySize(program, location));
      switch (uniforms_[ref.uniform.idx].type) {
        case UniformType::Vec4: glUniform4fv(location, count, value); break;
        case UniformType::Mat3: glUniformMatrix3fv(location, count, GL_FALSE, value); break;
        case UniformType::Mat4: glUniformMatrix4fv(location, count, GL_FALSE, value); break;
        case UniformType::Sampler: break;
      }
    }
  }

  // Makes one sampler object per set of flags and shares it between textures. A bound sampler
  // object overrides the texture's own wrap and filter settings.
  GLuint samplerObject(uint32_t flags) {
    auto found = samplers_.find(flags);
    if (found != samplers_.end()) return found->second;
    const SamplerState state = samplerState(flags);
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, state.wrapS);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, state.wrapT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, state.wrapR);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, state.minFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, state.magFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, state.compareMode);
    glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, state.compareFunction);
    samplers_.emplace(flags, sampler);
    return sampler;
  }

  void bindTextures(GlProgram& program, const Draw& draw) {
    for (uint8_t stage = 0; stage < caps_.maxTextureStages; ++stage) {
      if (!(draw.textureMask & (1u << stage))) continue;
      const TextureBinding& binding = draw.textures[stage];
      // A reference suffices, since nothing below makes the vector of textures grow.
      const GlTexture& texture = textures_[binding.texture.idx];
      glActiveTexture(GL_TEXTURE0 + stage);
      glBindTexture(GL_TEXTURE_2D, texture.id);
      // A binding may leave the choice to the texture, whose creation flags then supply the
      // sampler bits.
      const uint32_t flags =
          binding.flags == sampler::FromTexture ? static_cast<uint32_t>(texture.desc.flags) : binding.flags;
      // Bits that do not concern sampling are masked off, or equal samplers would be made once for
      // each variation.
      glBindSampler(stage, samplerObject(flags & sampler::BitsMask));
      if (!binding.sampler.isValid()) continue;
      const GLint location = locationOf(program, binding.sampler.idx);
      if (location < 0) continue;
      // The sampler uniform holds the number of the texture unit, not the texture's id.
      glUniform1i(location, stage);
    }
  }

  void setAttributes(const Draw& draw) {
    // Collects the locations this draw needs, to be compared with what is enabled at the end.
    bool enabled[16] = {};
    if (draw.layout < layouts_.size()) {
      const VertexLayout& layout = layouts_[draw.layout];
      GLuint buffer = transientBuffer_;
      // Transient vertices start somewhere inside the shared buffer, so their offset is added to
      // each element's; a buffer of its own starts at 0.
      uintptr_t base = draw.transientOffset;
      if (!draw.transientVertices) {
        buffer = vertexBuffers_[draw.vertexBuffer.idx].id;
        base = 0;
      }
      glBindBuffer(GL_ARRAY_BUFFER, buffer);
      for (uint8_t i = 0; i < layout.elementCount; ++i) {
        const VertexLayout::Element& element = layout.elements[i];
        const auto location = static_cast<GLuint>(element.attrib);
        // Indexed by the element's type, so the order must match the values of that enum.
        static constexpr GLenum Types[] = {GL_UNSIGNED_BYTE, GL_SHORT, GL_FLOAT};
        glVertexAttribPointer(location, element.count, Types[static_cast<int>(element.type)],
                              element.normalized ? GL_TRUE : GL_FALSE, layout.stride,
                              reinterpret_cast<const void*>(base + element.offset));
        // The divisor stays in the vertex array, so a location last used for instance data has to
        // be set back to advance per vertex.
        glVertexAttribDivisor(location, 0);
        enabled[location] = true;
      }
    }
    if (draw.instanceCount > 0) {
      glBindBuffer(GL_ARRAY_BUFFER, transientBuffer_);
      // Each 16 bytes of the stride feed one vector of four floats: a stride of 48 fills locations
      // 8, 9 and 10, that is i_data0 to i_data2.
      for (GLuint i = 0; i < draw.instanceStride / 16u; ++i) {
        glVertexAttribPointer(InstanceLocation + i, 4, GL_FLOAT, GL_FALSE, draw.instanceStride,
                              reinterpret_cast<const void*>(uintptr_t{draw.instanceOffset} + 16u * i));
        // Moves on once per instance instead of once per vertex.
        glVertexAttribDivisor(InstanceLocation + i, 1);
        enabled[InstanceLocation + i] = true;
      }
    }
    // Only differences are sent. Locations left over from the previous draw are disabled here, so
    // they do not read from a buffer that no longer fits.
    for (GLuint location = 0; location < 16; ++location) {
      if (enabled[location] == attributeEnabled_[location]) continue;
      enabled[location] ? glEnableVertexAttribArray(location) : glDisableVertexAttribArray(location);
      attributeEnabled_[location] = enabled[location];
    }
  }

  void drawOne(const Frame& frame, const Draw& draw) {
    // The program may have been destroyed or may have failed to link after the draw was recorded,
    // and its entry then has id 0.
    if (draw.program.idx >= programs_.size() || !programs_[draw.program.idx].id) return;
    const bool indexed = draw.indexBuffer.isValid() && draw.indexCount > 0;
    // An index buffer with an empty range draws nothing, rather than falling through to a draw of
    // the bare vertices. An empty vertex range stops an indexed draw too.
    if (draw.vertexCount == 0 || (draw.indexBuffer.isValid() && !indexed)) return;
    GlProgram& program = programs_[draw.program.idx];
    if (currentProgram_ != program.id) {
      glUseProgram(program.id);
      currentProgram_ = program.id;
    }
    // From here on the program must be in use, since the uniform calls below go to the current
    // one.
    uploadViewUniforms(program);
    uploadUniforms(program, frame, draw);
    bindTextures(program, draw);
    applyState(draw.state, draw.blendColor);
    setAttributes(draw);
    noteDrawn(draw.state);

    const GLenum mode = primitive(draw.state);
    const auto instances = static_cast<GLsizei>(draw.instanceCount);
    if (indexed) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffers_[draw.indexBuffer.idx].id);
      // Indices have 16 bits, so the offset in bytes is twice the first index: index 6 starts at
      // byte 12.
      const void* offset = reinterpret_cast<const void*>(uintptr_t{draw.firstIndex} * 2u);
      const auto count = static_cast<GLsizei>(draw.indexCount);
      // Added to every index, so index data counts from the first vertex chosen for the draw.
      const auto baseVertex = static_cast<GLint>(draw.firstVertex);
      if (instances > 0)
        glDrawElementsInstancedBaseVertex(mode, count, GL_UNSIGNED_SHORT, offset, instances, baseVertex);
      else
        glDrawElementsBaseVertex(mode, count, GL_UNSIGNED_SHORT, offset, baseVertex);
    } else {
      const auto first = static_cast<GLint>(draw.firstVertex);
      const auto count = static_cast<GLsizei>(draw.vertexCount);
      if (instances > 0) glDrawArraysInstanced(mode, first, count, instances);
      else glDrawArrays(mode, first, count);
    }
  }

  void takeScreenShot(const Frame& frame) {
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    // The drawable may be smaller than the frame, for instance just after a resize, and pixels
    // outside it have undefined values.
    const auto width = std::min<uint32_t>(frame.width, static_cast<uint32_t>(std::max(drawableWidth, 0)));
    const auto height = std::min<uint32_t>(frame.height, static_cast<uint32_t>(std::max(drawableHeight, 0)));
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    GLint drawBuffer = GL_BACK;
    // Reads from the buffer that was drawn into, which is not GL_BACK on every kind of surface.
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(static_cast<GLenum>(drawBuffer));
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    // OpenGL reads the bottom row first; the picture is handed over top row first.
    const size_t rowBytes = size_t{width} * 4;
    std::vector<uint8_t> row(rowBytes);
    // Swaps rows from the outside inwards. With 5 rows, 0 and 4 change places, then 1 and 3, and
    // the middle row stays.
    for (uint32_t y = 0; y < height / 2; ++y) {
      uint8_t* top = pixels.data() + y * rowBytes;
      uint8_t* bottom = pixels.data() + (height - 1 - y) * rowBytes;
      std::memcpy(row.data(), top, rowBytes);
      std::memcpy(top, bottom, rowBytes);
      std::memcpy(bottom, row.data(), rowBytes);
    }
    // The pixels belong to this function, so the callback must copy what it wants to keep.
    frame.screenShot(width, height, pixels.data());
  }

  // Borrowed from the caller of init() and never destroyed here.
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  Caps caps_{};
  bool depthTargets_[2] = {true, false};
  GLuint vertexArray_ = 0;
  GLuint transientBuffer_ = 0;

  // This vector and those below it up to indexBuffers_ are indexed by handle; destroyed entries
  // stay in place, reset, until their index is used again.
  std::vector<VertexLayout> layouts_;
  std::vector<GlTexture> textures_;
  std::vector<GlFrameBuffer> frameBuffers_;
  std::vector<GlShader> shaders_;
  std::vector<GlProgram> programs_;
  std::vector<GlUniform> uniforms_;
  std::vector<GlBuffer> vertexBuffers_;
  std::vector<GlBuffer> indexBuffers_;
  absl::flat_hash_map<uint32_t, GLuint> samplers_;

  uint32_t frameNumber_ = 0;
  uint16_t viewId_ = 0;
  const ViewState* currentView_ = nullptr;
  GlFrameBuffer* currentTarget_ = nullptr;  // null: the back buffer
  bool backBufferDepthTested_ = false;      // by a draw of the frame being executed
  float viewRect_[4] = {};
  GLuint currentProgram_ = 0;
  // False while OpenGL's state may differ from the two fields below, which forces the next
  // applyState to send everything.
  bool stateKnown_ = false;
  uint64_t appliedState_ = 0;
  uint32_t appliedBlendColor_ = 0;
  // Mirrors the single vertex array. It stays valid from frame to frame, because only
  // setAttributes enables or disables locations.
  bool attributeEnabled_[16] = {};
};

}  // namespace

// Creates the object alone; the context and its OpenGL objects come with init().
std::unique_ptr<BackendBase> makeGlBackend() { return std::make_unique<GlBackend>(); }

}  // namespace torvo::gpu
