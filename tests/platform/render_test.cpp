// Rendering state: material sharing, camera lookup and projection, lights, scene settings.
#include "platform/render/render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

// Checks the state that drawing reads, without drawing a picture. The tests build components in
// the fixture's engine, change them, and read the outcome back through the components or through
// lookups that are given the engine. Two questions run through them: who owns a material or a
// settings value once it has been copied or reset, and which object a lookup picks when several
// could match. Objects are created in a deliberate order, because the camera lookup depends on it.
class RenderTest : public EngineTest {};

// The tolerance applies to each component on its own, not to the distance between the points. A
// failure is reported at these lines rather than at the caller's.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(RenderTest, MaterialInstanceIsPrivateWhileSharedIsCommon) {
  auto shared = Material::create("Crate", Color::white());
  auto& a = engine.createObject("a").addComponent<Renderer>();
  auto& b = engine.createObject("b").addComponent<Renderer>();
  a.materials = {shared};
  b.materials = {shared};

  // The first call swaps a private copy into the renderer's list. The reference stays good only
  // while a list still holds that copy, so it must not be used after the list is replaced below.
  Material& own = a.material();
  own.color = Color::red();
  EXPECT_EQ(shared->color, Color::white()) << "tinting one renderer leaves the shared material alone";
  EXPECT_EQ(&a.material(), &own) << "the copy is made once";
  EXPECT_EQ(a.sharedMaterial().get(), &own);
  EXPECT_TRUE(a.hasOwnMaterial());
  EXPECT_EQ(own.name, "Crate");

  // Writing through the shared accessor makes no copy, so the change reaches every renderer that
  // lists this material.
  b.sharedMaterial()->textureOffset = {0.5f, 0};
  EXPECT_EQ(shared->textureOffset, (Vec2{0.5f, 0}));
  EXPECT_FALSE(b.hasOwnMaterial());

  // A copied renderer shares what its source lists and copies again on its own first access.
  GameObject* copy = engine.instantiate(a.gameObject());
  auto* c = copy->getComponent<Renderer>();
  // Ownership is not copied along with the list. If it were, the tint on the next line would land
  // on the source's red material.
  EXPECT_FALSE(c->hasOwnMaterial());
  c->material().color = Color::blue();
  EXPECT_EQ(own.color, Color::red());

  // Replacing the list drops the old copy: the next access copies the new material.
  a.materials = {shared};
  // If the renderer still counted the slot as its own after the assignment, this would tint the
  // shared material green and the next check would fail.
  a.material().color = Color::green();
  EXPECT_EQ(shared->color, Color::white());
}

TEST_F(RenderTest, MaterialSlotsAreChecked) {
  auto& r = engine.createObject("r").addComponent<Renderer>();
  EXPECT_EQ(r.sharedMaterial(), nullptr);
  r.material().color = Color::red();  // an empty renderer gets a default material
  ASSERT_EQ(r.materials.size(), 1u);
  EXPECT_EQ(r.materials[0]->color, Color::red());
  EXPECT_EQ(r.material(3), nullptr);
  // The list holds one material here, so slot 3 would leave a gap and is refused, while slot 1 is
  // the next free place and extends the list.
  EXPECT_FALSE(r.setSharedMaterial(Material::create("x"), 3));
  EXPECT_TRUE(r.setSharedMaterial(Material::create("second"), 1));
  ASSERT_NE(r.material(1), nullptr);
  EXPECT_EQ(r.material(1)->name, "second");
  // One warning for each of the two refused uses of slot 3; asking the empty renderer for its
  // shared material stays quiet.
  EXPECT_EQ(logs.count(LogLevel::Warning), 2u);
}

TEST_F(RenderTest, RenderersOfEveryKindAreFoundAsRenderers) {
  auto& body = engine.createObject("body");
  auto& skinned = body.addComponent<SkinnedMeshRenderer>();
  EXPECT_EQ(body.getComponent<Renderer>(), &skinned);
  EXPECT_TRUE(skinned.isVisible());
  skinned.shadowCasting = ShadowCasting::ShadowsOnly;
  EXPECT_FALSE(skinned.isVisible()) << "a shadow-only model is not drawn";
}

TEST_F(RenderTest, MainCameraIsTheFirstLiveTaggedCamera) {
  EXPECT_EQ(Camera::main(engine), nullptr);
  auto& untagged = engine.createObject("untagged").addComponent<Camera>();
  (void)untagged;
  // Two ways of being tagged but not live: this camera's component is disabled, the next one's
  // object is inactive.
  auto& off = engine.createObject("off").addComponent<Camera>();
  off.gameObject().setTag("MainCamera");
  off.setEnabled(false);
  auto& hidden = engine.createObject("hidden").addComponent<Camera>();
  hidden.gameObject().setTag("MainCamera");
  hidden.gameObject().setActive(false);
  EXPECT_EQ(Camera::main(engine), nullptr);

  auto& first = engine.createObject("first").addComponent<Camera>();
  first.gameObject().setTag("MainCamera");
  auto& second = engine.createObject("second").addComponent<Camera>();
  second.gameObject().setTag("MainCamera");
  EXPECT_EQ(Camera::main(engine), &first);
  // It was created before the first camera but becomes active last, and still wins, so neither
  // activation order nor an earlier answer counts.
  hidden.gameObject().setActive(true);
  EXPECT_EQ(Camera::main(engine), &hidden) << "creation order decides";

  Engine other;
  EXPECT_EQ(Camera::main(other), nullptr) << "cameras belong to their engine";
}

TEST_F(RenderTest, WorldToViewportProjectsAlongTheForwardAxis) {
  auto& cam = engine.createObject("cam").addComponent<Camera>();
  cam.transform().setPosition({1, 2, 3});
  // About 0.577, the half height of the view at depth 1. At depth 10 the top edge is therefore
  // 5.77 above the axis.
  const float edge = std::tan(30 * kDeg2Rad);  // half of the default 60° vertical view

  expectNear(cam.worldToViewportPoint({1, 2, 13}), {0.5f, 0.5f, 10});
  const Vec3 right = cam.worldToViewportPoint({2, 2, 13});
  EXPECT_GT(right.x, 0.5f);
  EXPECT_NEAR(right.y, 0.5f, 1e-5f);
  expectNear(cam.worldToViewportPoint({1, 2 + edge * 10, 13}), {0.5f, 1, 10});
  // Depth is 8 - 3 = 5, and the half width there is the half height times the aspect, which puts
  // the point on the left edge at x = 0.
  expectNear(cam.worldToViewportPoint({1 - edge * cam.aspect * 5, 2, 8}), {0, 0.5f, 5});

  // Turned to look along +x: straight ahead is now +x.
  cam.transform().setRotation(Quat::euler(0, 90, 0));
  expectNear(cam.worldToViewportPoint({11, 2, 3}), {0.5f, 0.5f, 10});

  // A ray through a viewport point leads back to the same point.
  const ViewRay ray = cam.viewportPointToRay(Vec2{0.8f, 0.3f});
  EXPECT_NEAR(ray.direction.magnitude(), 1, 1e-5f);
  // The distance of 25 is arbitrary: points further along one ray share the same viewport x and y
  // and differ only in depth.
  const Vec3 back = cam.worldToViewportPoint(ray.origin + ray.direction * 25);
  EXPECT_NEAR(back.x, 0.8f, 1e-4f);
  EXPECT_NEAR(back.y, 0.3f, 1e-4f);
  EXPECT_NEAR(cam.worldToViewportPoint(ray.origin).z, cam.nearClip, 1e-4f) << "rays start on the near plane";

  // The camera at (1, 2, 3) now looks along +x, so this point, 3 above it, has practically no
  // depth to divide by.
  const Vec3 onPlane = cam.worldToViewportPoint({1, 5, 3});
  EXPECT_TRUE(std::isfinite(onPlane.x) && std::isfinite(onPlane.y)) << "a point beside the lens stays finite";
}

TEST_F(RenderTest, FirstActiveLightOfAType) {
  auto& point = engine.createObject("lamp").addComponent<Light>();
  (void)point;
  auto& hiddenSun = engine.createObject("hiddenSun").addComponent<Light>();
  hiddenSun.type = LightType::Directional;
  hiddenSun.gameObject().setActive(false);
  // The lamp is active but of another type, and the sun has the right type but is inactive, so
  // neither may be returned.
  EXPECT_EQ(Light::findFirst(engine, LightType::Directional), nullptr);
  auto& sun = engine.createObject("sun").addComponent<Light>();
  sun.type = LightType::Directional;
  EXPECT_EQ(Light::findFirst(engine, LightType::Directional), &sun);
}

TEST_F(RenderTest, RenderSettingsStartFromDefaultsInEveryScene) {
  auto sky = Material::create("Dusk");
  engine.registerScene("Foggy", [sky](Engine& e) {
    auto& rs = RenderSettings::of(e);
    rs.fog = true;
    rs.fogColor = Color::blue();
    rs.fogDensity = 0.2f;
    rs.ambientLight = Color::red();
    rs.skybox = sky;
  });
  engine.registerScene("Plain", [](Engine&) {});

  engine.loadSceneNow("Foggy");
  // The reference is held across the later loads, so a load has to reset this same object in
  // place.
  auto& rs = engine.ensureModule<RenderSettings>();
  EXPECT_TRUE(rs.fog);
  EXPECT_EQ(rs.skybox, sky);
  EXPECT_FLOAT_EQ(rs.fogDensity, 0.2f);

  engine.loadSceneNow("Plain");
  const RenderSettingsValues defaults;
  EXPECT_FALSE(rs.fog);
  EXPECT_EQ(rs.fogColor, defaults.fogColor);
  EXPECT_FLOAT_EQ(rs.fogDensity, defaults.fogDensity);
  EXPECT_EQ(rs.ambientLight, defaults.ambientLight);
  EXPECT_EQ(rs.skybox, nullptr);

  // The reset must come before the scene's builder runs; the other way round, it would wipe the
  // fog just set.
  engine.loadScene("Foggy");
  frames(1);
  EXPECT_TRUE(rs.fog) << "a deferred load builds the scene's own settings too";
}

}  // namespace
}  // namespace eng::testing
