#pragma once

// The engine's graphics layer: a small immediate-submission API over OpenGL 3.3 core (through
// SDL2), or over a recording back end that draws nothing and keeps what was submitted.
//
// A frame is built by setting up views, then for every draw setting its state, buffers, textures
// and uniforms and submitting it to a view. `frame()` executes the frame: views in ascending id,
// each cleared once (when it has a clear and was touched or drawn into) and then drawn in the
// order its mode gives, then presents. Everything runs on the thread that called `init`.
//
// Handles are 16-bit indices, 0xFFFF invalid. Creating and updating resources takes effect at
// once; destroying is deferred to the end of the frame in which it was asked for, so a handle
// used by a draw submitted earlier in that frame stays valid until the frame has been drawn.
// Destroying a handle twice, or an invalid handle, does nothing.
//
// Shaders are GLSL source (`#version 330 core`). Vertex inputs are bound by name:
//   a_position (location 0), a_color0 (1), a_texcoord0 (2), i_data0 .. i_data4 (8 .. 12: per
//   instance, one vec4 per 16 bytes of the instance record).
// Uniforms the layer fills itself for every view: mat4 u_view, u_proj, u_viewProj; vec4
//   u_viewRect (x, y, width, height in pixels) and u_viewTexel (1/width, 1/height, 0, 0).
// Matrices are 16 floats, column-major, applied as `matrix * vector` in the shader.

#include <cstdint>
#include <functional>
#include <string_view>

struct SDL_Window;

namespace torvo::gpu {

inline constexpr uint16_t InvalidIndex = 0xFFFF;

template <class Tag>
struct Handle {
  uint16_t idx = InvalidIndex;
  constexpr bool isValid() const { return idx != InvalidIndex; }
  friend constexpr bool operator==(Handle a, Handle b) = default;
};

using TextureHandle = Handle<struct TextureTag>;
using FrameBufferHandle = Handle<struct FrameBufferTag>;
using ShaderHandle = Handle<struct ShaderTag>;
using ProgramHandle = Handle<struct ProgramTag>;
using UniformHandle = Handle<struct UniformTag>;
using VertexBufferHandle = Handle<struct VertexBufferTag>;
using IndexBufferHandle = Handle<struct IndexBufferTag>;

using ViewId = uint16_t;
inline constexpr uint16_t MaxViews = 256;
inline constexpr uint8_t MaxTextureStages = 8;

// ---------------------------------------------------------------------------------------------
// Start and stop

enum class Backend : uint8_t { OpenGL, Recording };

// The numbers name the shader folder (`getRendererName`): the engine's shader paths are built
// from them. Both back ends report OpenGL, so the recording back end reads the same shaders.
enum class RendererType : uint8_t { Noop = 0, OpenGL = 8 };

struct Init {
  Backend backend = Backend::OpenGL;
  SDL_Window* window = nullptr;  // OpenGL: a window made by `createWindow`; Recording: unused
  uint32_t width = 1280;
  uint32_t height = 720;
  bool vsync = false;
  bool threaded = false;  // accepted for the callers' sake; the layer always runs on one thread
  uint32_t transientBufferSize = 16u << 20;  // per frame, shared by transient vertices and instances
};

// Creates an SDL window able to hold the layer's OpenGL 3.3 core context (adds SDL_WINDOW_OPENGL
// to `flags`). Null on failure, with SDL's error text in SDL_GetError. The caller owns the
// window and destroys it after `shutdown`.
SDL_Window* createWindow(const char* title, int x, int y, int width, int height, uint32_t flags);

// Starts the layer; false (logged) when the context cannot be made. `reset` is applied.
bool init(const Init& init);
// Destroys every remaining resource and the context. Safe to call when not started.
void shutdown();
bool isInitialized();

// Back-buffer size and vertical sync: on start, on window resize and on a vsync change.
// Textures made with `BackbufferRatio::Equal` follow the new size.
void reset(uint32_t width, uint32_t height, bool vsync);

// Executes and presents the frame; returns the number of the frame just finished (1, 2, ...).
uint32_t frame();

// What the layer was handed since `init`, for a benchmark to prove that its frames did the work
// it meant to measure: frames executed, draws in them (a draw counts when its program is usable),
// the instances of the instanced ones, and the bytes of texture updates.
struct Stats {
  uint64_t frames = 0;
  uint64_t draws = 0;
  uint64_t instances = 0;
  uint64_t uploadedBytes = 0;
};
Stats getStats();

struct Caps {
  RendererType rendererType = RendererType::OpenGL;
  bool homogeneousDepth = true;  // clip-space depth runs from -1 to 1
  bool originBottomLeft = true;  // texture row 0 is the bottom of a rendered image
  uint16_t maxTextureSize = 0;
  uint8_t maxTextureStages = MaxTextureStages;
  uint16_t maxViews = MaxViews;
};
const Caps& getCaps();
RendererType getRendererType();
// "gl" for OpenGL, "noop" for Noop.
const char* getRendererName(RendererType type);

// ---------------------------------------------------------------------------------------------
// Memory handed to the layer. Every create and update call takes ownership of the block it is
// given and releases it once used (a reference calls its release function); pass each block once.

struct Memory {
  uint8_t* data;
  uint32_t size;
};
using ReleaseFunction = void (*)(void* data, void* userData);

const Memory* alloc(uint32_t size);
const Memory* copy(const void* data, uint32_t size);
// The layer reads `data` in place; it must stay alive until `release` is called (or, without a
// release function, until the call that takes the block returns).
const Memory* makeRef(const void* data, uint32_t size, ReleaseFunction release = nullptr, void* userData = nullptr);

// ---------------------------------------------------------------------------------------------
// Render state: one 64-bit word. Every constant and every combination of them lies below 2^53,
// so state words pass through Lua numbers (doubles) unchanged.

namespace state {
inline constexpr uint64_t WriteR = 0x1;
inline constexpr uint64_t WriteG = 0x2;
inline constexpr uint64_t WriteB = 0x4;
inline constexpr uint64_t WriteA = 0x8;
inline constexpr uint64_t WriteZ = 0x10;
inline constexpr uint64_t WriteRgb = WriteR | WriteG | WriteB;
inline constexpr uint64_t WriteMask = WriteRgb | WriteA | WriteZ;

inline constexpr int DepthTestShift = 5;
inline constexpr uint64_t DepthTestMask = uint64_t{0xF} << DepthTestShift;
inline constexpr uint64_t DepthTestLess = uint64_t{1} << DepthTestShift;
inline constexpr uint64_t DepthTestLequal = uint64_t{2} << DepthTestShift;
inline constexpr uint64_t DepthTestEqual = uint64_t{3} << DepthTestShift;
inline constexpr uint64_t DepthTestGequal = uint64_t{4} << DepthTestShift;
inline constexpr uint64_t DepthTestGreater = uint64_t{5} << DepthTestShift;
inline constexpr uint64_t DepthTestNotequal = uint64_t{6} << DepthTestShift;
inline constexpr uint64_t DepthTestNever = uint64_t{7} << DepthTestShift;
inline constexpr uint64_t DepthTestAlways = uint64_t{8} << DepthTestShift;

// Culling names the winding in window space (as the image is shown) of the faces removed.
inline constexpr int CullShift = 9;
inline constexpr uint64_t CullMask = uint64_t{3} << CullShift;
inline constexpr uint64_t CullCw = uint64_t{1} << CullShift;
inline constexpr uint64_t CullCcw = uint64_t{2} << CullShift;
inline constexpr uint64_t FrontCcw = uint64_t{1} << 11;  // gl_FrontFacing for counter-clockwise faces

// Blend factors, already shifted into the source-RGB field; `blendFunc` places them.
inline constexpr int BlendShift = 12;
inline constexpr uint64_t BlendMask = uint64_t{0xFFFF} << BlendShift;
inline constexpr uint64_t BlendZero = uint64_t{1} << BlendShift;
inline constexpr uint64_t BlendOne = uint64_t{2} << BlendShift;
inline constexpr uint64_t BlendSrcColor = uint64_t{3} << BlendShift;
inline constexpr uint64_t BlendInvSrcColor = uint64_t{4} << BlendShift;
inline constexpr uint64_t BlendSrcAlpha = uint64_t{5} << BlendShift;
inline constexpr uint64_t BlendInvSrcAlpha = uint64_t{6} << BlendShift;
inline constexpr uint64_t BlendDstAlpha = uint64_t{7} << BlendShift;
inline constexpr uint64_t BlendInvDstAlpha = uint64_t{8} << BlendShift;
inline constexpr uint64_t BlendDstColor = uint64_t{9} << BlendShift;
inline constexpr uint64_t BlendInvDstColor = uint64_t{10} << BlendShift;
inline constexpr uint64_t BlendSrcAlphaSat = uint64_t{11} << BlendShift;
inline constexpr uint64_t BlendFactor = uint64_t{12} << BlendShift;  // the colour given to setState
inline constexpr uint64_t BlendInvFactor = uint64_t{13} << BlendShift;

// Blend equations, already shifted into the RGB field; `blendEquation` places them.
inline constexpr int BlendEquationShift = 28;
inline constexpr uint64_t BlendEquationMask = uint64_t{0x3F} << BlendEquationShift;
inline constexpr uint64_t BlendEquationAdd = 0;
inline constexpr uint64_t BlendEquationSub = uint64_t{1} << BlendEquationShift;
inline constexpr uint64_t BlendEquationRevsub = uint64_t{2} << BlendEquationShift;
inline constexpr uint64_t BlendEquationMin = uint64_t{3} << BlendEquationShift;
inline constexpr uint64_t BlendEquationMax = uint64_t{4} << BlendEquationShift;

// Primitive type; none of these bits means triangle lists.
inline constexpr int PrimitiveShift = 34;
inline constexpr uint64_t PrimitiveMask = uint64_t{7} << PrimitiveShift;
inline constexpr uint64_t PrimitiveTriStrip = uint64_t{1} << PrimitiveShift;
inline constexpr uint64_t PrimitiveLines = uint64_t{2} << PrimitiveShift;
inline constexpr uint64_t PrimitiveLineStrip = uint64_t{3} << PrimitiveShift;
inline constexpr uint64_t PrimitivePoints = uint64_t{4} << PrimitiveShift;

// Kept in the word for the shaders' sake; core OpenGL has no fixed alpha test, so it does nothing.
inline constexpr int AlphaRefShift = 37;
inline constexpr uint64_t AlphaRefMask = uint64_t{0xFF} << AlphaRefShift;
inline constexpr int PointSizeShift = 45;
inline constexpr uint64_t PointSizeMask = uint64_t{0xF} << PointSizeShift;

inline constexpr uint64_t Msaa = uint64_t{1} << 49;
inline constexpr uint64_t LineAa = uint64_t{1} << 50;
// Accepted and ignored: a frame buffer has one colour attachment.
inline constexpr uint64_t BlendIndependent = uint64_t{1} << 51;
inline constexpr uint64_t BlendAlphaToCoverage = uint64_t{1} << 52;
// Not available over OpenGL 3.3: the constant sets no bit.
inline constexpr uint64_t ConservativeRaster = 0;

inline constexpr int ReservedShift = 53;
inline constexpr uint64_t ReservedMask = 0;  // no bits are reserved
inline constexpr uint64_t None = 0;
inline constexpr uint64_t Mask = (uint64_t{1} << 53) - 1;
inline constexpr uint64_t Default = WriteRgb | WriteA | WriteZ | DepthTestLess | CullCw | Msaa;

constexpr uint64_t alphaRef(uint64_t ref) { return (ref & 0xFF) << AlphaRefShift; }
constexpr uint64_t pointSize(uint64_t size) { return (size & 0xF) << PointSizeShift; }
constexpr uint64_t blendFuncSeparate(uint64_t srcRgb, uint64_t dstRgb, uint64_t srcA, uint64_t dstA) {
  return srcRgb | (dstRgb << 4) | (srcA << 8) | (dstA << 12);
}
constexpr uint64_t blendFunc(uint64_t src, uint64_t dst) { return blendFuncSeparate(src, dst, src, dst); }
constexpr uint64_t blendEquationSeparate(uint64_t rgb, uint64_t alpha) { return rgb | (alpha << 3); }
constexpr uint64_t blendEquation(uint64_t equation) { return blendEquationSeparate(equation, equation); }

inline constexpr uint64_t BlendAdd = blendFunc(BlendOne, BlendOne);
inline constexpr uint64_t BlendAlpha = blendFunc(BlendSrcAlpha, BlendInvSrcAlpha);
inline constexpr uint64_t BlendDarken = blendFunc(BlendOne, BlendOne) | blendEquation(BlendEquationMin);
inline constexpr uint64_t BlendLighten = blendFunc(BlendOne, BlendOne) | blendEquation(BlendEquationMax);
inline constexpr uint64_t BlendMultiply = blendFunc(BlendDstColor, BlendZero);
inline constexpr uint64_t BlendNormal = blendFunc(BlendOne, BlendInvSrcAlpha);
inline constexpr uint64_t BlendScreen = blendFunc(BlendOne, BlendInvSrcColor);
inline constexpr uint64_t BlendLinearBurn = blendFunc(BlendDstColor, BlendInvDstColor) | blendEquation(BlendEquationSub);
}  // namespace state

// Sampler flags (32 bits). 0 is repeat with linear filtering; `Point` (0x540) is point filtering.
// A texture's flags carry its own sampler flags in their low 32 bits.
namespace sampler {
inline constexpr uint32_t None = 0;
inline constexpr int UShift = 0, VShift = 2, WShift = 4;
inline constexpr uint32_t UMirror = 1u << UShift, UClamp = 2u << UShift, UBorder = 3u << UShift, UMask = 3u << UShift;
inline constexpr uint32_t VMirror = 1u << VShift, VClamp = 2u << VShift, VBorder = 3u << VShift, VMask = 3u << VShift;
inline constexpr uint32_t WMirror = 1u << WShift, WClamp = 2u << WShift, WBorder = 3u << WShift, WMask = 3u << WShift;
inline constexpr int MinShift = 6, MagShift = 8, MipShift = 10;
// Anisotropic filtering is drawn as linear filtering.
inline constexpr uint32_t MinPoint = 1u << MinShift, MinAnisotropic = 2u << MinShift, MinMask = 3u << MinShift;
inline constexpr uint32_t MagPoint = 1u << MagShift, MagAnisotropic = 2u << MagShift, MagMask = 3u << MagShift;
inline constexpr uint32_t MipPoint = 1u << MipShift, MipMask = 1u << MipShift;
inline constexpr int CompareShift = 16;
inline constexpr uint32_t CompareMask = 0xFu << CompareShift;
inline constexpr uint32_t CompareLess = 1u << CompareShift, CompareLequal = 2u << CompareShift;
inline constexpr uint32_t CompareEqual = 3u << CompareShift, CompareGequal = 4u << CompareShift;
inline constexpr uint32_t CompareGreater = 5u << CompareShift, CompareNotequal = 6u << CompareShift;
inline constexpr uint32_t CompareNever = 7u << CompareShift, CompareAlways = 8u << CompareShift;
inline constexpr uint32_t SampleStencil = 1u << 20;  // depth textures here have no stencil; ignored
// Border sampling always reads transparent black; the index is kept but not used.
inline constexpr int BorderColorShift = 24;
inline constexpr uint32_t BorderColorMask = 0xFu << BorderColorShift;
inline constexpr int ReservedShift = 28;
inline constexpr uint32_t ReservedMask = 0xFu << ReservedShift;
inline constexpr uint32_t Point = MinPoint | MagPoint | MipPoint;
inline constexpr uint32_t UvwMirror = UMirror | VMirror | WMirror;
inline constexpr uint32_t UvwClamp = UClamp | VClamp | WClamp;
inline constexpr uint32_t UvwBorder = UBorder | VBorder | WBorder;
inline constexpr uint32_t BitsMask = UMask | VMask | WMask | MinMask | MagMask | MipMask | CompareMask;
// Given to setTexture: sample with the texture's own flags.
inline constexpr uint32_t FromTexture = 0xFFFFFFFF;

constexpr uint32_t borderColor(uint32_t index) { return (index & 0xF) << BorderColorShift; }
}  // namespace sampler

// Texture flags: sampler flags in the low 32 bits plus these.
namespace texture {
inline constexpr uint64_t RenderTarget = uint64_t{1} << 36;
}

// Clear flags of a view.
namespace clear {
inline constexpr uint16_t None = 0, Color = 0x1, Depth = 0x2, Stencil = 0x4;
}

// What a submit forgets afterwards; uniform values are never forgotten.
namespace discard {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Bindings = 0x01;  // textures
inline constexpr uint8_t IndexBuffer = 0x02;
inline constexpr uint8_t InstanceData = 0x04;
inline constexpr uint8_t State = 0x08;
inline constexpr uint8_t VertexStream = 0x20;
inline constexpr uint8_t All = 0xFF;
}  // namespace discard

// ---------------------------------------------------------------------------------------------
// Views

// How the draws of one view are ordered when the frame is executed. Sequential (and Default)
// keep submission order. The depth modes sort by the depth given to `submit`, stably, so draws
// of equal depth keep their submission order: a view whose draws all have depth 0 (as the
// renderer submits them, sorted on the CPU beforehand) draws exactly in submission order.
enum class ViewMode : uint8_t { Default = 0, Sequential = 1, DepthAscending = 2, DepthDescending = 3 };

// View settings stay until changed or `resetView`. A view is executed in a frame when something
// was submitted to it or it was touched; only then is it cleared.
void setViewClear(ViewId view, uint16_t flags, uint32_t rgba = 0x000000FF, float depth = 1.0f, uint8_t stencil = 0);
// In pixels from the top-left of the target. A zero width or height means the whole target.
void setViewRect(ViewId view, uint16_t x, uint16_t y, uint16_t width, uint16_t height);
// Null stands for the identity matrix.
void setViewTransform(ViewId view, const float* viewMatrix, const float* projection);
// An invalid handle draws into the back buffer.
void setViewFrameBuffer(ViewId view, FrameBufferHandle frameBuffer);
void setViewMode(ViewId view, ViewMode mode);
void touch(ViewId view);
// Back to the defaults: no clear, whole target, identity matrices, back buffer, Default mode.
void resetView(ViewId view);

// Left-handed matrices. The projection maps near..far to -1..1 when `homogeneousDepth`, else to
// 0..1; `offset` shifts x in clip space.
void orthographic(float* result, float left, float right, float bottom, float top, float near, float far,
                  float offset, bool homogeneousDepth);
void lookAt(float* result, const float* eye, const float* at, const float* up);

// ---------------------------------------------------------------------------------------------
// Textures and frame buffers

enum class TextureFormat : uint8_t { RGBA8, D24, D32F };
enum class BackbufferRatio : uint8_t { Equal };

// 2D, one mip level, one layer. `memory` (may be null) holds width x height RGBA8 texels, rows
// from texture row 0 up. Depth formats take no data.
TextureHandle createTexture2D(uint16_t width, uint16_t height, TextureFormat format, uint64_t flags = 0,
                              const Memory* memory = nullptr);
// A texture of the back buffer's size that follows it through every `reset`.
TextureHandle createTexture2D(BackbufferRatio ratio, TextureFormat format, uint64_t flags = 0);
// Replaces the texels of a rectangle; `pitch` is the byte distance between rows of `memory`
// (0xFFFF: width x 4).
void updateTexture2D(TextureHandle texture, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                     const Memory* memory, uint16_t pitch = 0xFFFF);
// Whether textures of that format and flags (render target or not) can be made.
bool isTextureValid(TextureFormat format, uint64_t flags);

struct TextureInfo {
  uint16_t width = 0;
  uint16_t height = 0;
  TextureFormat format = TextureFormat::RGBA8;
};
TextureInfo getTextureInfo(TextureHandle texture);

// Copies the texture's texels as the last executed frame left them (the draws of the frame being
// built are not done yet) into `data`: RGBA8 as 4 bytes, depth formats as one float per texel,
// rows from texture row 0 up. False when the handle is invalid or `size` is not the exact size.
bool readTexture(TextureHandle texture, void* data, uint32_t size);

// One colour texture, one depth texture, or one of each (the same size). With `destroyTextures`
// the frame buffer owns them and destroys them with itself.
FrameBufferHandle createFrameBuffer(uint8_t count, const TextureHandle* textures, bool destroyTextures = false);
// Attachment 0 is the first texture given, 1 the second.
TextureHandle getTexture(FrameBufferHandle frameBuffer, uint8_t attachment = 0);
void setName(FrameBufferHandle frameBuffer, std::string_view name);

// The back buffer as the next `frame()` leaves it, before presenting: RGBA8, rows top first.
// The recording back end calls it with no pixels (0 x 0).
using ScreenShotCallback = std::function<void(uint32_t width, uint32_t height, const uint8_t* rgba)>;
void requestScreenShot(ScreenShotCallback callback);

// ---------------------------------------------------------------------------------------------
// Shaders, programs and uniforms

// `name` is used in error messages.
ShaderHandle createShader(const Memory* memory, std::string_view name = {});
// Compiles and links; invalid (logged) when either shader fails. With `destroyShaders` the
// program destroys its shaders together with itself; a shader is only freed once no program
// uses it, so destroying a shader directly as well is harmless.
ProgramHandle createProgram(ShaderHandle vertex, ShaderHandle fragment, bool destroyShaders = false);

// The numbers are the engine's UniformType values.
enum class UniformType : uint8_t { Sampler = 0, Vec4 = 2, Mat3 = 3, Mat4 = 4 };
// One uniform per name: creating an existing name returns the same handle (and its first type).
UniformHandle createUniform(std::string_view name, UniformType type, uint16_t count = 1);

// ---------------------------------------------------------------------------------------------
// Vertex layouts and buffers

enum class Attrib : uint8_t { Position = 0, Color0 = 1, TexCoord0 = 2 };
enum class AttribType : uint8_t { Uint8, Int16, Float };
inline constexpr uint8_t MaxAttribs = 3;
inline constexpr uint8_t MaxInstanceAttribs = 5;

struct VertexLayout {
  struct Element {
    Attrib attrib;
    uint8_t count;
    AttribType type;
    bool normalized;
    uint16_t offset;
  };
  Element elements[MaxAttribs] = {};
  uint8_t elementCount = 0;
  uint16_t stride = 0;

  VertexLayout& add(Attrib attrib, uint8_t count, AttribType type, bool normalized = false);
  bool has(Attrib attrib) const;
  friend bool operator==(const VertexLayout& a, const VertexLayout& b);
};

VertexBufferHandle createVertexBuffer(const Memory* memory, const VertexLayout& layout);
// 16-bit indices.
IndexBufferHandle createIndexBuffer(const Memory* memory);

// Per-frame memory, valid until `frame()`: fill `data` before the frame ends.
struct TransientVertexBuffer {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t offset = 0;  // within the frame's transient memory
  uint32_t count = 0;   // vertices
  uint16_t stride = 0;
  uint16_t layout = InvalidIndex;
};
struct InstanceDataBuffer {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t offset = 0;
  uint32_t count = 0;   // records
  uint16_t stride = 0;  // a multiple of 16, at most 80
};
// How many of `count` vertices (records) the frame's transient memory can still give.
uint32_t getAvailTransientVertexBuffer(uint32_t count, const VertexLayout& layout);
uint32_t getAvailInstanceDataBuffer(uint32_t count, uint16_t stride);
// Allocates min(count, available); the buffer's `count` tells how many (0: nothing left).
void allocTransientVertexBuffer(TransientVertexBuffer* buffer, uint32_t count, const VertexLayout& layout);
void allocInstanceDataBuffer(InstanceDataBuffer* buffer, uint32_t count, uint16_t stride);

// ---------------------------------------------------------------------------------------------
// Destruction (deferred to the end of the frame)

void destroy(TextureHandle handle);
void destroy(FrameBufferHandle handle);
void destroy(ShaderHandle handle);
void destroy(ProgramHandle handle);
void destroy(UniformHandle handle);  // one reference; the uniform goes with the last
void destroy(VertexBufferHandle handle);
void destroy(IndexBufferHandle handle);

// ---------------------------------------------------------------------------------------------
// Draws: set what the draw needs, then submit it.

// `rgba` is the colour of the BlendFactor and BlendInvFactor factors.
void setState(uint64_t state, uint32_t rgba = 0);
// count 0xFFFFFFFF: to the end of the buffer. A static buffer's first vertex is added to every
// index (base vertex).
void setVertexBuffer(VertexBufferHandle buffer, uint32_t first = 0, uint32_t count = 0xFFFFFFFF);
void setVertexBuffer(const TransientVertexBuffer* buffer, uint32_t first = 0, uint32_t count = 0xFFFFFFFF);
void setIndexBuffer(IndexBufferHandle buffer, uint32_t first = 0, uint32_t count = 0xFFFFFFFF);
void setInstanceDataBuffer(const InstanceDataBuffer* buffer, uint32_t first = 0, uint32_t count = 0xFFFFFFFF);
// Binds a texture to a stage and sets the sampler uniform to that stage.
void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture, uint32_t flags = sampler::FromTexture);
// `count` elements of the uniform's type; 0xFFFF means the uniform's own count. The value
// stays until set again, for every later draw.
void setUniform(UniformHandle uniform, const void* value, uint16_t count = 1);

// A draw with an invalid program draws nothing, but the view is still executed (and cleared).
void submit(ViewId view, ProgramHandle program, uint32_t depth = 0, uint8_t flags = discard::All);
// Forgets the state that `flags` name without drawing.
void discardState(uint8_t flags = discard::All);

}  // namespace torvo::gpu
