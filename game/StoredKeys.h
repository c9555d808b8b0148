#pragma once
// Every key the game keeps in the stored-settings store, spelled once here
// with the type of its value and what an absent key reads.
//
// Keys are either fixed texts or a prefix followed at once by a non-negative
// decimal number ("bl" + 3 = "bl3"). They are case-sensitive: note the capital
// C of "CountSwing" beside the small c of "countBa1". The texts are the store
// file's format: a changed letter loses the player's progress.
//
//   const int money = stored::Get(engine().store(), keys::Money);
//   stored::Set(engine().store(), keys::Bl(3), true);
//
// The store is taken by pointer because a component's engine().store() may be
// null (small tests, tools): reads then give the key's default and writes are
// dropped. Flags are stored as 1 and 0 and read as set for any value but 0.
#include <cstdint>
#include <string>
#include <string_view>

namespace yw {

class SettingsStore;

// A stored value: its key text, its type and what an absent key reads.
template <class T>
struct StoredKey {
  using Value = T;
  std::string name;
  T fallback{};
};

namespace keys {

using IntKey = StoredKey<int32_t>;
using FlagKey = StoredKey<bool>;
using FloatKey = StoredKey<float>;
using TextKey = StoredKey<std::string>;

// --- Progress, tutorial, settings and purchases ------------------------------
inline const IntKey Money{"Money", 0};
inline const IntKey Level{"Level", 0};          // completed levels
inline const IntKey LastScore{"LastScore", 0};  // last completed threshold
inline const IntKey Score{"Score", 0};
inline const FlagKey Tut{"tut", false};          // the tutorial is over
inline const FlagKey Shad{"Shad", false};        // shadows off
inline const FlagKey Mus{"Mus", false};          // music muted
inline const FlagKey Soun{"Soun", false};        // master volume 0
inline const FlagKey Lop{"Lop", false};          // the shovel is bought
inline const FlagKey Lei{"Lei", false};          // the watering can is bought
inline const FlagKey YesSave{"YesSave", false};  // a saved yard exists

// --- Saved yard ---------------------------------------------------------------
// The player's local position and rotation (Euler degrees).
inline const FloatKey PosX{"posX", 0};
inline const FloatKey PosY{"posY", 0};
inline const FloatKey PosZ{"posZ", 0};
inline const FloatKey RotX{"rotX", 0};
inline const FloatKey RotY{"rotY", 0};
inline const FloatKey RotZ{"rotZ", 0};

// Number of saved objects of each kind.
inline const IntKey CountSwing{"CountSwing", 0};
inline const IntKey CountBa1{"countBa1", 0};
inline const IntKey CountBa2{"countBa2", 0};
inline const IntKey CountEa2{"countEa2", 0};
inline const IntKey CountBoch2{"countBoch2", 0};

// Kind prefixes of saved objects.
inline constexpr const char* KindSwing = "SW";
inline constexpr const char* KindBatut1 = "Ba1";
inline constexpr const char* KindBatut2 = "Ba2";
inline constexpr const char* KindEarth = "Ea2";
inline constexpr const char* KindBochka = "Boch2";

// Per-object fields: position for every kind, rotation for swings, trampolines
// and barrels, the growth time for flowers.
inline constexpr const char* FieldPosX = "posX";
inline constexpr const char* FieldPosY = "posY";
inline constexpr const char* FieldPosZ = "posZ";
inline constexpr const char* FieldRotX = "rotX";
inline constexpr const char* FieldRotY = "rotY";
inline constexpr const char* FieldRotZ = "rotZ";
inline constexpr const char* FieldTm = "Tm";

// --- Advertising and scene loading --------------------------------------------
inline const FlagKey HasBeenShowChestPanel{"HasBeenShowChestPanel", false};
// 1: the garden gnome is unlocked by a rewarded video (its ad button's key)
inline const IntKey AdUnlockGnome{"AdUnlockGnome", 0};
inline const TextKey LevelName{"LevelName", "GameScene"};  // the loading screen's scene

inline constexpr int kTutorPages = 14;  // tutorial pages 0..13
inline constexpr int kFlowerKinds = 5;  // flower kinds 1..5

// Prefix keys: the prefix followed at once by the number in decimal.
std::string Numbered(std::string_view prefix, int n);
inline FlagKey Bl(int page) {
  return {Numbered("bl", page), false};
}  // "bl3": the tutorial page has been shown
inline FlagKey Gird(int plot) {
  return {Numbered("Gird", plot), false};
}  // "Gird12": the bed plot is dug
inline IntKey CountFlo(int kind) {
  return {Numbered("countFlo", kind), 0};
}  // "countFlo4": saved flowers of kind 1..5
inline std::string KindFlower(int kind) {
  return Numbered("Flo", kind);
}  // "Flo4"
// One value of a saved object: kind prefix + field + index ("Ba1rotY0", "Flo4Tm1").
FloatKey Object(std::string_view kind, std::string_view field, int index);

}  // namespace keys

namespace stored {

int32_t Get(const SettingsStore* store, const keys::IntKey& key);
bool Get(const SettingsStore* store, const keys::FlagKey& key);
float Get(const SettingsStore* store, const keys::FloatKey& key);
std::string Get(const SettingsStore* store, const keys::TextKey& key);
void Set(SettingsStore* store, const keys::IntKey& key, int32_t value);
void Set(SettingsStore* store, const keys::FlagKey& key, bool value);  // 1 or 0
void Set(SettingsStore* store, const keys::FloatKey& key, float value);
void Set(SettingsStore* store, const keys::TextKey& key, const std::string& value);

}  // namespace stored

}  // namespace yw
