#pragma once
// Draws the 3D view: every active, enabled camera in increasing depth (the first clears to the
// sky colour, later ones clear only depth and draw over it, like the weapon camera), each
// drawing the visible renderers of the layers it sees, batched into one instanced draw per
// mesh kind (opaque first, then see-through ones blended; characters' figures join the
// batches of the shapes they are made of), opaque ones front to back so that the depth test
// spares the hidden pixels' shading; the first camera's sky after them (a gradient with clouds
// when the scene has a sky material), then the particles as
// one instanced batch of camera-facing quads. Surfaces show their procedural texture in world
// space; characters stand on a soft blob of shadow. Lighting: a sky-and-ground ambient plus up
// to four directional lights per vertex, and the four point or spot lights nearest the view
// per pixel (spots within their cone); fog per vertex as the render settings say. Needs a
// current OpenGL 3.3 context. Buffers grow to the scene's size and are reused, so steady frames
// do not allocate.
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/window/src/gl_math.h"
#include "platform/window/src/meshes.h"

namespace eng {

class Engine;
class Camera;
class Renderer;
class Figure;
struct FrameStats;

namespace gl {

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  bool init(std::string& error);
  void draw(Engine& engine, int width, int height, FrameStats& stats);

  // Where a world point shows on the window through the main camera of the last frame
  // (pixels, y down); false behind the camera or without one.
  bool project(Vec3 world, Vec2& screen) const;
  // The same, with how far ahead of the camera the point lies (metres along the view).
  bool project(Vec3 world, Vec2& screen, float& depth) const;

 private:
  struct Instance {
    float rot[4];
    float pos[3];
    float scale[3];
    float color[4];
    float surface = 0;  // texture layer (SurfaceLook)
    float key = 0;      // drawing order: distance from the eye, less the instance's reach
  };
  // One piece of a posed figure, drawn by every camera that sees its layer.
  struct FigurePart {
    Instance in;
    int layer = 0;
    unsigned char mesh = 0;  // meshIndex
  };
  struct ParticleInstance {
    float pos[3];
    float size;
    float color[4];
    float velocity[3];
  };
  static constexpr int kPixelLights = 4;
  void setupLights(Engine& engine);
  void drawCamera(Engine& engine, const Camera& cam, bool first, int width, int height,
                  FrameStats& stats);
  void gatherRenderers(Engine& engine, const Camera& cam);
  void gatherParticles(Engine& engine, const Camera& cam);
  // Leaves out what the view cannot see, then orders the rest for drawing.
  void sortBuckets(Vec3 eye, const Mat4& viewProj);
  void drawSky(Engine& engine, const Camera& cam, float aspect);
  // The largest particle's quad as a share of the view, for the particles gathered.
  float largestParticle(const Mat4& viewProj, float f, float aspect, Vec3 eye) const;
  // Once a frame: the figures' pieces (scene_renderer_figures.cpp).
  void poseFigures(Engine& engine);
  void addShadow(const Figure& f);

  // Built for each fog mode, the meshes' also with and without per-pixel lights.
  unsigned meshPrograms_[2][4] = {}, particlePrograms_[4] = {}, skyProgram_ = 0;
  unsigned surfaceTextures_ = 0, skyVao_ = 0;
  unsigned meshVao_ = 0, meshVbo_ = 0, meshIndices_ = 0, instanceVbo_ = 0;
  unsigned particleVao_ = 0, cornerVbo_ = 0, particleVbo_ = 0;
  std::size_t instanceCapacity_ = 0, particleCapacity_ = 0;
  MeshRange ranges_[kMeshSlots];
  std::vector<Instance> buckets_[2][kMeshSlots];  // [opaque, see-through][mesh]
  std::vector<Instance> upload_;
  std::vector<ParticleInstance> particles_;
  std::vector<FigurePart> figureParts_;
  std::vector<const Renderer*> figureSkins_;  // sorted; drawn as their figures, never themselves
  std::vector<FigurePart> shadows_;  // one blob under every figure
  std::vector<Camera*> cameras_;

  // Lights of this frame.
  Vec3 ambient_;
  int dirCount_ = 0, pointCount_ = 0;
  float dirDir_[4 * 3] = {}, dirColor_[4 * 3] = {};
  float pointPos_[kPixelLights * 4] = {}, pointColor_[kPixelLights * 3] = {};
  float spotDir_[kPixelLights * 4] = {}, spotInner_[kPixelLights] = {};
  float pointScore_[kPixelLights] = {};  // how far each chosen light is from the view

  bool haveMainView_ = false;
  Mat4 mainViewProj_;
  int mainWidth_ = 1, mainHeight_ = 1;
};

}  // namespace gl
}  // namespace eng
