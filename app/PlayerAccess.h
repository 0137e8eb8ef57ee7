#pragma once
// The runner's test aids that skip walking: put the player somewhere, or in reach of an item with
// the look ray resting on it.
#include "platform/runtime/World.h"

namespace eng {
class Camera;
}

// Moves the player's body to `position` (the character controller follows the transform).
void PlacePlayer(eng::World& world, eng::SceneObject& body, const eng::vec3& position);
// Places the body within reach of `target`, approaching from where it stands, and turns the view so
// the ray from the camera's centre rests on the target.
void AimAt(eng::World& world, eng::SceneObject& body, eng::Camera& camera, eng::SceneObject& target);
