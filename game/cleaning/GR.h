#pragma once
// A patch of cut grass. Its first three children are the visible grass; its
// own sphere collider is what the mower's cutter touches. Cleared by the
// cutter (OnDisableGR), it grows back after `TimeEnable` seconds scaled by the
// clock's rate.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class SphereCollider;
class SetVarOrvelSky;

class GR : public Component {
 public:
  static constexpr const char* kTypeName = "GR";
  static void Register(TypeRegistry& r);

  Handle<SphereCollider> sphereCollider;    // own collider; set at start
  float TimeEnable = 90;                    // regrowth time in clock-scaled seconds
  Handle<SceneObject> Trav1, Trav2, Trav3;  // children 0..2; set at start
  bool GoResp = false;                      // cleared and regrowing
  Handle<SetVarOrvelSky> setVarOrvelSky;

  void OnDisableGR();
  float regrowElapsed() const { return Tm; }

  void Start() override;
  void Update() override;

 private:
  float Tm = 0;
};

}  // namespace yw
