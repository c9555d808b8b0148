/*
 * Joins key parts into store keys and forwards reads and writes to the settings store, testing the
 * pointer each time.
 */
#include "game/shop/StoredKeys.h"

#include "platform/store/SettingsStore.h"

namespace yw {

namespace keys {

std::string Numbered(std::string_view prefix, int n) {
  std::string k(prefix);
  k += std::to_string(n);
  return k;
}

// No separator is added: "Flo4", "Tm" and 1 give "Flo4Tm1". Changing the order or spelling would
// leave values already saved unread.
std::string Object(std::string_view kind, std::string_view field, int index) {
  std::string k(kind);
  k += field;
  k += std::to_string(index);
  return k;
}

}  // namespace keys

namespace stored {

int32_t Int(const SettingsStore* store, std::string_view key) {
  return store ? store->GetInt(key, 0) : 0;
}

float Float(const SettingsStore* store, std::string_view key) {
  return store ? store->GetFloat(key, 0.0f) : 0.0f;
}

std::string String(const SettingsStore* store, std::string_view key, const std::string& def) {
  return store ? store->GetString(key, def) : def;
}

void SetInt(SettingsStore* store, std::string_view key, int32_t value) {
  if (store) store->SetInt(key, value);
}

void SetFloat(SettingsStore* store, std::string_view key, float value) {
  if (store) store->SetFloat(key, value);
}

}  // namespace stored

}  // namespace yw
