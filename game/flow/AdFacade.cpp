/*
 * Looks the facade component up by type name on every call and reads its fields as Json through
 * the registry, so nothing here depends on the facade's class.
 */
#include "game/flow/AdFacade.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw::ad {

namespace {
constexpr const char* kType = "AdEmpty";

Json FieldOf(const Engine& engine, const Component& facade, const char* name) {
  const TypeInfo* t = engine.registry().Find(kType);
  const FieldInfo* f = t ? t->field(name) : nullptr;
  // An unregistered type or field gives a null Json, which the callers' type checks turn into
  // "nothing".
  return f ? f->get(facade) : Json();
}
}  // namespace

Component* Facade(const Engine& engine) {
  return engine.FindComponentByType(kType);
}

std::optional<int> CurrentPlatform(const Engine& engine) {
  const Component* f = Facade(engine);
  if (!f) return std::nullopt;
  const Json v = FieldOf(engine, *f, "CurrentPlatform");
  if (!v.is_number_integer()) return std::nullopt;
  return v.get<int>();
}

SceneObject* LoadingPanel(const Engine& engine, const char* field) {
  const Component* f = Facade(engine);
  if (!f) return nullptr;
  const Json path = FieldOf(engine, *f, field);
  return path.is_string() ? engine.FindByPath(path.get<std::string>()) : nullptr;
}

bool ShowInterstitial(Engine& engine) {
  Component* f = Facade(engine);
  if (!f) return false;
  // Call reports trouble as text. It is only logged: the result still says true, because a facade
  // was there to ask.
  const std::string e = engine.registry().Call(*f, "ADShowChaPing");
  if (!e.empty()) Log::Write("ad facade: " + e);
  return true;
}

}  // namespace yw::ad
