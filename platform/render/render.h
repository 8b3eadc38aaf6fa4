#pragma once
// Rendering state: materials, renderers, cameras, lights and the per-scene render settings
// (fog, ambient light, sky). Headless this is plain state that tests read; the windowed backend
// draws it.
//
// Materials are shared values held by std::shared_ptr: every renderer listing the same pointer
// shows the same material, so a change through `sharedMaterial()` shows on all of them.
// `Renderer::material()` is the per-renderer view: the first access replaces the slot with the
// renderer's own copy, and later accesses return that copy, so tinting one object never tints
// its siblings. A copied renderer (instantiate) starts sharing whatever its source listed and
// makes a copy of its own on its first `material()`.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"

namespace eng {

// The procedural surface a material shows in the window, tinted by its colour and laid in world
// space (so a long wall repeats it rather than stretching it). Plain: the colour alone. Glow: the
// colour at full strength whatever the light (a muzzle flash).
enum class SurfaceLook : uint8_t { Plain, Concrete, Brick, Wood, Metal, Glass, Water, Dirt, Glow };
inline constexpr int kSurfaceLooks = 9;

struct Material {
  std::string name;
  Color color = Color::white();
  SurfaceLook surface = SurfaceLook::Plain;
  Vec2 textureOffset{0, 0};  // of the main texture
  Vec2 textureScale{1, 1};
  std::string texture;  // main texture name; empty: plain colour

  static std::shared_ptr<Material> create(std::string name, Color color = Color::white(),
                                          SurfaceLook surface = SurfaceLook::Plain) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->surface = surface;
    return m;
  }
};

// Primitive shapes drawn (and walked on) by level geometry; Custom names a mesh asset.
enum class MeshKind { Box, Sphere, Capsule, Cylinder, Plane, Quad, Ramp, Custom };
enum class ShadowCasting { Off, On, TwoSided, ShadowsOnly };

// Draws a mesh with its materials. Shown when active and enabled (the component flag).
class Renderer : public Behaviour<Renderer> {
 public:
  std::vector<std::shared_ptr<Material>> materials;  // the shared materials, one per slot
  ShadowCasting shadowCasting = ShadowCasting::On;
  bool receiveShadows = true;
  MeshKind mesh = MeshKind::Box;
  Vec3 size = Vec3::one();  // extents of the primitive in local units
  std::string meshName;     // for MeshKind::Custom

  // The renderer's own copy of slot 0, made on first access (a default material when the
  // renderer has none).
  Material& material();
  // The own copy of another slot; nullptr (with a warning) when the slot does not exist.
  Material* material(std::size_t slot);
  // What the slot lists now (the own copy once one was made); null when there is none.
  std::shared_ptr<Material> sharedMaterial(std::size_t slot = 0) const;
  // Puts a shared material in a slot; slot == materials.size() appends. Other slots are
  // refused with a warning.
  bool setSharedMaterial(std::shared_ptr<Material> m, std::size_t slot = 0);
  // Whether the slot holds this renderer's own copy.
  bool hasOwnMaterial(std::size_t slot = 0) const;
  // Drawn to the screen: active, enabled, and not shadows-only.
  bool isVisible() const { return isActiveAndEnabled() && shadowCasting != ShadowCasting::ShadowsOnly; }

 private:
  Material& ownCopy(std::size_t slot);

  // The copies this renderer made, by slot. Not carried into a copied renderer.
  struct OwnCopies {
    std::vector<std::shared_ptr<Material>> slots;
    OwnCopies() = default;
    OwnCopies(const OwnCopies&) {}
    OwnCopies& operator=(const OwnCopies&) {
      slots.clear();
      return *this;
    }
  };
  OwnCopies own_;
};

class SkinnedMeshRenderer : public Behaviour<SkinnedMeshRenderer, Renderer> {
 public:
  ObjectRef rootBone;
  bool updateWhenOffscreen = false;
};

struct ViewRay {
  Vec3 origin;
  Vec3 direction;  // unit length
};

// A perspective camera looking along its transform's forward. Viewport coordinates run from
// (0,0) bottom-left to (1,1) top-right; a viewport z is the distance along the forward axis.
class Camera : public Behaviour<Camera> {
 public:
  float fieldOfView = 60;  // vertical, in degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  float depth = 0;  // cameras draw in increasing depth; higher draws on top
  uint32_t cullingMask = 0xFFFFFFFFu;  // one bit per layer
  Color clearColor{0.19f, 0.30f, 0.47f, 1};
  float aspect = 16.0f / 9.0f;  // width / height

  // The first camera (in creation order) that is active and enabled on an object tagged
  // "MainCamera"; nullptr when there is none.
  static Camera* main(Engine& engine);

  Vec3 worldToViewportPoint(Vec3 world) const;
  // The ray from the near plane through a viewport point (its z is ignored).
  ViewRay viewportPointToRay(Vec3 viewport) const;
  ViewRay viewportPointToRay(Vec2 viewport) const { return viewportPointToRay(Vec3(viewport.x, viewport.y, 0)); }
  bool rendersLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u) != 0; }

 private:
  // tan of half the vertical field of view, with the field of view and aspect kept sane.
  float tanHalfFov() const;
  float safeAspect() const;
};

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour<Light> {
 public:
  using Type = LightType;
  LightType type = LightType::Point;
  Color color = Color::white();
  float intensity = 1;
  float range = 10;       // point and spot
  float spotAngle = 30;   // full cone angle in degrees
  LightShadows shadows = LightShadows::None;
  std::string cookie;     // texture projected by the light; empty: none

  // The first light (in creation order) of that type that is active and enabled.
  static Light* findFirst(Engine& engine, LightType type);
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

// The values a scene sets for the whole view; defaults are what a scene gets unless it says.
struct RenderSettingsValues {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStart = 0;  // linear fog
  float fogEnd = 300;
  Color ambientLight{0.212f, 0.227f, 0.259f, 1};
  float ambientIntensity = 1;
  std::shared_ptr<Material> skybox;  // null: the clear colour
};

// Per engine: `engine.ensureModule<RenderSettings>()`. Back to the defaults whenever a scene
// unloads, so each scene starts from the same look and sets its own.
class RenderSettings : public EngineModule, public RenderSettingsValues {
 public:
  explicit RenderSettings(Engine&) {}
  static RenderSettings& of(Engine& engine) { return engine.ensureModule<RenderSettings>(); }

  void runPhase(ModulePhase, float) override {}
  void sceneUnloading() override { reset(); }
  void reset() { static_cast<RenderSettingsValues&>(*this) = RenderSettingsValues{}; }
};

}  // namespace eng
