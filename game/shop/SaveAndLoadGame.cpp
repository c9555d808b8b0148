/*
 * Writes the yard to the settings store and rebuilds it when the scene starts. Both directions
 * share the table in Kinds(): saving finds objects by tag and writes a count and numbered entries,
 * and loading reads the count and makes one copy of the kind's template per usable entry. Load()
 * first hides plots and shows unlocked items, then places the player and removes StartSwings if a
 * record exists, then makes the copies and finally matches beds with flowers. Keys and numbering
 * must stay the same on both sides.
 */
#include "game/shop/SaveAndLoadGame.h"

#include <cmath>

#include "game/StoredKeys.h"
#include "game/garden/Flower1.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/store/SettingsStore.h"

namespace yw {

namespace {

// One kind of placed object in the record.
struct Kind {
  // Saving finds objects by this tag alone, so a placed object without it is left out of the next
  // record.
  const char* tag;
  keys::IntKey countKey;
  std::string prefix;
  bool rotation;  // angles saved (else the template's rotation on loading)
  int flower;     // 1..5 for flowers (growth time saved), else 0
  // A pointer to member, because the table is static and shared while the templates belong to one
  // component; Load() resolves it through this.
  Handle<SceneObject> SaveAndLoadGame::*prefab;
  const char* what;
};

const std::vector<Kind>& Kinds() {
  using S = SaveAndLoadGame;
  static const std::vector<Kind> kinds = {
      {"Swing", keys::CountSwing, keys::KindSwing, true, 0, &S::PrefabKachel, "swings"},
      {"Ba1", keys::CountBa1, keys::KindBatut1, true, 0, &S::PrefabBat1, "small trampolines"},
      {"Bat2", keys::CountBa2, keys::KindBatut2, true, 0, &S::PrefabBat2, "big trampolines"},
      {"Earth", keys::CountEa2, keys::KindEarth, false, 0, &S::PrefabEarth, "dug beds"},
      {"WaterBochka", keys::CountBoch2, keys::KindBochka, true, 0, &S::PrefabBoch, "barrels"},
      {"Flower1", keys::CountFlo(1), keys::KindFlower(1), false, 1, &S::PrefabFlower1, "flowers 1"},
      {"Flower2", keys::CountFlo(2), keys::KindFlower(2), false, 2, &S::PrefabFlower2, "flowers 2"},
      {"Flower3", keys::CountFlo(3), keys::KindFlower(3), false, 3, &S::PrefabFlower3, "flowers 3"},
      {"Flower4", keys::CountFlo(4), keys::KindFlower(4), false, 4, &S::PrefabFlower4, "flowers 4"},
      {"Flower5", keys::CountFlo(5), keys::KindFlower(5), false, 5, &S::PrefabFlower5, "flowers 5"},
  };
  return kinds;
}

// One NaN or infinite component rejects the whole vector, so a bad value from the store never
// reaches a transform.
bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void SaveAndLoadGame::Register(TypeRegistry& r) {
  r.Add<SaveAndLoadGame>()
      .Field("PrefabKachel", &SaveAndLoadGame::PrefabKachel)
      .Field("PrefabBat1", &SaveAndLoadGame::PrefabBat1)
      .Field("PrefabBat2", &SaveAndLoadGame::PrefabBat2)
      .Field("PrefabEarth", &SaveAndLoadGame::PrefabEarth)
      .Field("PrefabBoch", &SaveAndLoadGame::PrefabBoch)
      .Field("PrefabFlower1", &SaveAndLoadGame::PrefabFlower1)
      .Field("PrefabFlower2", &SaveAndLoadGame::PrefabFlower2)
      .Field("PrefabFlower3", &SaveAndLoadGame::PrefabFlower3)
      .Field("PrefabFlower4", &SaveAndLoadGame::PrefabFlower4)
      .Field("PrefabFlower5", &SaveAndLoadGame::PrefabFlower5)
      .Field("Player", &SaveAndLoadGame::Player, Required)
      .Field("Girds", &SaveAndLoadGame::Girds)
      .Field("LopataBox", &SaveAndLoadGame::LopataBox)
      .Field("LeikaBox", &SaveAndLoadGame::LeikaBox)
      .Field("LopataTable", &SaveAndLoadGame::LopataTable)
      .Field("LeikaTable", &SaveAndLoadGame::LeikaTable)
      .Field("StartSwings", &SaveAndLoadGame::StartSwings)
      .Op("OnSaveGame", &SaveAndLoadGame::OnSaveGame)
      .Op("SaveGame", &SaveAndLoadGame::SaveGame)
      .Op("OnSaveGame2", &SaveAndLoadGame::OnSaveGame2)
      .Op("SaveGirds", &SaveAndLoadGame::SaveGirds)
      .Op("LoadGirds", &SaveAndLoadGame::LoadGirds);
}

void SaveAndLoadGame::OnSaveGame() {
  SaveGame();
}

// OnSaveGame, SaveGame and OnSaveGame2 are three operation names for the same full save.
void SaveAndLoadGame::SaveGame() {
  OnSaveGame2();
}

void SaveAndLoadGame::SaveGirds() {
  SettingsStore* store = engine().store();
  for (size_t i = 0; i < Girds.size(); ++i) {
    SceneObject* plot = Girds[i].get();
    // The plot's index in Girds is its key, so reordering that list would apply stored flags to
    // other plots. Only true is written here; a plot that is shown leaves its stored flag as it
    // was.
    if (plot && !plot->shownSelf()) stored::Set(store, keys::Gird(static_cast<int>(i)), true);
  }
}

void SaveAndLoadGame::OnSaveGame2() {
  SettingsStore* store = engine().store();
  SaveGirds();
  for (const Kind& k : Kinds()) {
    const std::vector<SceneObject*> found = engine().FindAllWithTag(k.tag);
    // The count bounds what loading reads. If five barrels were saved before and three now,
    // entries 0 to 2 are overwritten and 3 and 4 stay in the store, unread.
    stored::Set(store, k.countKey, static_cast<int32_t>(found.size()));
    for (size_t n = 0; n < found.size(); ++n) {
      const int i = static_cast<int>(n);
      const Vec3 p = found[n]->position();
      stored::Set(store, keys::Object(k.prefix, keys::FieldPosX, i), p.x);
      stored::Set(store, keys::Object(k.prefix, keys::FieldPosY, i), p.y);
      stored::Set(store, keys::Object(k.prefix, keys::FieldPosZ, i), p.z);
      if (k.rotation) {
        const Vec3 e = found[n]->eulerAngles();
        stored::Set(store, keys::Object(k.prefix, keys::FieldRotX, i), e.x);
        stored::Set(store, keys::Object(k.prefix, keys::FieldRotY, i), e.y);
        stored::Set(store, keys::Object(k.prefix, keys::FieldRotZ, i), e.z);
      }
      if (k.flower) {
        const Flower1* f = found[n]->GetComponent<Flower1>();
        // A tagged flower without a Flower1 still gets an entry, with time 0, so that no older
        // value under the same number is picked up on loading.
        stored::Set(store, keys::Object(k.prefix, keys::FieldTm, i), f ? f->tm : 0.0f);
      }
    }
  }
  if (SceneObject* player = Player.get()) {
    // The player's pose is saved relative to its parent, unlike the placed objects above, which
    // use world positions and angles.
    const Vec3 p = player->localPosition();
    const Vec3 e = player->localEulerAngles();
    stored::Set(store, keys::PosX, p.x);
    stored::Set(store, keys::PosY, p.y);
    stored::Set(store, keys::PosZ, p.z);
    stored::Set(store, keys::RotX, e.x);
    stored::Set(store, keys::RotY, e.y);
    stored::Set(store, keys::RotZ, e.z);
  } else {
    Log::Write("saved yard: the player is gone; its pose is not saved");
  }
  // Load() checks this flag before it moves the player or removes StartSwings.
  stored::Set(store, keys::YesSave, true);
  // A save point: the record goes to the store's writer now, without
  // waiting for the frame's end (nor making the frame wait for the disk).
  if (store) store->CommitInBackground();
}

void SaveAndLoadGame::LoadGirds() {
  const SettingsStore* store = engine().store();
  for (size_t i = 0; i < Girds.size(); ++i)
    if (stored::Get(store, keys::Gird(static_cast<int>(i)))) SetShown(Girds[i], false);
}

// A count as the record holds it, bounded: a garbled store must neither hang
// the start nor fill memory with copies.
int SaveAndLoadGame::ReadCount(const keys::IntKey& countKey, const char* what) const {
  const SettingsStore* store = engine().store();
  const int32_t n = stored::Get(store, countKey);
  const std::string& key = countKey.name;
  // A count that reads 0 may also come from a key holding a float; a nonzero float read tells the
  // two apart. A real count of 0 passes through without a log line.
  if (n == 0 && store && store->HasKey(key) && store->GetFloat(key) != 0.0f) {
    Log::Write("saved yard: \"" + key + "\" holds a float, not a count; no " + what + " restored");
    return 0;
  }
  if (n < 0) {
    Log::Write("saved yard: \"" + key + "\" reads " + std::to_string(n) + "; no " + what +
               " restored");
    return 0;
  }
  if (n > kMaxPerKind) {
    Log::Write("saved yard: \"" + key + "\" reads " + std::to_string(n) + "; restoring the first " +
               std::to_string(kMaxPerKind) + " " + what + ", " + std::to_string(n - kMaxPerKind) +
               " skipped");
    return kMaxPerKind;
  }
  return n;
}

void SaveAndLoadGame::Start() {
  Load();
}

void SaveAndLoadGame::Load() {
  const SettingsStore* store = engine().store();
  // Plots and the unlocked items below have flags of their own and are restored even when no full
  // record exists.
  LoadGirds();
  if (stored::Get(store, keys::Lop)) {
    SetShown(LopataBox, true);
    SetShown(LopataTable, true);
  }
  if (stored::Get(store, keys::Lei)) {
    SetShown(LeikaBox, true);
    SetShown(LeikaTable, true);
  }
  const bool record = stored::Get(store, keys::YesSave);
  if (record) {
    if (SceneObject* player = Player.get()) {
      const Vec3 p(stored::Get(store, keys::PosX), stored::Get(store, keys::PosY),
                   stored::Get(store, keys::PosZ));
      const Vec3 e(stored::Get(store, keys::RotX), stored::Get(store, keys::RotY),
                   stored::Get(store, keys::RotZ));
      if (Finite(p) && Finite(e)) {
        // Without a parent, the saved local position is also the world position, so the controller
        // can be teleported there. A player with a parent gets the pose through its local
        // transform instead.
        if (auto* fpc = player->GetComponent<FirstPersonController>(); fpc && !player->parent()) {
          player->SetLocalEulerAngles(e);
          fpc->Teleport(p);
        } else {
          player->SetLocalPosition(p);
          player->SetLocalEulerAngles(e);
        }
      } else {
        Log::Write(
            "saved yard: the player's saved pose is not a number; the player starts "
            "where the scene puts it");
      }
    }
    // The record holds the yard's own swings too.
    for (auto& s : StartSwings)
      if (SceneObject* swing = s.get()) engine().Destroy(swing);
  }
  restored_ = 0;
  std::vector<SceneObject*> beds, flowers;
  for (const Kind& k : Kinds()) {
    const int count = ReadCount(k.countKey, k.what);
    // Tested before the template, so a missing template is logged only when there was something to
    // restore.
    if (count == 0) continue;
    const SceneObject* prefab = (this->*k.prefab).get();
    if (!prefab) {
      Log::Write(std::string("saved yard: no template for ") + k.what + "; " +
                 std::to_string(count) + " not restored");
      continue;
    }
    int broken = 0;
    for (int i = 0; i < count; ++i) {
      const Vec3 p(stored::Get(store, keys::Object(k.prefix, keys::FieldPosX, i)),
                   stored::Get(store, keys::Object(k.prefix, keys::FieldPosY, i)),
                   stored::Get(store, keys::Object(k.prefix, keys::FieldPosZ, i)));
      Quat rot = prefab->rotation();
      // Stays zero for kinds saved without angles, so the finite check below passes and the copy
      // keeps the template's rotation.
      Vec3 e(0);
      if (k.rotation) {
        e = Vec3(stored::Get(store, keys::Object(k.prefix, keys::FieldRotX, i)),
                 stored::Get(store, keys::Object(k.prefix, keys::FieldRotY, i)),
                 stored::Get(store, keys::Object(k.prefix, keys::FieldRotZ, i)));
        rot = QuatFromEuler(e);
      }
      const float tm =
          k.flower ? stored::Get(store, keys::Object(k.prefix, keys::FieldTm, i)) : 0.0f;
      // Checked before the copy is made: a bad entry costs only itself, and the entries after it
      // are still restored.
      if (!Finite(p) || !Finite(e) || !std::isfinite(tm)) {
        ++broken;
        continue;
      }
      SceneObject* copy = engine().Instantiate(*prefab, p, rot);
      copy->SetShown(true);  // templates are kept hidden
      if (k.flower) {
        if (auto* f = copy->GetComponent<Flower1>()) f->tm = tm;
        // Beds and flowers are only collected here and matched after all kinds are restored, so
        // the result does not depend on the order of the table.
        flowers.push_back(copy);
      } else if (k.prefab == &SaveAndLoadGame::PrefabEarth) {
        beds.push_back(copy);
      }
      ++restored_;
    }
    if (broken)
      Log::Write("saved yard: " + std::to_string(broken) + " " + k.what +
                 " skipped: their saved values are not numbers");
  }
  // A bed that carries a flower takes no second one, as when it was planted:
  // the record keeps no such flag, so the flower standing on it says so.
  for (SceneObject* bed : beds) {
    const Vec3 b = bed->position();
    for (SceneObject* flower : flowers) {
      const Vec3 f = flower->position();
      // Height is ignored, since only the place on the ground matters. A bed at x 2.00 and a
      // flower at x 2.03 with equal z differ by 0.03 and match; a flower at x 2.06 does not.
      if (std::fabs(f.x - b.x) < 0.05f && std::fabs(f.z - b.z) < 0.05f) {
        // Turning the collider off marks the bed as taken; one flower is enough, so the search
        // stops there.
        if (auto* box = bed->GetComponent<BoxCollider>()) box->SetEnabled(false);
        break;
      }
    }
  }
}

void DeleteSaveAll::Register(TypeRegistry& r) {
  r.Add<DeleteSaveAll>();
}

// Only logs a line and leaves the store untouched, so this component does not remove a saved yard.
void DeleteSaveAll::Start() {
  Log::Write("删除存档代码被注释");
}

}  // namespace yw
