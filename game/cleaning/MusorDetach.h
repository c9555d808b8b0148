#pragma once
// A litter spot (tag "ParentMusor"). Its first child is the litter item
// (tag "Musor"). Raked (OnDisableMusor), the item is hidden with its collider
// off; it comes back after `TimeEnable` seconds of play spent at night
// (22:00 to 6:59), whatever the clock's rate.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class MeshCollider;
class BoxCollider;
class SetVarOrvelSky;

class MusorDetach : public Component {
 public:
  static constexpr const char* kTypeName = "MusorDetach";
  static void Register(TypeRegistry& r);

  Handle<MeshCollider> meshCollider;  // the item's collider when it is a mesh collider
  Handle<BoxCollider> boxCollider;    // otherwise its box collider
  float TimeEnable = 3;               // seconds of night-time play until it returns
  Handle<SceneObject> Trav1;          // the litter item (child 0); set at start
  bool GoResp = false;                // raked, waiting to return
  Handle<SetVarOrvelSky> setVarOrvelSky;

  void OnDisableMusor();
  float waited() const { return Tm; }

  void Start() override;
  void Update() override;

 private:
  void SwitchColliders(bool on);
  float Tm = 0;
};

}  // namespace yw
