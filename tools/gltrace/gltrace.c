// A GL call counter for measuring what a frame of the game does, loaded with LD_PRELOAD:
//   LD_PRELOAD=tools/gltrace/libgltrace.so GLTRACE_FRAMES=300,301 build/src/gloamwick ...
// It wraps the GL entry points the engine fetches through SDL_GL_GetProcAddress and, at each
// SDL_GL_SwapWindow, writes one line of counts for the frame to stderr ("gltrace: frame ...");
// for the frames listed in GLTRACE_FRAMES it also writes every clear and draw with the frame
// buffer, viewport, program, blend state and vertex and instance counts, and the time the GL took
// for each run of drawing into one frame buffer (finishing at every change of frame buffer).
// Build: cc -O2 -shared -fPIC -o libgltrace.so gltrace.c -ldl
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef unsigned GLenum, GLuint, GLbitfield;
typedef int GLint, GLsizei;
typedef unsigned char GLboolean;
typedef long GLsizeiptr;

static void* (*realGetProcAddress)(const char*);
static void (*realSwap)(void*);
static void (*rClear)(GLbitfield);
static void (*rBindFramebuffer)(GLenum, GLuint);
static void (*rDrawArrays)(GLenum, GLint, GLsizei);
static void (*rDrawArraysInstanced)(GLenum, GLint, GLsizei, GLsizei);
static void (*rDrawElementsBaseVertex)(GLenum, GLsizei, GLenum, const void*, GLint);
static void (*rDrawElementsInstancedBaseVertex)(GLenum, GLsizei, GLenum, const void*, GLsizei, GLint);
static void (*rUseProgram)(GLuint);
static void (*rTexSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
static void (*rBufferData)(GLenum, GLsizeiptr, const void*, GLenum);
static void (*rViewport)(GLint, GLint, GLsizei, GLsizei);
static void (*rEnable)(GLenum);
static void (*rDisable)(GLenum);
static void (*rUniform4fv)(GLint, GLsizei, const float*);
static void (*rUniformMatrix4fv)(GLint, GLsizei, GLboolean, const float*);
static void (*rUniform1i)(GLint, GLint);
static void (*rBindTexture)(GLenum, GLuint);
static void (*rBlendFuncSeparate)(GLenum, GLenum, GLenum, GLenum);

static unsigned frame, clears, fbBinds, draws, programs, uniforms, textureBinds, stateCalls;
static unsigned long long texBytes, bufferBytes, vertices, instances;
static GLuint fb;
static GLint vp[4];
static GLuint program;
static int blend;
static unsigned blendSrc, blendDst;
static int detail, detailNext;

// The measuring scene asks for the next frame in detail through LuaJIT's FFI.
void gltrace_detail_next(void) { detailNext = 1; }

static int detailed(unsigned number) {
  const char* list = getenv("GLTRACE_FRAMES");
  if (!list) return 0;
  char buffer[256];
  snprintf(buffer, sizeof buffer, ",%s,", list);
  char key[32];
  snprintf(key, sizeof key, ",%u,", number);
  return strstr(buffer, key) != NULL;
}

static void wClear(GLbitfield mask) {
  ++clears;
  if (detail)
    fprintf(stderr, "gltrace:   fb %u clear%s%s viewport %d %d %d %d\n", fb, mask & 0x4000 ? " colour" : "",
            mask & 0x100 ? " depth" : "", vp[0], vp[1], vp[2], vp[3]);
  rClear(mask);
}
static void (*rFinish)(void);
static double segmentStart;
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
// In a detailed frame, the time the GL took for what was drawn into the frame buffer bound until
// now (glFinish first, so that the rasterizer's work is counted where it belongs).
static void endSegment(const char* why) {
  if (!detail || !rFinish) return;
  rFinish();
  const double t = now();
  fprintf(stderr, "gltrace:   fb %u took %.3f ms (%s)\n", fb, t - segmentStart, why);
  segmentStart = t;
}
static void wBindFramebuffer(GLenum target, GLuint id) {
  ++fbBinds;
  if (id != fb) endSegment("frame buffer changes");
  fb = id;
  rBindFramebuffer(target, id);
}
static void note(const char* kind, GLsizei count, GLsizei inst) {
  ++draws;
  vertices += (unsigned long long)count * (inst ? inst : 1);
  instances += inst;
  if (detail)
    fprintf(stderr, "gltrace:   fb %u draw %s program %u count %d instances %d blend %s viewport %d %d %d %d\n", fb, kind,
            program, count, inst, blend ? (blendSrc == 1 && blendDst == 1 ? "add" : "over") : "off", vp[0], vp[1], vp[2], vp[3]);
}
static void wDrawArrays(GLenum m, GLint f, GLsizei c) { note("arrays", c, 0); rDrawArrays(m, f, c); }
static void wDrawArraysInstanced(GLenum m, GLint f, GLsizei c, GLsizei i) { note("arrays", c, i); rDrawArraysInstanced(m, f, c, i); }
static void wDrawElementsBaseVertex(GLenum m, GLsizei c, GLenum t, const void* o, GLint b) {
  note("elements", c, 0);
  rDrawElementsBaseVertex(m, c, t, o, b);
}
static void wDrawElementsInstancedBaseVertex(GLenum m, GLsizei c, GLenum t, const void* o, GLsizei i, GLint b) {
  note("elements", c, i);
  rDrawElementsInstancedBaseVertex(m, c, t, o, i, b);
}
static void wUseProgram(GLuint p) { ++programs; program = p; rUseProgram(p); }
static void wTexSubImage2D(GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum ty, const void* d) {
  texBytes += (unsigned long long)w * h * 4;
  if (detail) fprintf(stderr, "gltrace:   texture upload %d x %d\n", w, h);
  rTexSubImage2D(t, l, x, y, w, h, f, ty, d);
}
static void wBufferData(GLenum t, GLsizeiptr s, const void* d, GLenum u) { bufferBytes += (unsigned long long)s; rBufferData(t, s, d, u); }
static void wViewport(GLint x, GLint y, GLsizei w, GLsizei h) { vp[0] = x, vp[1] = y, vp[2] = w, vp[3] = h; rViewport(x, y, w, h); }
static void wEnable(GLenum c) { ++stateCalls; if (c == 0x0BE2) blend = 1; rEnable(c); }
static void wDisable(GLenum c) { ++stateCalls; if (c == 0x0BE2) blend = 0; rDisable(c); }
static void wUniform4fv(GLint l, GLsizei c, const float* v) { ++uniforms; rUniform4fv(l, c, v); }
static void wUniformMatrix4fv(GLint l, GLsizei c, GLboolean t, const float* v) { ++uniforms; rUniformMatrix4fv(l, c, t, v); }
static void wUniform1i(GLint l, GLint v) { ++uniforms; rUniform1i(l, v); }
static void wBindTexture(GLenum t, GLuint id) { ++textureBinds; rBindTexture(t, id); }
static void wBlendFuncSeparate(GLenum a, GLenum b, GLenum c, GLenum d) {
  ++stateCalls;
  blendSrc = a, blendDst = b;
  rBlendFuncSeparate(a, b, c, d);
}

#define WRAP(name)                         \
  if (strcmp(proc, #name) == 0) {          \
    *(void**)&r##name = real;              \
    return (void*)w##name;                 \
  }

void* SDL_GL_GetProcAddress(const char* proc) {
  if (!realGetProcAddress) *(void**)&realGetProcAddress = dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress");
  void* real = realGetProcAddress(proc);
  if (!real || strncmp(proc, "gl", 2) != 0) return real;
  proc += 2;
  WRAP(Clear) WRAP(BindFramebuffer) WRAP(DrawArrays) WRAP(DrawArraysInstanced) WRAP(DrawElementsBaseVertex)
  WRAP(DrawElementsInstancedBaseVertex) WRAP(UseProgram) WRAP(TexSubImage2D) WRAP(BufferData) WRAP(Viewport)
  WRAP(Enable) WRAP(Disable) WRAP(Uniform4fv) WRAP(UniformMatrix4fv) WRAP(Uniform1i) WRAP(BindTexture)
  WRAP(BlendFuncSeparate)
  return real;
}

void SDL_GL_SwapWindow(void* window) {
  if (!realSwap) *(void**)&realSwap = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (!rFinish) *(void**)&rFinish = realGetProcAddress ? realGetProcAddress("glFinish") : NULL;
  endSegment("swap");
  ++frame;
  fprintf(stderr,
          "gltrace: frame %u clears %u fbbinds %u draws %u vertices %llu instances %llu programs %u uniforms %u "
          "texbinds %u statecalls %u texupload %llu bufferdata %llu\n",
          frame, clears, fbBinds, draws, vertices, instances, programs, uniforms, textureBinds, stateCalls, texBytes,
          bufferBytes);
  clears = fbBinds = draws = programs = uniforms = textureBinds = stateCalls = 0;
  texBytes = bufferBytes = vertices = instances = 0;
  realSwap(window);
  detail = detailNext || detailed(frame + 1);
  detailNext = 0;
  if (detail) {
    if (rFinish) rFinish();
    segmentStart = now();
    fprintf(stderr, "gltrace: frame %u in detail\n", frame + 1);
  }
}
