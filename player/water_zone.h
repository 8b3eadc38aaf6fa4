#pragma once
// A body of water: a trigger volume that sets the walker's water flags while the player's body
// is inside (wading, swimming, eyes under the surface), splashes when the player or a loose
// object falls in, and while the view is under the surface runs the underwater effects: the
// underwater sound, fog, ambient light and sun tint, the surface seen from below, the caustics
// light and the camera's underwater flag. Each zone starts its effects once per dive and stops
// only the effects it started, so two zones never fight over them.
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/render.h"

namespace eng {
class Collider;
class Light;
class ParticleSystem;
}  // namespace eng
class FPSRigidBodyWalker;
class CameraControl;
class PlayerWeapons;

class WaterZone : public eng::Behaviour<WaterZone> {
 public:
  eng::Ref<FPSRigidBodyWalker> FPSWalkerComponent;  // the player's walker, found at start
  eng::Ref<CameraControl> CameraControlComponent;   // the main camera's
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;
  eng::ObjectRef playerObj;

  // Settings, set in the scene.
  eng::ClipRef underwaterSound;
  eng::ClipRef waterSplashSound;  // when unset, the footsteps' water landing
  std::vector<eng::Ref<eng::AudioSource>> aboveWaterAudioSources;
  eng::ObjectRef waterPlane;     // the surface seen from below
  eng::ObjectRef waterPlaneTop;  // the surface seen from above
  float rippleEmitDelay = 0.5f;
  bool changeSunlightColor = false;
  eng::ObjectRef SunlightObj;
  eng::Color underwaterSunightColor{0.15f, 0.32f, 0.4f, 1};
  bool underwaterLightEnabled = true;
  eng::Color underwaterLightColor{0.1f, 0.25f, 0.3f, 1};
  bool useCausticsLight = false;
  eng::Ref<eng::Light> causticsLight;
  std::vector<std::string> frames;  // caustics textures
  float fps = 30;
  bool underwaterFogEnabled = true;
  eng::FogMode underwaterFogMode = eng::FogMode::Exponential;
  eng::Color underwaterFogColor{0.15f, 0.32f, 0.4f, 1};
  float underwaterFogDensity = 0.1f;
  float underwaterLinearFogStart = 0;
  float underwaterLinearFogEnd = 15;
  eng::Ref<eng::ParticleSystem> bubblesEffect;
  eng::ObjectRef waterSplash;  // its particle systems play at the entry point

  // State.
  eng::Ref<eng::AudioSource> underwaterAudio;
  bool underwater = false;  // this zone's effects run
  float lastSplashTime = -16;
  float waterPlaneHeight = 0;
  int frameIndex = 0;
  // The scene as it was at start, restored when the effects stop.
  bool fogBefore = false;
  eng::Color fogColorBefore;
  eng::FogMode fogModeBefore = eng::FogMode::ExponentialSquared;
  float fogDensityBefore = 0, fogStartBefore = 0, fogEndBefore = 0;
  eng::Color ambientBefore;
  eng::Color sunColorBefore;

  static void describe(eng::ClassBuilder<WaterZone>& c);

  void start() override;
  void update() override;
  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerStay(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;

  // The height of the water's surface: the top of the volume's bounds.
  float surfaceHeight() const;
  // Shows the next caustics texture (a repeating delayed call at 1 / fps).
  void NextCausticsFrame();

 private:
  FPSRigidBodyWalker* walkerOf(eng::Collider& other);
  void resolvePlayer();
  void clearWalkerFlags();
  void startEffects();
  void stopEffects();
  void splash(eng::Vec3 at);
  eng::Light* sun() const;
  bool swimStarted_ = false;  // swimStartTime stamped during this stay
  bool diveStarted_ = false;  // diveStartTime stamped during this dive
};
