/*
 * Draws the scene with instanced OpenGL batches, once per active camera. init() has to succeed
 * with a current context before draw(), which orders the cameras by depth, collects lights and
 * figures once for the frame and then runs drawCamera() for each camera. There, renderers and
 * figure parts become instances in buckets_, by pass and mesh; they are culled, sorted, uploaded
 * as one buffer and drawn a batch per mesh. Opaque meshes come first, then the sky, see-through
 * meshes and particles. project() works from the matrix and window size kept by the last draw().
 */
#include "platform/window/src/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/figure.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/window/src/gl.h"
#include "platform/window/src/surface_textures.h"
#include "platform/window/window.h"

namespace eng::gl {

namespace {

// Shared by the programs: fog by distance from the eye, as the share of the surface's own colour
// left (1: no fog). FOG_MODE is a compile-time constant: the software renderer runs both sides of
// a branch, so each mode gets its own program.
constexpr const char* kFogGlsl = R"(
uniform vec3 uFogParams;   // density, start, end
float fogFactor(vec3 fromEye) {
#if FOG_MODE == 0
  return 1.0;
#else
  float d = length(fromEye);
#if FOG_MODE == 1
  float f = (uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4);
#elif FOG_MODE == 2
  float f = exp(-uFogParams.x * d);
#else
  float f = exp(-(uFogParams.x * d) * (uFogParams.x * d));
#endif
  return clamp(f, 0.0, 1.0);
#endif
}
)";

// The software renderer pays for every instruction of the fragment shader at every pixel, so
// everything that is flat across a face is worked out per vertex: the ambient, the directional
// lights and the texture coordinates (the fog is not: a floor's corners lie far beyond its
// middle). Only point and spot lights (a few, the nearest
// to the view) are lit per pixel, and only when there are any.
constexpr const char* kMeshVertexHead = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iRot;
layout(location = 3) in vec3 iPos;
layout(location = 4) in vec3 iScale;
layout(location = 5) in vec4 iColor;
layout(location = 6) in float iSurface;
uniform mat4 uViewProj;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirDir[4];
uniform vec3 uDirColor[4];
uniform float uTileScale[16];  // repeats per metre, by surface layer
uniform vec3 uEye;
#if PIXEL_LIGHTS || FOG_MODE != 0
out vec3 vWorld;
#endif
#if PIXEL_LIGHTS
out vec3 vNormal;
out vec3 vColor;
out vec3 vLight;
#else
out vec3 vShade;  // the colour lit
#endif
out float vAlpha;
out vec3 vUvLayer;
)";

// The normal is divided by the scale, which keeps it at right angles to a stretched face; s
// replaces scales near zero so that a flattened mesh does not divide by zero. The ambient factor
// is 1.1 for a face turned up, 0.8 for a wall and 0.5 for one turned down. uDirDir is the way the
// light travels, hence the minus. Texture coordinates come from the world position, on the plane
// the normal faces most, so the pattern keeps its size when an object is scaled. A glowing surface
// skips the lighting and samples the plain layer.
constexpr const char* kMeshVertexBody = R"(
vec3 rotate(vec4 q, vec3 v) {
  vec3 t = 2.0 * cross(q.xyz, v);
  return v + q.w * t + cross(q.xyz, t);
}
void main() {
  vec3 world = iPos + rotate(iRot, aPos * iScale);
  vec3 s = mix(vec3(1e-5), iScale, greaterThan(abs(iScale), vec3(1e-5)));
  vec3 n = normalize(rotate(iRot, aNormal / s));
  // Sky above, ground below: faces turned up catch more of the ambient than faces turned down.
  vec3 light = uAmbient * (0.8 + 0.3 * n.y);
  for (int i = 0; i < uDirCount; ++i) light += uDirColor[i] * max(dot(n, -uDirDir[i]), 0.0);
  int layer = int(iSurface + 0.5);
  vec2 uv = vec2(0.0);
  if (layer == GLOW_LAYER) {
    light = vec3(1.0);
    layer = 0;
  } else if (layer > 0) {
    // A wall darkens towards its foot, as if the floor shaded it.
    if (aPos.y < 0.0 && abs(n.y) < 0.5) light *= 0.72;
    vec3 a = abs(n);
    uv = ((a.y >= a.x && a.y >= a.z) ? world.xz : (a.x >= a.z ? world.zy : world.xy)) * uTileScale[layer];
  }
  vUvLayer = vec3(uv, float(layer));
#if PIXEL_LIGHTS || FOG_MODE != 0
  vWorld = world;
#endif
#if PIXEL_LIGHTS
  vNormal = n;
  vColor = iColor.rgb;
  vLight = light;
#else
  vShade = iColor.rgb * light;
#endif
  vAlpha = iColor.a;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Whatever is the same for every pixel of the frame is fixed when the program is built: the
// plain layer is white, so every instance samples its layer without a branch.
constexpr const char* kMeshFragment = R"(
#if PIXEL_LIGHTS || FOG_MODE != 0
in vec3 vWorld;
#endif
#if PIXEL_LIGHTS
in vec3 vNormal;
in vec3 vColor;
in vec3 vLight;
#else
in vec3 vShade;
#endif
in float vAlpha;
in vec3 vUvLayer;
out vec4 oColor;
uniform sampler2DArray uSurfaces;
uniform vec3 uFogColor;
uniform vec3 uEye;
#if PIXEL_LIGHTS
uniform int uPointCount;
uniform vec4 uPointPos[4];   // position, range
uniform vec3 uPointColor[4];
uniform vec4 uSpotDir[4];    // direction, cosine of the cone's edge (below -1: a point light)
uniform float uSpotInner[4]; // cosine inside which a spot lights fully
#endif
void main() {
#if PIXEL_LIGHTS
  vec3 light = vLight;
  vec3 n = normalize(vNormal);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float a = clamp(1.0 - dist / max(uPointPos[i].w, 1e-4), 0.0, 1.0);
    float cone = uSpotDir[i].w < -1.5 ? 1.0 : smoothstep(uSpotDir[i].w, uSpotInner[i], dot(-l, uSpotDir[i].xyz));
    light += uPointColor[i] * max(dot(n, l), 0.0) * a * a * cone;
  }
  vec3 shade = vColor * light;
#else
  vec3 shade = vShade;
#endif
  vec3 c = shade * texture(uSurfaces, vUvLayer).rgb;
#if FOG_MODE != 0
  c = mix(uFogColor, c, fogFactor(vWorld - uEye));
#endif
  oColor = vec4(c, vAlpha);
}
)";

// Camera-facing discs; fast ones (tracers, sparks) stretched along their flight. None grows past
// a fifth of the view's height, however close to the eye it is.
constexpr const char* kParticleVertexHead = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec3 iVelocity;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uEye;
uniform float uMaxSize;       // largest size per metre of depth
uniform float uStreak;        // seconds of flight a streak shows
uniform float uStreakSpeed;   // slower particles stay round
out vec2 vCorner;
out vec4 vColor;
out float vFog;
)";

constexpr const char* kParticleVertexBody = R"(
void main() {
  vec3 c = iPosSize.xyz;
  float depth = max((uViewProj * vec4(c, 1.0)).w, 0.0);
  float size = min(iPosSize.w, uMaxSize * depth);
  vec3 right = uRight, up = uUp;
  float len = size;
  float speed = length(iVelocity);
  if (speed > uStreakSpeed) {
    vec3 dir = iVelocity / speed;
    vec3 side = cross(dir, c - uEye);
    if (dot(side, side) > 1e-6) {
      right = normalize(side);
      up = dir;
      len = min(size + speed * uStreak, uMaxSize * depth);
    }
  }
  vec3 world = c + right * (aCorner.x * size) + up * (aCorner.y * len);
  vCorner = aCorner;
  vColor = iColor;
  vFog = fogFactor(world - uEye);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// The fog share arrives interpolated from the quad's corners, whereas the mesh shader works it out
// at each pixel.
constexpr const char* kParticleFragment = R"(in vec2 vCorner;
in vec4 vColor;
in float vFog;
out vec4 oColor;
uniform vec3 uFogColor;
void main() {
  float a = vColor.a * smoothstep(0.5, 0.3, length(vCorner));
  if (a <= 0.003) discard;
  oColor = vec4(mix(uFogColor, vColor.rgb, vFog), a);
}
)";

// The sky: one triangle over the whole view at the far plane, drawn after the opaque meshes so
// that only the pixels nothing covers are shaded. A gradient from the horizon to the sky's
// colour overhead, with drifting clouds from the cloud layer.
constexpr const char* kSkyVertex = R"(uniform vec3 uForward;
uniform vec3 uRightSpan;
uniform vec3 uUpSpan;
out vec3 vDir;
void main() {
  vec2 c = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vDir = uForward + uRightSpan * c.x + uUpSpan * c.y;
  gl_Position = vec4(c, 1.0, 1.0);
}
)";

// h is the height of the view ray, 0 at the horizon and 1 overhead. Dividing by h spreads the
// clouds like a flat layer seen from below, and the added 0.12 keeps the coordinates bounded near
// the horizon. Clouds start above h = 0.01 and reach full strength at 0.2. With fog on, the
// horizon takes the fog's colour and the sky is clear of it from h = 0.35 up, so fogged meshes in
// the distance meet a sky of the same colour.
constexpr const char* kSkyFragment = R"(in vec3 vDir;
out vec4 oColor;
uniform sampler2DArray uSurfaces;
uniform float uCloudLayer;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec2 uDrift;
uniform int uFogged;
uniform vec3 uFogColor;
void main() {
  vec3 d = normalize(vDir);
  float h = d.y;
  vec3 col = mix(uHorizon, uZenith, smoothstep(-0.02, 0.45, h));
  if (h > 0.01) {
    vec2 uv = d.xz / (h + 0.12) * 0.22 + uDrift;
    float cover = texture(uSurfaces, vec3(uv, uCloudLayer)).r;
    col = mix(col, vec3(0.96, 0.97, 1.0), cover * smoothstep(0.01, 0.2, h) * 0.85);
  }
  if (uFogged != 0) col = mix(uFogColor, col, smoothstep(0.0, 0.35, h));
  oColor = vec4(col, 1.0);
}
)";

// Returns 0 and sets `error` on failure; GL never uses 0 as a shader's name. The log is cut to fit
// 1024 bytes.
GLuint compile(GLenum type, const std::string& source, std::string& error) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const std::string& vs, const std::string& fs, std::string& error) {
  // The header has to stay in front of everything else, the defines included, because GLSL accepts
  // #version only at the very start.
  GLuint v = compile(GL_VERTEX_SHADER, kShaderHeader + vs, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, kShaderHeader + fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // A shader attached to a program is only marked here and goes away with the program, so nobody
  // has to keep v and f.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Gives -1 for a name the program does not use, and glUniform calls ignore location -1. That lets
// drawCamera() set the same uniforms on each variant, such as uPointCount on one built without
// pixel lights.
GLint uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

void setColor(float (&out)[4], Color c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// The destroyed test comes first, so the game object of a destroyed component is not touched.
bool sameEngine(const Component& c, const Engine& e) { return !c.destroyed() && &c.gameObject().engine() == &e; }

// Grows a stream buffer to hold `bytes`, orphaning the old storage, and uploads.
void upload(GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
  // The buffer stays bound to GL_ARRAY_BUFFER on return. drawCamera() relies on that: its
  // glVertexAttribPointer calls take whichever buffer is bound there.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (bytes > capacity) {
    // At least doubles, so a slowly growing scene does not raise the size every frame: with a
    // capacity of 1000, a need of 1001 gives 2000.
    capacity = std::max(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

// Also clears up after an init() that stopped part way, since names that are 0 are passed over.
SceneRenderer::~SceneRenderer() {
  // Deleting needs the context, which the window keeps current until it has destroyed this.
  for (auto& byFog : meshPrograms_)
    for (GLuint p : byFog)
      if (p) glDeleteProgram(p);
  for (GLuint p : particlePrograms_)
    if (p) glDeleteProgram(p);
  if (skyProgram_) glDeleteProgram(skyProgram_);
  if (surfaceTextures_) glDeleteTextures(1, &surfaceTextures_);
  const GLuint buffers[] = {meshVbo_, meshIndices_, instanceVbo_, cornerVbo_, particleVbo_};
  for (GLuint b : buffers)
    if (b) glDeleteBuffers(1, &b);
  const GLuint arrays[] = {meshVao_, particleVao_, skyVao_};
  for (GLuint a : arrays)
    if (a) glDeleteVertexArrays(1, &a);
}

// Stops at the first program that fails, with the reason in `error`. Whatever was made by then
// stays in the members for the destructor to delete.
bool SceneRenderer::init(std::string& error) {
  // Four fog modes with and without pixel lights make eight mesh programs, plus four for
  // particles. The fog index must agree with fogMode in drawCamera() and with the #if chain in
  // kFogGlsl: 0 none, 1 linear, 2 exponential, 3 exponential squared.
  for (int fog = 0; fog < 4; ++fog) {
    for (int lights = 0; lights < 2; ++lights) {
      const std::string defines = "#define PIXEL_LIGHTS " + std::to_string(lights) +
                                  "\n#define FOG_MODE " + std::to_string(fog) + "\n#define GLOW_LAYER " +
                                  std::to_string(static_cast<int>(SurfaceLook::Glow)) + "\n";
      meshPrograms_[lights][fog] =
          link(defines + kMeshVertexHead + kMeshVertexBody, defines + kFogGlsl + kMeshFragment, error);
      if (!meshPrograms_[lights][fog]) return false;
    }
    const std::string defines = "#define FOG_MODE " + std::to_string(fog) + "\n";
    particlePrograms_[fog] = link(defines + kParticleVertexHead + kFogGlsl + kParticleVertexBody, kParticleFragment, error);
    if (!particlePrograms_[fog]) return false;
  }
  skyProgram_ = link(kSkyVertex, kSkyFragment, error);
  if (!skyProgram_) return false;

  // The surfaces' pictures: one array texture, so every batch samples the layer of its
  // instances without a texture switch or a draw call of its own.
  std::vector<std::uint8_t> texels;
  buildSurfaceTextures(texels);
  glGenTextures(1, &surfaceTextures_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceTextures_);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kSurfaceTextureSize, kSurfaceTextureSize, kTextureLayers, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, texels.data());
  // Needs level 0 in place, and the minifying filter below needs the levels made here: without
  // them the texture would be incomplete and sample as black.
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  // The nearest of the mip levels: half the texture fetches of blending two, and no shimmer.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  float tiles[16] = {};
  // The shader multiplies metres by this, so a picture 2 metres wide gets 0.5 repeats per metre.
  // The second bound guards the array, whose 16 entries match uTileScale.
  for (int i = 0; i < kTextureLayers && i < 16; ++i) tiles[i] = 1.0f / surfaceTileMetres(i);
  glUseProgram(skyProgram_);
  glUniform1i(uniform(skyProgram_, "uSurfaces"), 0);
  for (auto& byFog : meshPrograms_)
    for (GLuint program : byFog) {
      // glUniform writes to the program in use, so each one is made current in turn. The values
      // stay with the program, which is why drawCamera() does not send these two again.
      glUseProgram(program);
      glUniform1i(uniform(program, "uSurfaces"), 0);
      glUniform1fv(uniform(program, "uTileScale"), 16, tiles);
    }
  glUseProgram(0);

  std::vector<MeshVertex> listed;
  buildMeshes(listed, ranges_);
  // Each mesh's shared corners once, drawn by index: the software renderer then shades a corner
  // once for all the triangles that meet at it, not once per triangle. Index i stands for the
  // i-th listed corner, so the ranges keep their numbers.
  std::vector<MeshVertex> vertices;
  std::vector<GLuint> indices(listed.size());
  vertices.reserve(listed.size());
  // Exact comparison is enough, because shared corners come out of the same arithmetic. The normal
  // counts too, so a hard edge keeps its separate corners: the box's 36 listed corners shrink to
  // 24, four for each face, not to 8.
  auto same = [](const MeshVertex& a, const MeshVertex& b) {
    return a.px == b.px && a.py == b.py && a.pz == b.pz && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz;
  };
  std::size_t meshStart = 0;  // first unique corner of the mesh being read
  for (std::size_t i = 0; i < listed.size(); ++i) {
    for (const MeshRange& r : ranges_)
      if (static_cast<std::size_t>(r.first) == i) meshStart = vertices.size();
    // The search starts at the current mesh's first unique corner, which keeps it short and never
    // joins corners of different meshes.
    std::size_t j = meshStart;
    while (j < vertices.size() && !same(vertices[j], listed[i])) ++j;
    if (j == vertices.size()) vertices.push_back(listed[i]);
    indices[i] = static_cast<GLuint>(j);
  }
  glGenVertexArrays(1, &meshVao_);
  glBindVertexArray(meshVao_);
  glGenBuffers(1, &meshVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &meshIndices_);
  // The element buffer binding is stored in the bound vertex array, so this must happen while
  // meshVao_ is bound; drawing then only needs the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIndices_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, px)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
  glGenBuffers(1, &instanceVbo_);
  // Attributes 2 to 6 are the instance's rotation, position, scale, colour and surface, and the
  // divisor of 1 moves them on once per instance. Their pointers are not set here, because
  // drawCamera() sets them anew for each batch.
  for (GLuint a = 2; a <= 6; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }

  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  // Two triangles forming a unit square around the origin, so that a corner times the particle's
  // size gives its offset from the centre.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenBuffers(1, &cornerVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glGenBuffers(1, &particleVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const GLsizei pstride = sizeof(ParticleInstance);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, pstride, reinterpret_cast<void*>(offsetof(ParticleInstance, pos)));
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, pstride, reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
  glVertexAttribDivisor(2, 1);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, pstride, reinterpret_cast<void*>(offsetof(ParticleInstance, velocity)));
  glVertexAttribDivisor(3, 1);
  glGenVertexArrays(1, &skyVao_);  // the sky's triangle comes from the vertex number alone
  glBindVertexArray(0);

  for (auto& pass : buckets_)
    for (auto& b : pass) b.reserve(64);
  upload_.reserve(1024);
  particles_.reserve(1024);
  figureParts_.reserve(512);
  shadows_.reserve(64);
  figureSkins_.reserve(8);
  cameras_.reserve(8);
  return true;
}

// Runs once per frame and fills the uniform arrays that all cameras share, so the choice of point
// lights follows a single view even when several cameras draw.
void SceneRenderer::setupLights(Engine& engine) {
  const RenderSettings& rs = RenderSettings::of(engine);
  ambient_ = Vec3(rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b) * rs.ambientIntensity;
  dirCount_ = pointCount_ = 0;
  // Point and spot lights are lit per pixel, the costliest thing the view does: only the few
  // nearest the view, and only those that reach it or lie ahead of it.
  const Camera* view = Camera::main(engine);
  // draw() must have filled cameras_ before this; its front is the camera with the lowest depth.
  if (!view && !cameras_.empty()) view = cameras_.front();
  const Vec3 eye = view ? view->transform().position() : Vec3::zero();
  const Vec3 ahead = view ? view->transform().forward() : Vec3::forward();
  for (Component* c : engine.liveComponents(TypeInfo::of<Light>())) {
    if (!sameEngine(*c, engine)) continue;
    auto* l = static_cast<Light*>(c);
    if (!l->isActiveAndEnabled()) continue;
    const Vec3 col = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
    if (l->type == LightType::Directional) {
      // The shader's arrays hold four directional lights; further ones are passed over in the
      // order the engine lists them.
      if (dirCount_ >= 4) continue;
      const Vec3 d = l->transform().forward();
      const int i = dirCount_++;
      dirDir_[i * 3] = d.x, dirDir_[i * 3 + 1] = d.y, dirDir_[i * 3 + 2] = d.z;
      dirColor_[i * 3] = col.x, dirColor_[i * 3 + 1] = col.y, dirColor_[i * 3 + 2] = col.z;
      continue;
    }
    // A range that is NaN, infinite or negative becomes 0, and such a light is then skipped.
    const float range = std::isfinite(l->range) ? std::max(l->range, 0.0f) : 0.0f;
    if (range <= 0) continue;
    const Vec3 p = l->transform().position();
    const Vec3 toLight = p - eye;
    const float dist = toLight.magnitude();
    // Wholly behind the view: it lights nothing on screen.
    if (dist > range && dot(toLight, ahead) < -range) continue;
    // The distance from the eye to the edge of the light's reach, negative inside it. A light 10
    // metres away with range 8 scores 2 and beats one 5 metres away with range 1, which scores 4.
    const float score = dist - range;
    int slot = pointCount_;
    if (pointCount_ == kPixelLights) {
      // All slots are taken: find the one with the highest score and replace it only if the new
      // light scores lower. The lights kept are thus the lowest scoring ones, whatever order they
      // come in.
      slot = 0;
      for (int i = 1; i < kPixelLights; ++i)
        if (pointScore_[i] > pointScore_[slot]) slot = i;
      if (pointScore_[slot] <= score) continue;
    } else {
      ++pointCount_;
    }
    pointScore_[slot] = score;
    pointPos_[slot * 4] = p.x, pointPos_[slot * 4 + 1] = p.y, pointPos_[slot * 4 + 2] = p.z;
    pointPos_[slot * 4 + 3] = range;
    pointColor_[slot * 3] = col.x, pointColor_[slot * 3 + 1] = col.y, pointColor_[slot * 3 + 2] = col.z;
    const Vec3 d = l->transform().forward();
    spotDir_[slot * 4] = d.x, spotDir_[slot * 4 + 1] = d.y, spotDir_[slot * 4 + 2] = d.z;
    if (l->type == LightType::Spot) {
      // spotAngle is the full width of the cone. At 60 degrees the edge lies 30 degrees off the
      // axis (cosine 0.866) and full light reaches 21 degrees (cosine 0.934), with a smooth fall
      // between them.
      const float half = 0.5f * (std::isfinite(l->spotAngle) ? std::clamp(l->spotAngle, 1.0f, 179.0f) : 30.0f) * kDeg2Rad;
      spotDir_[slot * 4 + 3] = std::cos(half);
      spotInner_[slot] = std::cos(half * 0.7f);  // full light over the inner part of the cone
    } else {
      // No cosine goes below -1, so -2 cannot be mistaken for a cone; the shader tests for less
      // than -1.5 and leaves the cone out.
      spotDir_[slot * 4 + 3] = -2;
      spotInner_[slot] = -1;
    }
  }
  if (dirCount_ == 0) {
    // A scene without a sun still gets shape: a soft key light from above and behind.
    const Vec3 d = Quat::euler(50, -30, 0) * Vec3::forward();
    dirDir_[0] = d.x, dirDir_[1] = d.y, dirDir_[2] = d.z;
    dirColor_[0] = dirColor_[1] = dirColor_[2] = 0.75f;
    dirCount_ = 1;
  }
}

void SceneRenderer::draw(Engine& engine, int width, int height, FrameStats& stats) {
  // Collected anew each frame, before setupLights(), which falls back on the first of them.
  cameras_.clear();
  for (Component* c : engine.liveComponents(TypeInfo::of<Camera>()))
    if (sameEngine(*c, engine) && c->isActiveAndEnabled()) cameras_.push_back(static_cast<Camera*>(c));
  // Stable without a buffer (std::stable_sort would allocate one every frame).
  for (std::size_t i = 1; i < cameras_.size(); ++i)
    for (std::size_t j = i; j > 0 && cameras_[j - 1]->depth > cameras_[j]->depth; --j) std::swap(cameras_[j - 1], cameras_[j]);
  stats.cameras = static_cast<int>(cameras_.size());
  // Cleared so that project() fails, and does not answer from an old matrix, when no main camera
  // draws this frame.
  haveMainView_ = false;
  mainWidth_ = width;
  mainHeight_ = height;

  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  // The sky is drawn at depth 1, the value the buffer is cleared to. Less-or-equal lets it through
  // where nothing was drawn; plain less would reject it everywhere.
  glDepthFunc(GL_LEQUAL);
  // glClear respects the depth mask and the scissor test, so both are put right before anything is
  // cleared.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Meshes wind counter-clockwise in the left-handed frame; the z flip to OpenGL's eye space
  // mirrors them, so on screen their front faces turn clockwise.
  glFrontFace(GL_CW);
  if (cameras_.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  // Lights and figure poses do not depend on the camera being drawn, so they are prepared once,
  // ahead of the loop.
  setupLights(engine);
  poseFigures(engine);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceTextures_);
  for (std::size_t i = 0; i < cameras_.size(); ++i)
    drawCamera(engine, *cameras_[i], i == 0, width, height, stats);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
}

// Fills buckets_ for one camera. The first index is the pass, 0 for opaque and 1 for see-through,
// and the second the mesh slot, so a bucket becomes one draw call. Clearing the vectors keeps
// their memory for the next frame.
void SceneRenderer::gatherRenderers(Engine& engine, const Camera& cam) {
  for (auto& pass : buckets_)
    for (auto& b : pass) b.clear();
  auto add = [&](Component* c) {
    if (!sameEngine(*c, engine)) return;
    auto* r = static_cast<Renderer*>(c);
    if (!r->isVisible() || !cam.rendersLayer(r->gameObject().layer())) return;
    // Renderers listed in figureSkins_ are left out. binary_search needs that list sorted by
    // pointer.
    if (!figureSkins_.empty() && std::binary_search(figureSkins_.begin(), figureSkins_.end(), r)) return;
    const Transform& t = r->transform();
    Instance in;
    const Quat q = t.rotation();
    Vec3 p = t.position();
    const Vec3 s = scale(t.lossyScale(), r->size);
    // Only the first material counts. Without one, the instance is plain white on layer 0.
    const Material* m = r->materials.empty() || !r->materials[0] ? nullptr : r->materials[0].get();
    const Color col = m ? m->color : Color::white();
    const int look = m ? static_cast<int>(m->surface) : 0;
    in.rot[0] = q.x, in.rot[1] = q.y, in.rot[2] = q.z, in.rot[3] = q.w;
    in.pos[0] = p.x, in.pos[1] = p.y, in.pos[2] = p.z;
    in.scale[0] = s.x, in.scale[1] = s.y, in.scale[2] = s.z;
    // The look doubles as the texture layer, so a value outside the known looks falls back to the
    // plain layer and cannot index past uTileScale.
    in.surface = look > 0 && look < kSurfaceLooks ? static_cast<float>(look) : 0.0f;
    setColor(in.color, col);
    // An alpha of 0.999 or more counts as opaque, which spares such an instance the blending.
    buckets_[col.a < 0.999f ? 1 : 0][meshIndex(r->mesh)].push_back(in);
  };
  for (Component* c : engine.liveComponents(TypeInfo::of<Renderer>())) add(c);
  for (Component* c : engine.liveComponents(TypeInfo::of<SkinnedMeshRenderer>())) add(c);
  // Figures beyond this distance draw their round pieces with the far meshes.
  constexpr float kFarSqr = 15.0f * 15.0f;
  const Vec3 eye = cam.transform().position();
  for (const FigurePart& p : figureParts_) {
    if (!cam.rendersLayer(p.layer)) continue;
    std::size_t mesh = p.mesh;
    if (mesh == kFigureLimbMesh || mesh == kFigureRoundMesh) {
      const Vec3 d(eye.x - p.in.pos[0], eye.y - p.in.pos[1], eye.z - p.in.pos[2]);
      // Compares squares, 225 for 15 metres, to save a root. The choice is made for each camera,
      // so one figure can be detailed in one view and coarse in another.
      if (d.sqrMagnitude() > kFarSqr) mesh = mesh == kFigureLimbMesh ? kFigureLimbFarMesh : kFigureRoundFarMesh;
    }
    buckets_[0][mesh].push_back(p.in);
  }
  for (const FigurePart& p : shadows_)
    if (cam.rendersLayer(p.layer)) buckets_[1][p.mesh].push_back(p.in);
}

// Drops the instances outside the view, then gives the rest a sort key and orders each bucket. It
// has to run before drawCamera() copies the buckets into upload_, because drawing follows the
// order of that copy.
void SceneRenderer::sortBuckets(Vec3 eye, const Mat4& viewProj) {
  // The view's six planes (left, right, bottom, top, near, far), each as a·p + d >= 0 inside.
  float planes[6][4];
  for (int i = 0; i < 3; ++i)
    for (int sign = 0; sign < 2; ++sign) {
      float* pl = planes[i * 2 + sign];
      const float s = sign == 0 ? 1.0f : -1.0f;
      // A point is inside when -w <= x <= w in clip space, and the same for y and z. Written as w
      // + x >= 0 and w - x >= 0, each bound is a plane made of the matrix's last row plus or minus
      // row i.
      for (int c = 0; c < 4; ++c) pl[c] = viewProj.at(3, c) + s * viewProj.at(i, c);
      // With a normal of length 1, the plane's value at a point is a distance in world units and
      // can be compared with a radius. A plane without a direction is left as it is.
      const float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
      if (len > 1e-12f)
        for (int c = 0; c < 4; ++c) pl[c] /= len;
    }
  // Whatever lies wholly outside the view is left out: no vertex of it is worked on.
  auto outside = [&](const Instance& in) {
    // The meshes fit a unit box around their origin, so half the diagonal of the scaled box is a
    // sphere that holds the instance however it is turned. A scale of 2, 1, 2 gives 0.5 x 3 = 1.5.
    const float r = 0.5f * std::sqrt(in.scale[0] * in.scale[0] + in.scale[1] * in.scale[1] + in.scale[2] * in.scale[2]);
    for (const auto& pl : planes)
      if (pl[0] * in.pos[0] + pl[1] * in.pos[1] + pl[2] * in.pos[2] + pl[3] < -r) return true;
    return false;
  };
  for (int pass = 0; pass < 2; ++pass)
    for (auto& b : buckets_[pass]) {
      b.erase(std::remove_if(b.begin(), b.end(), outside), b.end());
      for (Instance& in : b) {
        const Vec3 d(eye.x - in.pos[0], eye.y - in.pos[1], eye.z - in.pos[2]);
        if (pass == 1) {
          // See-through instances sort by the distance to their centre.
          in.key = d.magnitude();
          continue;
        }
        // The distance to the nearest point of the instance's box: a long wall far away sorts
        // behind the crate in front of it, the floor under the eye first.
        const Vec3 local = Quat(in.rot[0], in.rot[1], in.rot[2], in.rot[3]).inverse() * d;
        // A mirrored object has a negative scale, but a half extent must be positive.
        const Vec3 half(std::fabs(in.scale[0]) * 0.5f, std::fabs(in.scale[1]) * 0.5f, std::fabs(in.scale[2]) * 0.5f);
        // The part of the offset that sticks out of the box on each axis. An eye 5 metres from the
        // centre of a wall, along its 8 metre length, is 5 - 4 = 1 metre away from it; an eye
        // inside the box gets 0.
        const Vec3 out(std::max(std::fabs(local.x) - half.x, 0.0f), std::max(std::fabs(local.y) - half.y, 0.0f),
                       std::max(std::fabs(local.z) - half.z, 0.0f));
        in.key = out.magnitude();
      }
      // Opaque ones nearest first, so the depth test turns the hidden pixels away before they
      // are shaded; see-through ones farthest first, so they blend in order.
      if (pass == 0)
        std::sort(b.begin(), b.end(), [](const Instance& a, const Instance& c) { return a.key < c.key; });
      else
        std::sort(b.begin(), b.end(), [](const Instance& a, const Instance& c) { return a.key > c.key; });
    }
}

// Copies the live particles this camera shows into particles_, in world space, reading each system
// in portions of up to 256 through a buffer on the stack.
void SceneRenderer::gatherParticles(Engine& engine, const Camera& cam) {
  particles_.clear();
  Particle buffer[256];
  for (Component* c : engine.liveComponents(TypeInfo::of<ParticleSystem>())) {
    if (!sameEngine(*c, engine)) continue;
    auto* ps = static_cast<ParticleSystem*>(c);
    if (!ps->isActiveAndEnabled() || ps->particleCount() == 0 || !cam.rendersLayer(ps->gameObject().layer())) continue;
    const Transform& t = ps->transform();
    const bool local = ps->simulationSpace == ParticleSimulationSpace::Local;
    const Vec3 origin = t.position();
    const Quat rot = t.rotation();
    for (int offset = 0; offset < ps->particleCount();) {
      const int n = ps->getParticles(buffer, 256, offset);
      // Ends the loop if fewer particles come back than particleCount() promised; without it, an
      // offset that stops growing would loop forever.
      if (n <= 0) break;
      for (int i = 0; i < n; ++i) {
        const Particle& p = buffer[i];
        // Local particles follow their system's position and rotation, but its scale is not
        // applied. Velocities are only rotated, as they are directions.
        const Vec3 w = local ? origin + rot * p.position : p.position;
        const Vec3 v = local ? rot * p.velocity : p.velocity;
        ParticleInstance pi;
        pi.pos[0] = w.x, pi.pos[1] = w.y, pi.pos[2] = w.z;
        // A NaN, infinite or negative size becomes 0, which draws nothing.
        pi.size = std::isfinite(p.size) ? std::max(p.size, 0.0f) : 0.0f;
        setColor(pi.color, p.color);
        pi.velocity[0] = v.x, pi.velocity[1] = v.y, pi.velocity[2] = v.z;
        particles_.push_back(pi);
      }
      offset += n;
    }
  }
}

namespace {
// A particle's quad never grows past this share of the view's height (nor a streak's length).
constexpr float kParticleMaxHeight = 0.2f;
// These go to the vertex shader as uniforms and are read by largestParticle() as well, so the
// statistic uses the same streaks as the picture.
constexpr float kStreakSeconds = 0.02f;
constexpr float kStreakSpeed = 4;
}  // namespace

// Returns the share of the view's area, from 0 to 1, that the largest particle of particles_
// covers, for the frame statistics. `f` is the projection's focal factor, 1 / tan(half the field
// of view).
float SceneRenderer::largestParticle(const Mat4& viewProj, float f, float aspect, Vec3 eye) const {
  // The vertex shader's sizes, worked out the same way.
  const float maxPerDepth = 2 * kParticleMaxHeight / f;
  float largest = 0;
  for (const ParticleInstance& p : particles_) {
    const float depth = viewProj.at(3, 0) * p.pos[0] + viewProj.at(3, 1) * p.pos[1] + viewProj.at(3, 2) * p.pos[2] +
                        viewProj.at(3, 3);
    // Written as a negated comparison so that a NaN depth is skipped along with particles at or
    // behind the eye.
    if (!(depth > 1e-4f)) continue;
    const float size = std::min(p.size, maxPerDepth * depth);
    float len = size;
    const Vec3 v(p.velocity[0], p.velocity[1], p.velocity[2]);
    const float speed = v.magnitude();
    // The shader tests the cross product with the unit direction; here the velocity is not
    // normalised, so the limit is multiplied by the squared speed instead.
    if (speed > kStreakSpeed && cross(v, Vec3(p.pos[0], p.pos[1], p.pos[2]) - eye).sqrMagnitude() > 1e-6f * speed * speed)
      len = std::min(size + speed * kStreakSeconds, maxPerDepth * depth);
    // Heights and widths in shares of the view (the NDC span is 2).
    const float h = std::max(size, len) * f / (2 * depth);
    // The longer side stands for both directions, so a streak counts as a square whichever way it
    // lies. A particle at the height cap of 0.2 on a 16:9 view is 0.1125 wide and covers 0.0225 of
    // it.
    const float w = std::max(size, len) * (f / aspect) / (2 * depth);
    largest = std::max(largest, std::min(h, 1.0f) * std::min(w, 1.0f));
  }
  return largest;
}

void SceneRenderer::drawSky(Engine& engine, const Camera& cam, float aspect) {
  const RenderSettings& rs = RenderSettings::of(engine);
  const Color sky = rs.skybox ? rs.skybox->color : cam.clearColor;
  const Transform& ct = cam.transform();
  // Must clamp the same way as drawCamera(), or the sky would turn at a different rate from the
  // meshes in front of it.
  const float fov = std::isfinite(cam.fieldOfView) ? std::clamp(cam.fieldOfView, 1.0f, 179.0f) : 60.0f;
  const float tanHalf = std::tan(fov * 0.5f * kDeg2Rad);
  // The spans reach from the middle of the view to its edges: at a field of view of 90 degrees the
  // tangent is 1, so the top edge looks along forward + up. The vertex shader adds them per
  // corner, and interpolation gives each pixel its ray.
  const Vec3 fwd = ct.forward(), right = ct.right() * (tanHalf * aspect), up = ct.up() * tanHalf;
  glUseProgram(skyProgram_);
  glUniform3f(uniform(skyProgram_, "uForward"), fwd.x, fwd.y, fwd.z);
  glUniform3f(uniform(skyProgram_, "uRightSpan"), right.x, right.y, right.z);
  glUniform3f(uniform(skyProgram_, "uUpSpan"), up.x, up.y, up.z);
  glUniform1f(uniform(skyProgram_, "uCloudLayer"), static_cast<float>(kSkyLayer));
  glUniform3f(uniform(skyProgram_, "uZenith"), sky.r, sky.g, sky.b);
  // The horizon is the sky's colour moved 55% of the way to a pale tone: a red of 0.25 becomes
  // 0.25 + 0.6 x 0.55 = 0.58.
  glUniform3f(uniform(skyProgram_, "uHorizon"), sky.r + (0.85f - sky.r) * 0.55f, sky.g + (0.88f - sky.g) * 0.55f,
              sky.b + (0.92f - sky.b) * 0.55f);
  const float t = static_cast<float>(std::fmod(engine.time().time, 1000.0));
  glUniform2f(uniform(skyProgram_, "uDrift"), t * 0.004f, t * 0.0015f);
  glUniform1i(uniform(skyProgram_, "uFogged"), rs.fog ? 1 : 0);
  glUniform3f(uniform(skyProgram_, "uFogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
  glBindVertexArray(skyVao_);
  glDepthMask(GL_FALSE);
  // The covering triangle runs counter-clockwise on screen, which is the back side under the GL_CW
  // setting of draw(), so culling would remove it.
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

// Draws one camera's view over the whole window. Only the first camera clears the colour; later
// ones clear just the depth, so their meshes land on top of the picture so far without being
// hidden by it.
void SceneRenderer::drawCamera(Engine& engine, const Camera& cam, bool first, int width, int height,
                               FrameStats& stats) {
  const RenderSettings& rs = RenderSettings::of(engine);
  if (first) {
    const Color sky = rs.skybox ? rs.skybox->color : cam.clearColor;
    glClearColor(sky.r, sky.g, sky.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  const Transform& ct = cam.transform();
  const Vec3 eye = ct.position();
  const Quat look = ct.rotation();
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  // Camera values that would break the projection are replaced here: a far plane that is not
  // beyond the near one becomes near + 1000, so near 0.3 with far 0.2 gives 1000.3.
  const float fov = std::isfinite(cam.fieldOfView) ? std::clamp(cam.fieldOfView, 1.0f, 179.0f) : 60.0f;
  const float nearClip = std::isfinite(cam.nearClip) && cam.nearClip > 1e-3f ? cam.nearClip : 0.3f;
  const float farClip = std::isfinite(cam.farClip) && cam.farClip > nearClip ? cam.farClip : nearClip + 1000;
  const Mat4 viewProj = perspective(fov, aspect, nearClip, farClip) * viewMatrix(eye, look);
  const float focal = 1.0f / std::tan(fov * 0.5f * kDeg2Rad);
  // The first tagged camera in depth order is the one project() answers for; later tagged cameras
  // do not replace it.
  const bool mainView = !haveMainView_ && cam.gameObject().compareTag("MainCamera");
  if (mainView) {
    haveMainView_ = true;
    mainViewProj_ = viewProj;
  }

  const int fogMode = !rs.fog ? 0 : rs.fogMode == FogMode::Linear ? 1 : rs.fogMode == FogMode::Exponential ? 2 : 3;
  // Makes the program current as well as setting its uniforms, so it must run again whenever
  // another program has been used in between.
  auto setCommon = [&](GLuint program) {
    glUseProgram(program);
    glUniformMatrix4fv(uniform(program, "uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniform3f(uniform(program, "uFogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    glUniform3f(uniform(program, "uFogParams"), rs.fogDensity, rs.fogStart, rs.fogEnd);
    glUniform3f(uniform(program, "uEye"), eye.x, eye.y, eye.z);
  };

  // Meshes.
  gatherRenderers(engine, cam);
  sortBuckets(eye, viewProj);
  // The buckets are joined in the order the draw loop visits them, pass by pass and slot by slot.
  // The running offset there depends on it, so both loops have to change together.
  upload_.clear();
  for (auto& pass : buckets_)
    for (auto& b : pass) upload_.insert(upload_.end(), b.begin(), b.end());
  // A scene with a sky material gets the drawn sky; without one the clear colour stays.
  bool skyDrawn = !first || !rs.skybox;
  const GLuint meshProgram = meshPrograms_[pointCount_ > 0 ? 1 : 0][fogMode];
  const GLuint particleProgram = particlePrograms_[fogMode];
  if (!upload_.empty()) {
    setCommon(meshProgram);
    glUniform3f(uniform(meshProgram, "uAmbient"), ambient_.x, ambient_.y, ambient_.z);
    glUniform1i(uniform(meshProgram, "uDirCount"), dirCount_);
    glUniform3fv(uniform(meshProgram, "uDirDir"), 4, dirDir_);
    glUniform3fv(uniform(meshProgram, "uDirColor"), 4, dirColor_);
    glUniform1i(uniform(meshProgram, "uPointCount"), pointCount_);
    glUniform4fv(uniform(meshProgram, "uPointPos"), kPixelLights, pointPos_);
    glUniform3fv(uniform(meshProgram, "uPointColor"), kPixelLights, pointColor_);
    glUniform4fv(uniform(meshProgram, "uSpotDir"), kPixelLights, spotDir_);
    glUniform1fv(uniform(meshProgram, "uSpotInner"), kPixelLights, spotInner_);
    glBindVertexArray(meshVao_);
    upload(instanceVbo_, instanceCapacity_, upload_.data(), upload_.size() * sizeof(Instance));
    std::size_t offset = 0;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        // The sky goes between the passes: after the opaque meshes, so hidden sky is not shaded,
        // and before the see-through ones, which have to blend over it.
        if (!skyDrawn) {
          drawSky(engine, cam, aspect);
          skyDrawn = true;
          ++stats.drawCalls;
          ++stats.sceneDrawCalls;
          // drawSky() left its own program and vertex array bound. The GL_ARRAY_BUFFER binding
          // belongs to neither, so instanceVbo_ is still in place for the pointers below.
          setCommon(meshProgram);
          glBindVertexArray(meshVao_);
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // See-through surfaces are tested against the depth but do not write it, so one drawn
        // earlier cannot cut out another, or the particles that follow.
        glDepthMask(GL_FALSE);
      }
      for (std::size_t k = 0; k < kMeshSlots; ++k) {
        const auto& b = buckets_[pass][k];
        if (b.empty()) continue;
        // Where this batch starts in the shared buffer, in bytes. OpenGL 3.3 and ES 3.0 have no
        // draw call with a first instance, so the attribute pointers are moved instead.
        const std::size_t base = offset * sizeof(Instance);
        const GLsizei stride = sizeof(Instance);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, rot)));
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, pos)));
        glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, scale)));
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, surface)));
        // Custom meshes share the box's range but keep their own batch.
        glDrawElementsInstanced(GL_TRIANGLES, ranges_[k].count, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<std::size_t>(ranges_[k].first) * sizeof(GLuint)),
                                static_cast<GLsizei>(b.size()));
        ++stats.drawCalls;
        ++stats.sceneDrawCalls;
        stats.instances += static_cast<int>(b.size());
        offset += b.size();
      }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // Reached when the camera had no mesh to draw: the loop above, which draws the sky otherwise,
  // did not run.
  if (!skyDrawn) {
    drawSky(engine, cam, aspect);
    ++stats.drawCalls;
    ++stats.sceneDrawCalls;
  }

  // Particles, blended over everything opaque.
  gatherParticles(engine, cam);
  if (!particles_.empty()) {
    setCommon(particleProgram);
    const Vec3 right = look * Vec3::right(), up = look * Vec3::up();
    glUniform3f(uniform(particleProgram, "uRight"), right.x, right.y, right.z);
    glUniform3f(uniform(particleProgram, "uUp"), up.x, up.y, up.z);
    // At distance d the view is 2 * d / focal high, and this is 0.2 of that for d = 1. With a
    // field of view of 60 degrees focal is 1.732, so the limit is 0.231 for each metre of
    // distance.
    glUniform1f(uniform(particleProgram, "uMaxSize"), 2 * kParticleMaxHeight / focal);
    glUniform1f(uniform(particleProgram, "uStreak"), kStreakSeconds);
    glUniform1f(uniform(particleProgram, "uStreakSpeed"), kStreakSpeed);
    glBindVertexArray(particleVao_);
    upload(particleVbo_, particleCapacity_, particles_.data(), particles_.size() * sizeof(ParticleInstance));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // The quad's corners run counter-clockwise on screen, which counts as the back under GL_CW, so
    // with culling on no particle would show.
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles_.size()));
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++stats.drawCalls;
    ++stats.sceneDrawCalls;
    stats.particles += static_cast<int>(particles_.size());
    stats.largestParticle = std::max(stats.largestParticle, largestParticle(viewProj, focal, aspect, eye));
  }
}

// A soft dark disc under a figure being drawn, so that it stands on the floor.
void SceneRenderer::addShadow(const Figure& f) {
  const Vec3 p = f.transform().position();
  // Sizes are set for a figure 1.8 tall: one of 0.9 gets half the disc, 0.425 wide. A height that
  // is not finite or not above 0.1 uses the full size.
  const float s = std::isfinite(f.height) && f.height > 0.1f ? f.height / 1.8f : 1.0f;
  FigurePart blob;
  blob.layer = f.gameObject().layer();
  blob.mesh = static_cast<unsigned char>(kShadowDiscMesh);
  blob.in.rot[0] = blob.in.rot[1] = blob.in.rot[2] = 0, blob.in.rot[3] = 1;
  // The small lift keeps the disc from lying in the same plane as a floor at the figure's feet,
  // where the two would flicker through each other.
  blob.in.pos[0] = p.x, blob.in.pos[1] = p.y + 0.02f, blob.in.pos[2] = p.z;
  blob.in.scale[0] = blob.in.scale[2] = 0.85f * s, blob.in.scale[1] = 0.01f;
  setColor(blob.in.color, Color(0, 0, 0, 0.38f));
  shadows_.push_back(blob);
}

bool SceneRenderer::project(Vec3 world, Vec2& screen) const {
  float depth = 0;
  return project(world, screen, depth);
}

// Turns a world point into window pixels, with y counted downwards from the top, as seen by the
// main camera of the last draw(). The middle of a 1280 x 720 view gives 640, 360. On false,
// `screen` and `depth` are left as they were.
bool SceneRenderer::project(Vec3 world, Vec2& screen, float& depth) const {
  if (!haveMainView_) return false;
  const Mat4& m = mainViewProj_;
  const float x = m.at(0, 0) * world.x + m.at(0, 1) * world.y + m.at(0, 2) * world.z + m.at(0, 3);
  const float y = m.at(1, 0) * world.x + m.at(1, 1) * world.y + m.at(1, 2) * world.z + m.at(1, 3);
  const float w = m.at(3, 0) * world.x + m.at(3, 1) * world.y + m.at(3, 2) * world.z + m.at(3, 3);
  // Rejects points at or behind the eye, and NaN. A point ahead but off to the side still returns
  // true, with coordinates outside the window.
  if (!(w > 1e-4f)) return false;
  screen.x = (x / w * 0.5f + 0.5f) * static_cast<float>(mainWidth_);
  screen.y = (1 - (y / w * 0.5f + 0.5f)) * static_cast<float>(mainHeight_);
  // w is the distance ahead of the camera along its view direction, not the straight line to the
  // point.
  depth = w;
  return true;
}

}  // namespace eng::gl
