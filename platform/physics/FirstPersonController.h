#pragma once
// The first-person controller kit on the player object.
//   CharacterBody         the player's capsule body (centre, radius, height).
//   FirstPersonController walks the body (walk speed, jump force, movement switch).
//   MouseLook             turns the view: yaw turns the body, pitch the camera child;
//                         its own on/off switch is the component's enabled flag.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class CharacterBody : public Component {
 public:
  static constexpr const char* kTypeName = "CharacterBody";
  static void Register(TypeRegistry& r);

  Vec3 center{0, 0.9f, 0};  // capsule centre in the object's local space
  float radius = 0.35f;
  float height = 1.8f;
  float stepOffset = 0.3f;  // steps up to this height are climbed
};

class FirstPersonController : public Component {
 public:
  static constexpr const char* kTypeName = "FirstPersonController";
  static void Register(TypeRegistry& r);

  float walkSpeed = 3;
  float jumpForce = 5;
  float gravity = 9.81f;
  bool movementEnabled = true;
  Handle<SceneObject> camera;  // the camera child that pitches

  // Places the player at a world position (the runner's move / goto).
  void Teleport(const Vec3& worldPosition);
};

class MouseLook : public Component {
 public:
  static constexpr const char* kTypeName = "MouseLook";
  static void Register(TypeRegistry& r);

  float lookSensitivity = 2;
  float minPitch = -85, maxPitch = 85;
  Handle<SceneObject> camera;  // pitches; the object itself yaws

  // Sets the view directly (degrees; positive pitch looks down).
  void SetView(float yaw, float pitch);
  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }

 private:
  float yaw_ = 0, pitch_ = 0;
};

}  // namespace yw
