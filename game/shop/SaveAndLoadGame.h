#pragma once
// The saved yard, on the scene object "SAVE_LOAD_GAME": everything the player
// changed in the yard, written to the stored-settings store in one step when
// the player goes to sleep and rebuilt when the game scene starts.
//
// The record: "Gird" + i for each dug plot of the Girds list; the player's
// local pose ("posX".."rotZ"); per kind of placed object a count and, for
// object i, kind prefix + field + i: swings ("CountSwing", "SW"), the two
// trampolines ("countBa1", "Ba1"; "countBa2", "Ba2"), dug beds ("countEa2",
// "Ea2", position only), barrels ("countBoch2", "Boch2") and flowers of kind
// k ("countFlo" + k, "Flo" + k, position and growth time "Tm"). Positions and
// angles are world values (Euler degrees); "YesSave" = 1 is written last.
// Objects are found by tag for saving and copied from the templates here on
// loading. Keys of objects past a smaller later count stay and are not read.
//
// A store whose counts are garbled (negative, huge, not integers) restores at
// most kMaxPerKind objects of a kind and logs what it skipped; an object whose
// saved values are not finite numbers is skipped with a log line.
//
// The swings that come with the yard (StartSwings) are the saved yard's once
// a record exists: they are saved like placed ones, and a start that restores
// a record removes them first, so they are never there twice.
#include <vector>

#include "game/StoredKeys.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class SaveAndLoadGame : public Component {
 public:
  static constexpr const char* kTypeName = "SaveAndLoadGame";
  static void Register(TypeRegistry& r);

  static constexpr int kMaxPerKind = 2048;

  Handle<SceneObject> PrefabKachel, PrefabBat1, PrefabBat2, PrefabEarth, PrefabBoch;
  Handle<SceneObject> PrefabFlower1, PrefabFlower2, PrefabFlower3, PrefabFlower4, PrefabFlower5;
  Handle<SceneObject> Player;              // its local pose is saved
  std::vector<Handle<SceneObject>> Girds;  // plots whose dug state is saved, by index
  Handle<SceneObject> LopataBox, LeikaBox, LopataTable, LeikaTable;
  std::vector<Handle<SceneObject>> StartSwings;  // the yard's own swings

  // Going to sleep: runs SaveGame at once.
  void OnSaveGame();
  void SaveGame();
  // Writes the whole record.
  void OnSaveGame2();
  void SaveGirds();
  void LoadGirds();

  // Objects created by the last load, for tests and the log.
  int restoredCount() const { return restored_; }

  void Start() override;

 private:
  void Load();
  int ReadCount(const keys::IntKey& countKey, const char* what) const;
  int restored_ = 0;
};

// Logs once, when its scene starts, that deleting the save is switched off.
class DeleteSaveAll : public Component {
 public:
  static constexpr const char* kTypeName = "DeleteSaveAll";
  static void Register(TypeRegistry& r);
  void Start() override;
};

}  // namespace yw
