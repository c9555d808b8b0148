#pragma once
// The rake's collector, a trigger volume on the rake the player holds. Each
// litter item (tag "Musor") it touches is collected from its spot for 1 score
// and 0.2 fatigue; every fifth item fills a garbage bag, placed at the bag
// spawn point.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class SleepPlayer;

class Grabli : public Component {
 public:
  static constexpr const char* kTypeName = "Grabli";
  static void Register(TypeRegistry& r);
  static constexpr int kItemsPerBag = 5;

  Handle<SleepPlayer> sleepPlayer;
  int count = 0;                     // items raked since the last bag
  Handle<SceneObject> SpawnMeshok;   // where a full bag is placed
  Handle<SceneObject> MeshokPrefab;  // a loose bag template

  void OnTriggerEnter(const TriggerContact& c) override;
};

}  // namespace yw
