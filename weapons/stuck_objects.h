#pragma once
// What a shot or an arrow left stuck in an object: bullet-mark holders from the pool and arrows.
// Before an object breaks or goes, it lets them go: marks return to the pool, arrows drop as free
// bodies the player can pick up.
namespace eng {
class GameObject;
}

void releaseStuckObjects(eng::GameObject& object);
