#include "platform/window/src/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/window/src/gl.h"
#include "platform/window/window.h"

namespace eng::gl {

namespace {

// Shared by both programs: fog by distance from the eye.
constexpr const char* kFogGlsl = R"(
uniform int uFogMode;      // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform vec3 uFogParams;   // density, start, end
uniform vec3 uEye;
vec3 applyFog(vec3 color, vec3 world) {
  if (uFogMode == 0) return color;
  float d = length(world - uEye);
  float f = 1.0;
  if (uFogMode == 1) f = (uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4);
  else if (uFogMode == 2) f = exp(-uFogParams.x * d);
  else f = exp(-(uFogParams.x * d) * (uFogParams.x * d));
  return mix(uFogColor, color, clamp(f, 0.0, 1.0));
}
)";

constexpr const char* kMeshVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iRot;
layout(location = 3) in vec3 iPos;
layout(location = 4) in vec3 iScale;
layout(location = 5) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
vec3 rotate(vec4 q, vec3 v) {
  vec3 t = 2.0 * cross(q.xyz, v);
  return v + q.w * t + cross(q.xyz, t);
}
void main() {
  vec3 world = iPos + rotate(iRot, aPos * iScale);
  vec3 s = mix(vec3(1e-5), iScale, greaterThan(abs(iScale), vec3(1e-5)));
  vWorld = world;
  vNormal = rotate(iRot, aNormal / s);
  vColor = iColor;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

constexpr const char* kMeshFragmentHead = R"(in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
out vec4 oColor;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirDir[4];
uniform vec3 uDirColor[4];
uniform int uPointCount;
uniform vec4 uPointPos[8];   // position, range
uniform vec3 uPointColor[8];
)";

constexpr const char* kMeshFragmentBody = R"(
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 light = uAmbient;
  for (int i = 0; i < uDirCount; ++i) light += uDirColor[i] * max(dot(n, -uDirDir[i]), 0.0);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    float a = clamp(1.0 - dist / max(uPointPos[i].w, 1e-4), 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * a * a;
  }
  oColor = vec4(applyFog(vColor.rgb * light, vWorld), vColor.a);
}
)";

constexpr const char* kParticleVertex = R"(layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec3 world = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
  vCorner = aCorner;
  vColor = iColor;
  vWorld = world;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

constexpr const char* kParticleFragmentHead = R"(in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
out vec4 oColor;
)";

constexpr const char* kParticleFragmentBody = R"(
void main() {
  float a = vColor.a * smoothstep(0.5, 0.3, length(vCorner));
  if (a <= 0.003) discard;
  oColor = vec4(applyFog(vColor.rgb, vWorld), a);
}
)";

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

GLint uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

void setColor(float (&out)[4], Color c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

bool sameEngine(const Component& c, const Engine& e) { return !c.destroyed() && &c.gameObject().engine() == &e; }

// Grows a stream buffer to hold `bytes`, orphaning the old storage, and uploads.
void upload(GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (bytes > capacity) {
    capacity = std::max(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

SceneRenderer::~SceneRenderer() {
  // Deleting needs the context, which the window keeps current until it has destroyed this.
  if (meshProgram_) glDeleteProgram(meshProgram_);
  if (particleProgram_) glDeleteProgram(particleProgram_);
  const GLuint buffers[] = {meshVbo_, instanceVbo_, cornerVbo_, particleVbo_};
  for (GLuint b : buffers)
    if (b) glDeleteBuffers(1, &b);
  if (meshVao_) glDeleteVertexArrays(1, &meshVao_);
  if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
}

bool SceneRenderer::init(std::string& error) {
  meshProgram_ = link(kMeshVertex, std::string(kMeshFragmentHead) + kFogGlsl + kMeshFragmentBody, error);
  if (!meshProgram_) return false;
  particleProgram_ = link(kParticleVertex, std::string(kParticleFragmentHead) + kFogGlsl + kParticleFragmentBody, error);
  if (!particleProgram_) return false;

  std::vector<MeshVertex> vertices;
  buildMeshes(vertices, ranges_);
  glGenVertexArrays(1, &meshVao_);
  glBindVertexArray(meshVao_);
  glGenBuffers(1, &meshVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, px)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
  glGenBuffers(1, &instanceVbo_);
  for (GLuint a = 2; a <= 5; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }

  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenBuffers(1, &cornerVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glGenBuffers(1, &particleVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(offsetof(ParticleInstance, pos)));
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
  glVertexAttribDivisor(2, 1);
  glBindVertexArray(0);

  for (auto& pass : buckets_)
    for (auto& b : pass) b.reserve(64);
  upload_.reserve(1024);
  particles_.reserve(1024);
  figureParts_.reserve(512);
  figureSkins_.reserve(8);
  cameras_.reserve(8);
  return true;
}

void SceneRenderer::setupLights(Engine& engine) {
  const RenderSettings& rs = RenderSettings::of(engine);
  ambient_ = Vec3(rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b) * rs.ambientIntensity;
  dirCount_ = pointCount_ = 0;
  for (Component* c : engine.liveComponents(TypeInfo::of<Light>())) {
    if (!sameEngine(*c, engine)) continue;
    auto* l = static_cast<Light*>(c);
    if (!l->isActiveAndEnabled()) continue;
    const Vec3 col = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
    if (l->type == LightType::Directional && dirCount_ < 4) {
      const Vec3 d = l->transform().forward();
      const int i = dirCount_++;
      dirDir_[i * 3] = d.x, dirDir_[i * 3 + 1] = d.y, dirDir_[i * 3 + 2] = d.z;
      dirColor_[i * 3] = col.x, dirColor_[i * 3 + 1] = col.y, dirColor_[i * 3 + 2] = col.z;
    } else if (l->type != LightType::Directional && pointCount_ < 8) {  // spots light as points
      const Vec3 p = l->transform().position();
      const int i = pointCount_++;
      pointPos_[i * 4] = p.x, pointPos_[i * 4 + 1] = p.y, pointPos_[i * 4 + 2] = p.z;
      pointPos_[i * 4 + 3] = l->range;
      pointColor_[i * 3] = col.x, pointColor_[i * 3 + 1] = col.y, pointColor_[i * 3 + 2] = col.z;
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
  cameras_.clear();
  for (Component* c : engine.liveComponents(TypeInfo::of<Camera>()))
    if (sameEngine(*c, engine) && c->isActiveAndEnabled()) cameras_.push_back(static_cast<Camera*>(c));
  // Stable without a buffer (std::stable_sort would allocate one every frame).
  for (std::size_t i = 1; i < cameras_.size(); ++i)
    for (std::size_t j = i; j > 0 && cameras_[j - 1]->depth > cameras_[j]->depth; --j) std::swap(cameras_[j - 1], cameras_[j]);
  stats.cameras = static_cast<int>(cameras_.size());
  haveMainView_ = false;
  mainWidth_ = width;
  mainHeight_ = height;

  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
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
  setupLights(engine);
  poseFigures(engine);
  for (std::size_t i = 0; i < cameras_.size(); ++i)
    drawCamera(engine, *cameras_[i], i == 0, width, height, stats);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
}

void SceneRenderer::gatherRenderers(Engine& engine, const Camera& cam) {
  for (auto& pass : buckets_)
    for (auto& b : pass) b.clear();
  auto add = [&](Component* c) {
    if (!sameEngine(*c, engine)) return;
    auto* r = static_cast<Renderer*>(c);
    if (!r->isVisible() || !cam.rendersLayer(r->gameObject().layer())) return;
    if (!figureSkins_.empty() && std::binary_search(figureSkins_.begin(), figureSkins_.end(), r)) return;
    const Transform& t = r->transform();
    Instance in;
    const Quat q = t.rotation();
    Vec3 p = t.position();
    const Vec3 s = scale(t.lossyScale(), r->size);
    const Material* m = r->materials.empty() || !r->materials[0] ? nullptr : r->materials[0].get();
    const Color col = m ? m->color : Color::white();
    in.rot[0] = q.x, in.rot[1] = q.y, in.rot[2] = q.z, in.rot[3] = q.w;
    in.pos[0] = p.x, in.pos[1] = p.y, in.pos[2] = p.z;
    in.scale[0] = s.x, in.scale[1] = s.y, in.scale[2] = s.z;
    setColor(in.color, col);
    buckets_[col.a < 0.999f ? 1 : 0][meshIndex(r->mesh)].push_back(in);
  };
  for (Component* c : engine.liveComponents(TypeInfo::of<Renderer>())) add(c);
  for (Component* c : engine.liveComponents(TypeInfo::of<SkinnedMeshRenderer>())) add(c);
  for (const FigurePart& p : figureParts_)
    if (cam.rendersLayer(p.layer)) buckets_[0][p.mesh].push_back(p.in);
}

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
      if (n <= 0) break;
      for (int i = 0; i < n; ++i) {
        const Particle& p = buffer[i];
        const Vec3 w = local ? origin + rot * p.position : p.position;
        ParticleInstance pi;
        pi.pos[0] = w.x, pi.pos[1] = w.y, pi.pos[2] = w.z;
        pi.size = p.size;
        setColor(pi.color, p.color);
        particles_.push_back(pi);
      }
      offset += n;
    }
  }
}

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
  const float fov = std::isfinite(cam.fieldOfView) ? std::clamp(cam.fieldOfView, 1.0f, 179.0f) : 60.0f;
  const float nearClip = std::isfinite(cam.nearClip) && cam.nearClip > 1e-3f ? cam.nearClip : 0.3f;
  const float farClip = std::isfinite(cam.farClip) && cam.farClip > nearClip ? cam.farClip : nearClip + 1000;
  const Mat4 viewProj = perspective(fov, aspect, nearClip, farClip) * viewMatrix(eye, look);
  if (!haveMainView_ && cam.gameObject().compareTag("MainCamera")) {
    haveMainView_ = true;
    mainViewProj_ = viewProj;
  }

  const int fogMode = !rs.fog ? 0 : rs.fogMode == FogMode::Linear ? 1 : rs.fogMode == FogMode::Exponential ? 2 : 3;
  auto setCommon = [&](GLuint program) {
    glUseProgram(program);
    glUniformMatrix4fv(uniform(program, "uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniform1i(uniform(program, "uFogMode"), fogMode);
    glUniform3f(uniform(program, "uFogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    glUniform3f(uniform(program, "uFogParams"), rs.fogDensity, rs.fogStart, rs.fogEnd);
    glUniform3f(uniform(program, "uEye"), eye.x, eye.y, eye.z);
  };

  // Meshes.
  gatherRenderers(engine, cam);
  upload_.clear();
  for (auto& pass : buckets_)
    for (auto& b : pass) upload_.insert(upload_.end(), b.begin(), b.end());
  if (!upload_.empty()) {
    setCommon(meshProgram_);
    glUniform3f(uniform(meshProgram_, "uAmbient"), ambient_.x, ambient_.y, ambient_.z);
    glUniform1i(uniform(meshProgram_, "uDirCount"), dirCount_);
    glUniform3fv(uniform(meshProgram_, "uDirDir"), 4, dirDir_);
    glUniform3fv(uniform(meshProgram_, "uDirColor"), 4, dirColor_);
    glUniform1i(uniform(meshProgram_, "uPointCount"), pointCount_);
    glUniform4fv(uniform(meshProgram_, "uPointPos"), 8, pointPos_);
    glUniform3fv(uniform(meshProgram_, "uPointColor"), 8, pointColor_);
    glBindVertexArray(meshVao_);
    upload(instanceVbo_, instanceCapacity_, upload_.data(), upload_.size() * sizeof(Instance));
    std::size_t offset = 0;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      }
      for (std::size_t k = 0; k < kMeshSlots; ++k) {
        const auto& b = buckets_[pass][k];
        if (b.empty()) continue;
        const std::size_t base = offset * sizeof(Instance);
        const GLsizei stride = sizeof(Instance);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, rot)));
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, pos)));
        glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, scale)));
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, color)));
        // Custom meshes share the box's range but keep their own batch.
        glDrawArraysInstanced(GL_TRIANGLES, ranges_[k].first, ranges_[k].count, static_cast<GLsizei>(b.size()));
        ++stats.drawCalls;
        ++stats.sceneDrawCalls;
        stats.instances += static_cast<int>(b.size());
        offset += b.size();
      }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  // Particles, blended over everything opaque.
  gatherParticles(engine, cam);
  if (!particles_.empty()) {
    setCommon(particleProgram_);
    const Vec3 right = look * Vec3::right(), up = look * Vec3::up();
    glUniform3f(uniform(particleProgram_, "uRight"), right.x, right.y, right.z);
    glUniform3f(uniform(particleProgram_, "uUp"), up.x, up.y, up.z);
    glBindVertexArray(particleVao_);
    upload(particleVbo_, particleCapacity_, particles_.data(), particles_.size() * sizeof(ParticleInstance));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles_.size()));
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++stats.drawCalls;
    ++stats.sceneDrawCalls;
    stats.particles += static_cast<int>(particles_.size());
  }
}

bool SceneRenderer::project(Vec3 world, Vec2& screen) const {
  float depth = 0;
  return project(world, screen, depth);
}

bool SceneRenderer::project(Vec3 world, Vec2& screen, float& depth) const {
  if (!haveMainView_) return false;
  const Mat4& m = mainViewProj_;
  const float x = m.at(0, 0) * world.x + m.at(0, 1) * world.y + m.at(0, 2) * world.z + m.at(0, 3);
  const float y = m.at(1, 0) * world.x + m.at(1, 1) * world.y + m.at(1, 2) * world.z + m.at(1, 3);
  const float w = m.at(3, 0) * world.x + m.at(3, 1) * world.y + m.at(3, 2) * world.z + m.at(3, 3);
  if (!(w > 1e-4f)) return false;
  screen.x = (x / w * 0.5f + 0.5f) * static_cast<float>(mainWidth_);
  screen.y = (1 - (y / w * 0.5f + 0.5f)) * static_cast<float>(mainHeight_);
  depth = w;
  return true;
}

}  // namespace eng::gl
