/*
 * Looks up and applies what component types registered about themselves: factories, fields,
 * operations and frame places, kept in one map keyed by type name. Find is the common entry for
 * creating, copying, ordering and calling, so a type must be registered before any of these can
 * reach it. Value readers and Call report failure by returning a message, with an empty string
 * meaning success, while registration mistakes collect in errors_. The engine makes its registry
 * on first request and keeps it.
 */
#include "platform/scenefile/TypeRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/core/Log.h"

namespace yw {

Json ObjectRefJson(const SceneObject* o) {
  return o ? Json(o->Path()) : Json(nullptr);
}

// Writes only as many floats as the array holds, so the caller presets the rest: with n 4 and minN
// 3, [1,0,0] leaves out[3] as it was. A bad element stops the loop after earlier ones were
// written.
std::string ReadFloats(const Json& j, float* out, size_t n, size_t minN) {
  if (!j.is_array() || j.size() < minN || j.size() > n)
    return "expected an array of " + std::to_string(n) + " numbers, got " + j.dump().substr(0, 60);
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return "expected numbers, got " + j[i].dump();
    const double d = j[i].get<double>();
    // Checked while still a double, because converting a value beyond float's range, such as 1e39,
    // is undefined.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return "number out of range";
    out[i] = static_cast<float>(d);
  }
  return {};
}

std::string FieldCodec<Color>::FromJson(Color& c, const Json& j, const RefResolver&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    unsigned r, g, b, a = 255;
    // Hex digits only: sscanf alone would take signs and spaces ("#-10000").
    const bool digits =
        s.size() > 1 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char ch) {
          return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
        });
    // The length picks the form, and alpha stays 255 without its own digits: "#ff0000" gives 1, 0,
    // 0, 1, and "#ff000000" gives alpha 0.
    const bool ok = !digits         ? false
                    : s.size() == 7 ? std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3
                    : s.size() == 9 ? std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4
                                    : false;
    if (!ok) return "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + j.dump();
    c = Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return {};
  }
  float f[4] = {1, 1, 1, 1};
  auto e = ReadFloats(j, f, 4, 3);
  if (!e.empty()) return e;
  c = Color{f[0], f[1], f[2], f[3]};
  return {};
}

const FieldInfo* TypeInfo::field(const std::string& n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::operation(const std::string& n) const {
  for (const auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

// The pointer survives later registrations, since unordered_map does not move its elements when it
// rehashes.
const TypeInfo* TypeRegistry::Find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

std::unordered_map<std::string, std::vector<std::string>> TypeRegistry::SoundFields() const {
  std::unordered_map<std::string, std::vector<std::string>> out;
  for (const auto& [name, type] : types_)
    for (const FieldInfo& f : type.fields)
      if (f.sound) out[name].push_back(f.name);
  return out;
}

std::vector<std::string> TypeRegistry::TypeNames() const {
  std::vector<std::string> v;
  for (const auto& [k, _] : types_) v.push_back(k);
  // The map's iteration order is unspecified; sorting makes the list repeatable.
  std::sort(v.begin(), v.end());
  return v;
}

std::unique_ptr<Component> TypeRegistry::Create(const std::string& typeName) const {
  const TypeInfo* t = Find(typeName);
  return t ? t->create() : nullptr;
}

// Both components must be of from's registered type, because the copy functions cast them without
// a check.
void TypeRegistry::CopyFields(const Component& from, Component& to, const CloneMap& map) const {
  const TypeInfo* t = Find(from.typeName());
  if (!t) return;
  for (const auto& f : t->fields) f.copy(from, to, map);
}

void TypeRegistry::DeclareFrameOrder(const std::vector<std::string>& typeNames) {
  for (size_t i = 0; i < typeNames.size(); ++i) {
    auto it = types_.find(typeNames[i]);
    if (it == types_.end()) {
      Fail("frame order: \"" + typeNames[i] + "\" is not a registered component type");
      continue;
    }
    // The place is the list index, so an unregistered name leaves a gap: A, unknown, B gives A 0
    // and B 2. A name listed twice keeps its later place.
    it->second.framePlace = static_cast<int>(i);
  }
}

int TypeRegistry::FramePlace(const std::string& typeName) const {
  const TypeInfo* t = Find(typeName);
  return t ? t->framePlace : kNoFramePlace;
}

void TypeRegistry::Fail(std::string error) {
  Log::Error("registration: " + error);
  errors_.push_back(std::move(error));
}

std::string TypeRegistry::Call(Component& target, const std::string& op, const Json& arg) const {
  const std::string& type = target.typeName();
  const TypeInfo* info = Find(type);
  const OperationInfo* call = info ? info->operation(op) : nullptr;
  if (!call) return type + " has no operation " + op;
  // Only operations that take arguments refuse null; with none, arg is ignored.
  if (call->argCount > 0 && arg.is_null()) return type + "." + op + " needs an argument";
  return call->call(target, arg);
}

std::string TypeRegistry::Call(SceneObject* object, const std::string& type, const std::string& op,
                               const Json& arg) const {
  if (!object) return "no object to call " + type + "." + op + " on";
  Component* target = object->GetComponentByType(type);
  if (!target) return "\"" + object->Path() + "\" has no " + type;
  return Call(*target, op, arg);
}

// The engine's registry lives here rather than in the engine's own layer,
// which only knows it as the ComponentTypes that creates and copies
// components: whoever asks for the registry uses this layer anyway.
const TypeRegistry& Engine::registry() const {
  // The downcast below relies on types_ holding a TypeRegistry.
  if (!types_) types_ = std::make_unique<TypeRegistry>();
  return static_cast<const TypeRegistry&>(*types_);
}

TypeRegistry& Engine::registry() {
  if (!types_) types_ = std::make_unique<TypeRegistry>();
  return static_cast<TypeRegistry&>(*types_);
}

}  // namespace yw
