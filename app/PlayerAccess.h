#pragma once
// The runner's test aids that skip walking: put the player somewhere, or in reach of an item with
// the look ray resting on it.
#include <string>

#include "platform/runtime/World.h"

namespace eng {
class Camera;
}

// Moves the player's body to `position` (the character controller follows the transform).
void PlacePlayer(eng::World& world, eng::SceneObject& body, const eng::vec3& position);
// Places the body within reach of `target`, approaching from where it stands, and turns the view so
// the look ray from the camera's centre rests on the target; when it does not from there, searches
// every spot on the floor within reach, at every height the player can stand at. "" when the look
// ray now rests on the target, else why not (the body is then back where it stood).
std::string AimAt(eng::World& world, eng::SceneObject& body, eng::Camera& camera, eng::SceneObject& target);
