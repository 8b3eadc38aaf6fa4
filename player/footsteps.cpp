/*
 * Plays footsteps at a pace set by how far the body travels. start() links the walker and the
 * components on its object, and the other methods give up quietly while a link they need is
 * missing. Each frame update() asks strideFor() for a stride length, adds the share of it covered
 * to stepPhase, and calls FootstepSfx() when that reaches 1. FootstepSfx() chooses a clip list
 * from posture, water and surface tag, and playFrom() plays a random clip from it.
 */
#include "player/footsteps.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/math.h"
#include "platform/physics/rigidbody.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/input_control.h"

namespace {

// Negative indexes are unused slots and never match.
bool matches(const std::array<int, 3>& indexes, int texture) {
  // The sign test comes first because unused slots hold -1, and a -1 from dominantTexture() would
  // otherwise match them.
  return texture >= 0 && std::find(indexes.begin(), indexes.end(), texture) != indexes.end();
}

}  // namespace

void Footsteps::start() {
  // Links already set are kept. The other two components are looked up on the walker's own object,
  // so the walker must be found first.
  if (!FPSWalkerComponent) {
    if (eng::GameObject* player = engine().findWithTag("Player"))
      FPSWalkerComponent = player->getComponent<FPSRigidBodyWalker>();
    if (!FPSWalkerComponent) FPSWalkerComponent = engine().findComponent<FPSRigidBodyWalker>();
  }
  if (FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) {
    if (!FPSPlayerComponent) FPSPlayerComponent = walker->getComponent<FPSPlayer>();
    if (!InputComponent) InputComponent = walker->getComponent<InputControl>();
  }
  if (!aSource) {
    auto& source = gameObject().addComponent<eng::AudioSource>();
    source.playOnAwake = false;
    source.spatialBlend = 0;
    aSource = source;
  }
  stepPhase = firstStepPhase;
  picks_.setSeed(engine().random().seed());
}

// The order is a priority: prone, climbing and swimming come before the grounded test, so a
// climber in mid-air still has a stride.
float Footsteps::strideFor(const FPSRigidBodyWalker& w) const {
  if (w.prone) return proneStride;
  if (w.climbing) return climbStride;
  if (w.swimming) return swimStride;
  if (!w.grounded) return 0;
  if (w.crouched) return crouchStride;
  if (w.canRun) return runStride;
  return walkStride;
}

void Footsteps::update() {
  const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  if (!walker) return;
  const eng::Rigidbody* body = walker->RigidbodyComponent.get();
  const float stride = strideFor(*walker);
  // The negated test also rejects a NaN stride, and a zero one never reaches the division below.
  // Prone is tested again because strideFor() returns its stride even off the ground.
  if (!body || !(stride > 0) || (walker->prone && !walker->grounded)) {
    stepPhase = firstStepPhase;
    return;
  }
  eng::Vec3 v = body->velocity();
  if (!walker->climbing && !walker->swimming) v.y = 0;
  const float pace = v.magnitude();
  if (pace < minStepSpeed) {
    stepPhase = firstStepPhase;
    return;
  }
  // At speed 3.6 with a stride of 1.8 the phase grows by 2 a second, which is a step every half
  // second.
  stepPhase += pace * engine().time().deltaTime / stride;
  if (stepPhase < 1) return;
  // One step per frame at most; a long frame does not stack steps.
  stepPhase = std::fmod(stepPhase, 1.0f);
  // The phase is already spent here, so a step that FootstepSfx() declines is lost, not delayed.
  FootstepSfx();
}

void Footsteps::playFrom(const std::vector<eng::ClipRef>& list, float volume) {
  eng::AudioSource* source = aSource.get();
  if (!source || list.empty()) return;
  const int pick = picks_.range(0, int(list.size()));
  if (pick < 0 || std::size_t(pick) >= list.size()) return;
  // An empty slot in the list makes this step silent; no other clip is drawn.
  if (const eng::ClipRef& clip = list[std::size_t(pick)]) source->playOneShot(clip, volume);
}

void Footsteps::listForMaterial(const std::string& tag, const std::vector<eng::ClipRef>*& list, float& volume) const {
  struct Entry {
    const char* tag;
    const std::vector<eng::ClipRef>* list;
    float volume;
  };
  const Entry entries[] = {
      {"Dirt", &dirtSteps, dirtStepVol},       {"Stone", &stoneSteps, stoneStepVol}, {"Grass", &grassSteps, grassStepVol},
      {"Gravel", &gravelSteps, gravelStepVol}, {"Sand", &sandSteps, sandStepVol},    {"Wood", &woodSteps, woodStepVol},
      {"Metal", &metalSteps, metalStepVol},
  };
  for (const Entry& e : entries)
    if (tag == e.tag) {
      list = e.list;
      volume = e.volume;
      return;
    }
  list = &defaultSteps;
  volume = defaultStepVol;
}

// An index listed under two surfaces goes to the one tested first. Wood and metal have no index
// list and are reached by tag alone.
void Footsteps::listForTexture(int texture, const std::vector<eng::ClipRef>*& list, float& volume) const {
  if (matches(dirtIndexes, texture)) {
    list = &dirtSteps;
    volume = dirtStepVol;
  } else if (matches(stoneIndexes, texture)) {
    list = &stoneSteps;
    volume = stoneStepVol;
  } else if (matches(grassIndexes, texture)) {
    list = &grassSteps;
    volume = grassStepVol;
  } else if (matches(gravelIndexes, texture)) {
    list = &gravelSteps;
    volume = gravelStepVol;
  } else if (matches(sandIndexes, texture)) {
    list = &sandSteps;
    volume = sandStepVol;
  } else {
    list = &defaultSteps;
    volume = defaultStepVol;
  }
}

int Footsteps::dominantTexture(std::span<const float> weights, int gridWidth, int gridHeight, int layers, float u,
                               float v) {
  if (gridWidth <= 0 || gridHeight <= 0 || layers <= 0) return -1;
  const std::size_t cells = std::size_t(gridWidth) * std::size_t(gridHeight) * std::size_t(layers);
  if (weights.size() < cells) return -1;
  // The far edge maps to the last cell, and points off the terrain to the nearest edge cell.
  auto cell = [](float f, int n) {
    // Converting NaN or infinity to int is undefined, so such a point uses cell 0.
    if (!std::isfinite(f)) return 0;
    return std::clamp(int(std::floor(f * float(n))), 0, n - 1);
  };
  const int x = cell(u, gridWidth);
  const int z = cell(v, gridHeight);
  // With width 4 and 3 layers, cell x 1, z 2 starts at (2 * 4 + 1) * 3 = 27.
  const std::size_t base = (std::size_t(z) * std::size_t(gridWidth) + std::size_t(x)) * std::size_t(layers);
  int best = 0;
  for (int i = 1; i < layers; ++i)
    if (weights[base + std::size_t(i)] > weights[base + std::size_t(best)]) best = i;
  return best;
}

void Footsteps::FootstepSfx() {
  const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  const FPSPlayer* player = FPSPlayerComponent.get();
  const InputControl* input = InputComponent.get();
  if (!walker || !player || !input) return;
  // The living make footsteps; the dead (under one hit point) do not.
  if (player->hitPoints < 1) return;
  // A body that is pushed or slides without move input makes no steps.
  if (input->moveX == 0 && input->moveY == 0) return;

  if (walker->prone) {
    playFrom(proneSteps, proneStepVol);
    return;
  }
  // A climber without usable climb sounds falls through to the water and ground cases.
  if (walker->climbing && !climbSounds.empty() && !walker->noClimbingSfx) {
    playFrom(climbSounds, climbSoundVol);
    return;
  }
  if (walker->inWater) {
    playFrom(waterSounds, walker->holdingBreath ? waterSoundVol * 0.5f : waterSoundVol);
    return;
  }
  const float now = static_cast<float>(engine().time().time);
  if (!walker->grounded || !(now > walker->landStartTime + 0.3f)) return;
  // No terrain exists in these scenes, so the surface is always known by its tag.
  const std::vector<eng::ClipRef>* list = nullptr;
  float volume = 1;
  listForMaterial(materialType, list, volume);
  if (list) playFrom(*list, volume);
}
