/*
 * Joins key texts and passes typed reads and writes on to the settings store. The key's type picks
 * the overload of Get or Set, so a value goes in and out in the type its key was declared with.
 */
#include "game/StoredKeys.h"

#include "platform/store/SettingsStore.h"

namespace yw {

namespace keys {

std::string Numbered(std::string_view prefix, int n) {
  std::string k(prefix);
  k += std::to_string(n);
  return k;
}

// The parts are joined without separators, so kind "SW", field "posX" and index 12 give
// "SWposX12"; an absent value reads 0.
FloatKey Object(std::string_view kind, std::string_view field, int index) {
  std::string k(kind);
  k += field;
  k += std::to_string(index);
  return {std::move(k), 0};
}

}  // namespace keys

namespace stored {

int32_t Get(const SettingsStore* store, const keys::IntKey& key) {
  return store ? store->GetInt(key.name, key.fallback) : key.fallback;
}

// The fallback goes in as 1 or 0 because flags are kept as integers; comparing the result with 0
// makes it a bool again.
bool Get(const SettingsStore* store, const keys::FlagKey& key) {
  return store ? store->GetInt(key.name, key.fallback ? 1 : 0) != 0 : key.fallback;
}

float Get(const SettingsStore* store, const keys::FloatKey& key) {
  return store ? store->GetFloat(key.name, key.fallback) : key.fallback;
}

std::string Get(const SettingsStore* store, const keys::TextKey& key) {
  return store ? store->GetString(key.name, key.fallback) : key.fallback;
}

void Set(SettingsStore* store, const keys::IntKey& key, int32_t value) {
  if (store) store->SetInt(key.name, value);
}

void Set(SettingsStore* store, const keys::FlagKey& key, bool value) {
  if (store) store->SetInt(key.name, value ? 1 : 0);
}

void Set(SettingsStore* store, const keys::FloatKey& key, float value) {
  if (store) store->SetFloat(key.name, value);
}

void Set(SettingsStore* store, const keys::TextKey& key, const std::string& value) {
  if (store) store->SetString(key.name, value);
}

}  // namespace stored

}  // namespace yw
