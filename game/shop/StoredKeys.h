#pragma once
// Every key the game keeps in the stored-settings store, spelled once here,
// with typed readers that give the value an absent key reads.
//
// Keys are either fixed texts or a prefix followed at once by a non-negative
// decimal number ("bl" + 3 = "bl3"). They are case-sensitive: note the capital
// C of "CountSwing" beside the small c of "countBa1".
//
// The readers and writers take the store by pointer because a component's
// engine().store() may be null (small tests, tools): reads then give the
// default and writes are dropped.
#include <cstdint>
#include <string>
#include <string_view>

namespace yw {

class SettingsStore;

namespace keys {

// --- Progress, tutorial, settings and purchases ------------------------------
inline constexpr const char* Money = "Money";          // int, 0
inline constexpr const char* Level = "Level";          // int, completed levels, 0
inline constexpr const char* LastScore = "LastScore";  // int, last completed threshold, 0
inline constexpr const char* Score = "Score";          // int, 0
inline constexpr const char* Tut = "tut";              // flag: the tutorial is over
inline constexpr const char* BlPrefix = "bl";          // flag per tutorial page
inline constexpr const char* Shad = "Shad";            // 1 = shadows off
inline constexpr const char* Mus = "Mus";              // 1 = music muted
inline constexpr const char* Soun = "Soun";            // 1 = master volume 0
inline constexpr const char* Lop = "Lop";              // flag: the shovel is bought
inline constexpr const char* Lei = "Lei";              // flag: the watering can is bought
inline constexpr const char* YesSave = "YesSave";      // flag: a saved yard exists

// --- Saved yard ---------------------------------------------------------------
// The player's local position and rotation (Euler degrees), floats.
inline constexpr const char* PosX = "posX";
inline constexpr const char* PosY = "posY";
inline constexpr const char* PosZ = "posZ";
inline constexpr const char* RotX = "rotX";
inline constexpr const char* RotY = "rotY";
inline constexpr const char* RotZ = "rotZ";
inline constexpr const char* GirdPrefix = "Gird";  // flag per dug bed plot

// Number of saved objects of each kind, ints.
inline constexpr const char* CountSwing = "CountSwing";
inline constexpr const char* CountBa1 = "countBa1";
inline constexpr const char* CountBa2 = "countBa2";
inline constexpr const char* CountEa2 = "countEa2";
inline constexpr const char* CountBoch2 = "countBoch2";
inline constexpr const char* CountFloPrefix = "countFlo";  // + flower kind 1..5

// Kind prefixes of saved objects.
inline constexpr const char* KindSwing = "SW";
inline constexpr const char* KindBatut1 = "Ba1";
inline constexpr const char* KindBatut2 = "Ba2";
inline constexpr const char* KindEarth = "Ea2";
inline constexpr const char* KindBochka = "Boch2";
inline constexpr const char* KindFlowerPrefix = "Flo";  // + flower kind 1..5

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
inline constexpr const char* HasBeenShowChestPanel = "HasBeenShowChestPanel";  // flag
inline constexpr const char* LevelName = "LevelName";  // string, the loading screen's scene
inline constexpr const char* LevelNameDefault = "GameScene";

inline constexpr int kTutorPages = 14;  // tutorial pages 0..13
inline constexpr int kFlowerKinds = 5;  // flower kinds 1..5

// Prefix keys: the prefix followed at once by the number in decimal.
std::string Numbered(std::string_view prefix, int n);
inline std::string Bl(int page) {
  return Numbered(BlPrefix, page);
}  // "bl3"
inline std::string Gird(int plot) {
  return Numbered(GirdPrefix, plot);
}  // "Gird12"
inline std::string CountFlo(int kind) {
  return Numbered(CountFloPrefix, kind);
}  // "countFlo4"
inline std::string KindFlower(int kind) {
  return Numbered(KindFlowerPrefix, kind);
}  // "Flo4"
// One value of a saved object: kind prefix + field + index ("Ba1rotY0", "Flo4Tm1").
std::string Object(std::string_view kind, std::string_view field, int index);

}  // namespace keys

namespace stored {

// Absent keys (or no store) read 0, 0.0 or the given default.
int32_t Int(const SettingsStore* store, std::string_view key);
float Float(const SettingsStore* store, std::string_view key);
std::string String(const SettingsStore* store, std::string_view key, const std::string& def);
// A flag is set when it holds 1.
inline bool Flag(const SettingsStore* store, std::string_view key) {
  return Int(store, key) == 1;
}
void SetInt(SettingsStore* store, std::string_view key, int32_t value);
void SetFloat(SettingsStore* store, std::string_view key, float value);

// Typed readers of the keys with a default of their own.
inline std::string LevelName(const SettingsStore* store) {
  return String(store, keys::LevelName, keys::LevelNameDefault);
}
inline bool TutorialOver(const SettingsStore* store) {
  return Int(store, keys::Tut) != 0;
}

}  // namespace stored

}  // namespace yw
