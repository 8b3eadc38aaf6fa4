#pragma once
// The on-screen touch controls of a mission, laid out for a phone held sideways: the move stick
// bottom left, the look area over the right of the screen, fire and the action buttons bottom
// right. They go under the scene's controller panel, so that hiding the panel takes them (and
// the input names they produce) out of the player's hands.
#include "content/kit.h"

// Makes the controls under `panel`, kept by name.
void buildTouchControls(kit::SceneMaker& m, eng::GameObject& panel);

// Moves the player rig's auto-fire pair under `panel` and its crosshair and hit marker under
// `crosshair`, keeping them by name, so that the mission's panels show and hide them. A part
// the rig lacks is a warning.
void adoptRigControls(kit::SceneMaker& m, eng::GameObject& rig, eng::GameObject& panel, eng::GameObject& crosshair);
