#pragma once
// OpenGL for the window module: OpenGL 3.3 core through epoxy on the desktop, OpenGL ES 3.0
// (WebGL 2) from emscripten's headers in the web build. One renderer serves both; the shaders
// differ only in the header line put before them.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace eng::gl {

#ifdef __EMSCRIPTEN__
// GLSL ES 3.00 has no default precision for floats in fragment shaders, nor for array samplers.
inline constexpr const char* kShaderHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DArray;\n";
inline constexpr const char* kImGuiGlslVersion = "#version 300 es";
#else
inline constexpr const char* kShaderHeader = "#version 330 core\n";
inline constexpr const char* kImGuiGlslVersion = "#version 330 core";
#endif

}  // namespace eng::gl
