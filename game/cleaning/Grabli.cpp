/*
 * Turns trigger contacts into collected litter. A contact is traced from the item to the
 * MusorDetach on its parent, which hides the item; then the player's score and fatigue and the bag
 * count go up, and a full count places a bag.
 */
#include "game/cleaning/Grabli.h"

#include "game/cleaning/MusorDetach.h"
#include "game/player/SleepPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace yw {

namespace {
const Tag kLitter("Musor");
}  // namespace

void Grabli::Register(TypeRegistry& r) {
  r.Add<Grabli>()
      .Field("sleepPlayer", &Grabli::sleepPlayer, Required)
      .Field("count", &Grabli::count)
      .Field("SpawnMeshok", &Grabli::SpawnMeshok, Required)
      .Field("MeshokPrefab", &Grabli::MeshokPrefab, Required);
}

void Grabli::OnTriggerEnter(const TriggerContact& c) {
  if (!c.other || !c.other->CompareTag(kLitter)) return;
  SceneObject* spot = c.other->parent();
  MusorDetach* litter = spot ? spot->GetComponent<MusorDetach>() : nullptr;
  if (!litter) {
    // Without its spot the item could never be hidden and would pay forever.
    Log::Write("Grabli: litter \"" + c.other->Path() + "\" has no MusorDetach on its parent");
    return;
  }
  // Hiding the item also switches its collider off, so the same item is not paid for again before
  // it returns.
  litter->OnDisableMusor();
  SleepPlayer* sp = sleepPlayer.get();
  if (sp) sp->Score += 1;
  count += 1;
  if (sp) sp->Sleep += 0.2f;
  if (count >= kItemsPerBag) {
    SceneObject* prefab = MeshokPrefab.get();
    SceneObject* at = SpawnMeshok.get();
    if (prefab && at)
      engine().Instantiate(*prefab, at->position(), at->rotation())->SetShown(true);
    else
      Log::Write("Grabli: a full bag cannot be placed: MeshokPrefab or SpawnMeshok is gone");
    // The count restarts even when the bag could not be placed, so those five items yield no bag
    // later.
    count = 0;
  }
}

}  // namespace yw
