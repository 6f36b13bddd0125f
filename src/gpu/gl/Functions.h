/*
 * Keeps one list of OpenGL entry points as a macro that takes another macro, so that whatever is
 * needed for each function is produced from the same place. Here the list expands to declarations;
 * the source file expands it again for the definitions and for the lookups, which keeps the three
 * in step. The pointers bear the real OpenGL names, so calls through them read like ordinary
 * OpenGL. They are globals shared by the code that includes this header, and they stay null until
 * load() has run with a context current.
 */
#pragma once

// The OpenGL 3.3 core functions the layer calls, loaded through SDL_GL_GetProcAddress. Include
// this header only inside src/gpu: everything above the layer goes through gpu/Gpu.h.

#include <GL/glcorearb.h>

namespace torvo::gpu::gl {

// X gets the pointer type first and the name second. The name must be spelled exactly like the
// entry point, because load() turns it into the string it looks up: glClear is declared as a
// PFNGLCLEARPROC and searched for as "glClear". A further function needs one more line here and
// nothing else. The last entry ends in a backslash too, so the blank line after it is part of the
// macro and has to stay blank.
#define TORVO_GL_FUNCTIONS(X) \
  X(PFNGLGETSTRINGPROC, glGetString) \
  X(PFNGLGETSTRINGIPROC, glGetStringi) \
  X(PFNGLGETINTEGERVPROC, glGetIntegerv) \
  X(PFNGLGETERRORPROC, glGetError) \
  X(PFNGLENABLEPROC, glEnable) \
  X(PFNGLDISABLEPROC, glDisable) \
  X(PFNGLVIEWPORTPROC, glViewport) \
  X(PFNGLSCISSORPROC, glScissor) \
  X(PFNGLCLEARCOLORPROC, glClearColor) \
  X(PFNGLCLEARDEPTHPROC, glClearDepth) \
  X(PFNGLCLEARSTENCILPROC, glClearStencil) \
  X(PFNGLCLEARPROC, glClear) \
  X(PFNGLCOLORMASKPROC, glColorMask) \
  X(PFNGLDEPTHMASKPROC, glDepthMask) \
  X(PFNGLSTENCILMASKPROC, glStencilMask) \
  X(PFNGLDEPTHFUNCPROC, glDepthFunc) \
  X(PFNGLCULLFACEPROC, glCullFace) \
  X(PFNGLFRONTFACEPROC, glFrontFace) \
  X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate) \
  X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate) \
  X(PFNGLBLENDCOLORPROC, glBlendColor) \
  X(PFNGLPOINTSIZEPROC, glPointSize) \
  X(PFNGLPIXELSTOREIPROC, glPixelStorei) \
  X(PFNGLREADPIXELSPROC, glReadPixels) \
  X(PFNGLREADBUFFERPROC, glReadBuffer) \
  X(PFNGLFINISHPROC, glFinish) \
  X(PFNGLGENTEXTURESPROC, glGenTextures) \
  X(PFNGLDELETETEXTURESPROC, glDeleteTextures) \
  X(PFNGLBINDTEXTUREPROC, glBindTexture) \
  X(PFNGLTEXIMAGE2DPROC, glTexImage2D) \
  X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D) \
  X(PFNGLTEXPARAMETERIPROC, glTexParameteri) \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture) \
  X(PFNGLGETTEXIMAGEPROC, glGetTexImage) \
  X(PFNGLGENSAMPLERSPROC, glGenSamplers) \
  X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers) \
  X(PFNGLBINDSAMPLERPROC, glBindSampler) \
  X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri) \
  X(PFNGLSAMPLERPARAMETERFVPROC, glSamplerParameterfv) \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers) \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers) \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer) \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D) \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus) \
  X(PFNGLDRAWBUFFERPROC, glDrawBuffer) \
  X(PFNGLCREATESHADERPROC, glCreateShader) \
  X(PFNGLSHADERSOURCEPROC, glShaderSource) \
  X(PFNGLCOMPILESHADERPROC, glCompileShader) \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv) \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog) \
  X(PFNGLDELETESHADERPROC, glDeleteShader) \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram) \
  X(PFNGLATTACHSHADERPROC, glAttachShader) \
  X(PFNGLDETACHSHADERPROC, glDetachShader) \
  X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation) \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram) \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv) \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog) \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram) \
  X(PFNGLUSEPROGRAMPROC, glUseProgram) \
  X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform) \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) \
  X(PFNGLUNIFORM1IPROC, glUniform1i) \
  X(PFNGLUNIFORM4FVPROC, glUniform4fv) \
  X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv) \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv) \
  X(PFNGLGENBUFFERSPROC, glGenBuffers) \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers) \
  X(PFNGLBINDBUFFERPROC, glBindBuffer) \
  X(PFNGLBUFFERDATAPROC, glBufferData) \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData) \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays) \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays) \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray) \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray) \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer) \
  X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor) \
  X(PFNGLDRAWARRAYSPROC, glDrawArrays) \
  X(PFNGLDRAWARRAYSINSTANCEDPROC, glDrawArraysInstanced) \
  X(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex) \
  X(PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC, glDrawElementsInstancedBaseVertex) \

// The declarations are extern so that each including file refers to the single definition in the
// source file; without it every such file would define its own pointers and linking would fail.
#define TORVO_GL_DECLARE(type, name) extern type name;
TORVO_GL_FUNCTIONS(TORVO_GL_DECLARE)
#undef TORVO_GL_DECLARE

// Loads every function of the list for the current context; false (logged) when one is missing.
bool load();

}  // namespace torvo::gpu::gl
