#pragma once
// Digging. Shovel sits on the shovel in the player's hands (shown only while
// it is held) with a trigger volume reaching the ground in front: it tracks
// the bed plot ("Gird") the blade touches. A dig (key F or the dig button)
// plays the dig motion and freezes the player for 1.8 s of game time; then,
// if a plot is still under the blade, the plot is hidden and a dug bed
// ("Earth", where flowers are planted) takes its place.
//
// Girds lays out a field of plots when the scene starts: CountX columns
// 0.6 apart along x, CountZ plots 0.6 apart along z; the first column starts
// at StPosZ, every later one at z = 32.6.
//
// GridPos: a marker that follows the held shovel over the ground in steps of
// 1 m along x and z, just above the ground; its look shows while the shovel
// is in hand.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AnimationPlayer;
class FirstPersonController;
class MouseLook;

class Shovel : public Component {
 public:
  static constexpr const char* kTypeName = "Shovel";
  static void Register(TypeRegistry& r);

  static constexpr float kDigSeconds = 1.8f;

  Handle<SceneObject> PrefabEarth;  // the dug bed
  float DistanceRay = 0;            // carried, not used by digging
  Handle<SceneObject> lastGird;     // the plot under the blade (run-time)
  Handle<MouseLook> cameraLook;
  Handle<FirstPersonController> movement;
  Handle<AnimationPlayer> _animation;
  std::string clip = "Dig";

  // Starts a dig.
  void OnUseShovel();
  // Finishes it (1.8 s after OnUseShovel).
  void Invoke_SpawnEarth();

  void Update() override;
  void OnTriggerStay(const TriggerContact& contact) override;
  void OnTriggerExit(const TriggerContact& contact) override;
};

class Girds : public Component {
 public:
  static constexpr const char* kTypeName = "Girds";
  static void Register(TypeRegistry& r);

  Handle<SceneObject> GirdPref;
  int CountX = 0, CountZ = 0;
  float StPosZ = 0.6f, StPosX = -23.542f;

  void Start() override;
};

class GridPos : public Component {
 public:
  static constexpr const char* kTypeName = "GridPos";
  static void Register(TypeRegistry& r);

  Handle<SceneObject> Lopata;  // the shovel the marker follows
  Handle<SceneObject> Marker;  // the marker's look, shown while the shovel is held

  void Update() override;
};

}  // namespace yw
