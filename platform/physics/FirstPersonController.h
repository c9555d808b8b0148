#pragma once
// The first-person controller kit on the player object.
//   CharacterBody         the player's capsule body (centre, radius, height).
//   FirstPersonController walks the body (walk speed, jump force, movement switch).
//   MouseLook             turns the view: yaw turns the body, pitch the camera child;
//                         its own on/off switch is the component's enabled flag.
// Keys: W A S D or the arrows walk (also the "Horizontal" / "Vertical" axes),
// Space jumps; the mouse axes look.
//
// The body is an upright capsule of total `height` (caps included) whose centre
// is `center` turned by the object's rotation; it touches trigger volumes like
// a collider (reports name the CharacterBody as the collider), is never hit by
// rays, and is moved only through Move, which slides it along solid colliders.
#include <cstdint>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class CharacterBody : public Component {
 public:
  static constexpr const char* kTypeName = "CharacterBody";
  static void Register(TypeRegistry& r);

  CharacterBody();

  Vec3 center{0, 0.9f, 0};  // capsule centre in the object's local space
  float radius = 0.35f;
  float height = 1.8f;
  float stepOffset = 0.3f;  // steps up to this height are climbed

  // What the last Move touched.
  enum CollisionFlags { None = 0, Sides = 1, Above = 2, Below = 4 };

  // Moves the object by `motion` (world units) with collisions: solid colliders
  // stop it and it slides along them; while grounded, horizontal motion climbs
  // steps up to stepOffset and follows steps down. Ground up to about 45
  // degrees, and the top of an edge the round foot rests on, is stood on;
  // steeper ground slides it down. Ground within 2 cm below is stepped onto,
  // so a zero move tells whether it stands. Colliders on the body's own
  // object and its children (held tools) are passed through. Without a
  // physics world, or while switched off, it moves freely. Returns the
  // CollisionFlags touched.
  int Move(const Vec3& motion);
  // Standing on walkable ground after the last Move.
  bool isGrounded() const { return grounded_; }
  int collisionFlags() const { return flags_; }
  // The capsule's world centre, radius and total height (scale applied).
  Vec3 WorldCenter() const;
  float WorldRadius() const;
  float WorldHeight() const;
  uint64_t creationOrder() const { return order_; }

  void OnShown() override;
  void OnHidden() override;
  void OnRemoved() override;

 private:
  uint64_t order_;
  bool grounded_ = false;
  int flags_ = None;
};

class FirstPersonController : public Component {
 public:
  static constexpr const char* kTypeName = "FirstPersonController";
  static void Register(TypeRegistry& r);

  float walkSpeed = 3;  // metres per second
  float jumpForce = 5;  // upward speed a jump starts with (m/s); 0: no jumping
  float gravity = 9.81f;
  bool movementEnabled = true;  // off: the player holds still (no walk, jump or fall)
  Handle<SceneObject> camera;   // the camera child that pitches

  // Places the player at a world position (the runner's move / goto) and
  // stops any fall or jump in progress.
  void Teleport(const Vec3& worldPosition);
  float verticalSpeed() const { return verticalSpeed_; }

  // Walking runs in Update with the frame's time: keys are read in the frame
  // they are pressed, and a frame at game-time scale 0 moves nothing.
  void Update() override;

 private:
  Vec2 MoveInput() const;
  float verticalSpeed_ = 0;
};

class MouseLook : public Component {
 public:
  static constexpr const char* kTypeName = "MouseLook";
  static void Register(TypeRegistry& r);

  float lookSensitivity = 2;
  float minPitch = -85, maxPitch = 85;
  Handle<SceneObject> camera;  // pitches; the object itself yaws

  // Sets the view directly (degrees; positive pitch looks down, kept within
  // minPitch..maxPitch; yaw kept in 0..360). Works while switched off too.
  void SetView(float yaw, float pitch);
  float yaw() const;
  float pitch() const;

  // Starts from the object's current yaw and the camera's current pitch.
  void OnCreated() override;
  // Turns by the frame's "Mouse X" / "Mouse Y" axes times lookSensitivity
  // (mouse up looks up), carrying on from any turn made from outside.
  void Update() override;

 private:
  void SyncFromTransforms();
  float yaw_ = 0, pitch_ = 0;
  Quat applied_{1, 0, 0, 0}, appliedPitch_{1, 0, 0, 0};  // rotations SetView left
};

}  // namespace yw
