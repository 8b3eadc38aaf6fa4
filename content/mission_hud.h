#pragma once
// The mission controller's screens: the HUD "HUD" with its labels, health bar, mini-map and
// crosshair, the notices and banners, the result screens "SuccessScreen" and "LevelFail" and the
// pause screen "PauseScreen" with the sound toggle; and the table that wires the controller's
// fields to them and to the mission's own objects. The mission scene and the controller's test
// scene are both built with these, so they cannot drift apart.
#include <span>

#include "content/kit.h"

class GameController;

// The canvas "HUD" with the widgets of `table`, the health bar filled from the left and the
// set-up cover black: what the mission's and the arena's HUDs share.
eng::GameObject& buildHudCanvas(kit::SceneMaker& m, std::span<const kit::Widget> table);

// Makes the canvas and every widget; the buttons are bound to the object "GameController",
// which the maker must already keep.
void buildMissionHud(kit::SceneMaker& m);

// Sets the controller's fields that name the HUD's widgets and the mission's own objects
// "Eaglesound", "Instaniateobjects" and "CompanionAi" (which the maker must keep by then). The
// player's parts and the mission lists are the scene's to set.
void wireMissionController(const kit::SceneMaker& m, GameController& gc);
