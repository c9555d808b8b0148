/*
 * Keeps named parameters in a flat list, searched by name or by hash, and converts single
 * declarations to and from JSON. Declare fills the list; after that the setters and getters reach
 * an entry through Readable, which checks its name and type and leaves the logging of a mismatch
 * to Complain. A refused write changes no value, and a refused read gives zero or false.
 */
#include "platform/anim/AnimationParameters.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace yw {

// Reading the text as unsigned char keeps bytes from 0x80 up from being sign-extended into the
// high bits before the xor. The unsigned multiply wraps at 32 bits, as FNV-1a expects, and the
// cast at the end can give a negative int.
int AnimationHash(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

const char* AnimParamTypeName(AnimParamType t) {
  switch (t) {
    case AnimParamType::Float:
      return "float";
    case AnimParamType::Int:
      return "int";
    case AnimParamType::Bool:
      return "bool";
    case AnimParamType::Trigger:
      return "trigger";
  }
  return "?";
}

Json FieldCodec<AnimParameter>::ToJson(const AnimParameter& p) {
  Json j = {{"name", p.name}, {"type", AnimParamTypeName(p.type)}};
  switch (p.type) {
    case AnimParamType::Float:
      j["default"] = p.defaultFloat;
      j["value"] = p.f;
      break;
    case AnimParamType::Int:
      j["default"] = p.defaultInt;
      j["value"] = p.i;
      break;
    case AnimParamType::Bool:
      j["default"] = p.defaultBool;
      j["value"] = p.b;
      break;
    case AnimParamType::Trigger:
      // No "default" is written for a trigger, because FromJson refuses one.
      j["value"] = p.b;
      break;
  }
  return j;
}

// Returns an empty string on success and the error text otherwise. Everything is read into a local
// first, so a failure leaves p as it was. The key "value" is accepted because ToJson writes it,
// but it is not read: a float saved with default 0.5 and value 0.8 loads at 0.5.
std::string FieldCodec<AnimParameter>::FromJson(AnimParameter& p, const Json& j,
                                                const RefResolver& r) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() ||
      j["name"].get<std::string>().empty())
    return "a parameter is {\"name\", \"type\", \"default\"}";
  AnimParameter out;
  out.name = j["name"].get<std::string>();
  const std::string where = "parameter \"" + out.name + "\": ";
  for (auto& [k, v] : j.items())
    if (k != "name" && k != "type" && k != "default" && k != "value")
      return where + "unknown key \"" + k + "\"";
  // A missing or non-text type becomes an empty string and so ends in the type error below.
  const std::string type =
      j.contains("type") && j["type"].is_string() ? j["type"].get<std::string>() : std::string();
  if (type == "float")
    out.type = AnimParamType::Float;
  else if (type == "int")
    out.type = AnimParamType::Int;
  else if (type == "bool")
    out.type = AnimParamType::Bool;
  else if (type == "trigger")
    out.type = AnimParamType::Trigger;
  else
    return where + "type must be float, int, bool or trigger";
  if (j.contains("default")) {
    std::string e;
    switch (out.type) {
      case AnimParamType::Float:
        e = FieldCodec<float>::FromJson(out.defaultFloat, j["default"], r);
        break;
      case AnimParamType::Int:
        e = FieldCodec<int>::FromJson(out.defaultInt, j["default"], r);
        break;
      case AnimParamType::Bool:
        e = FieldCodec<bool>::FromJson(out.defaultBool, j["default"], r);
        break;
      case AnimParamType::Trigger:
        e = "a trigger has no default";
        break;
    }
    if (!e.empty()) return where + "default: " + e;
  }
  out.f = out.defaultFloat;
  out.i = out.defaultInt;
  out.b = out.defaultBool;
  out.hash = AnimationHash(out.name);
  p = std::move(out);
  return {};
}

// Values set before this call are lost, since Reset runs on the new list. Names already complained
// about stay on record.
void AnimationParameters::Declare(const std::vector<AnimParameter>& params) {
  params_.clear();
  for (const auto& p : params) {
    AnimParameter q = p;
    // The hash is worked out again from the name, so a declaration built in code need not carry
    // one.
    q.hash = AnimationHash(q.name);
    // A repeated name overwrites the entry in its old place: declaring a, b, a leaves the second a
    // at index 0 and b at index 1.
    auto it = std::find_if(params_.begin(), params_.end(),
                           [&](const AnimParameter& x) { return x.name == q.name; });
    if (it != params_.end())
      *it = std::move(q);
    else
      params_.push_back(std::move(q));
  }
  Reset();
}

void AnimationParameters::Reset() {
  for (auto& p : params_) {
    p.f = p.defaultFloat;
    p.i = p.defaultInt;
    // A trigger goes to false even if its defaultBool was set in code.
    p.b = p.type == AnimParamType::Trigger ? false : p.defaultBool;
  }
}

int AnimationParameters::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer leads into params_, so it must not be kept across a call to Declare.
const AnimParameter* AnimationParameters::Find(std::string_view name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : &params_[static_cast<size_t>(i)];
}

const AnimParameter* AnimationParameters::FindHash(int hash) const {
  for (const auto& p : params_)
    if (p.hash == hash) return &p;
  return nullptr;
}

void AnimationParameters::Complain(std::string_view name, const std::string& what,
                                   const SceneObject* owner) const {
  // The name alone is the key: once a missing name was logged, a later wrong type under the same
  // name stays silent.
  if (std::find(complained_.begin(), complained_.end(), name) != complained_.end()) return;
  complained_.emplace_back(name);
  Log::Write("animation \"" + (owner ? owner->Path() : std::string("?")) + "\": parameter \"" +
             std::string(name) + "\" " + what);
}

// Shares the checks of Readable. Casting const away is allowed here because this method is not
// const, so the entry it finds may be changed.
AnimParameter* AnimationParameters::Writable(std::string_view name, AnimParamType want,
                                             const SceneObject* owner) {
  return const_cast<AnimParameter*>(Readable(name, want, owner));
}

// The type rule works in one direction: SetBool and GetBool accept a trigger, but SetTrigger on a
// plain bool is refused, as is GetFloat on an int.
const AnimParameter* AnimationParameters::Readable(std::string_view name, AnimParamType want,
                                                   const SceneObject* owner) const {
  const AnimParameter* p = Find(name);
  if (!p) {
    Complain(name, "does not exist", owner);
    return nullptr;
  }
  // Bool reads and writes also serve triggers.
  const bool fits =
      p->type == want || (want == AnimParamType::Bool && p->type == AnimParamType::Trigger);
  if (!fits) {
    Complain(
        name,
        std::string("is a ") + AnimParamTypeName(p->type) + ", not a " + AnimParamTypeName(want),
        owner);
    return nullptr;
  }
  return p;
}

void AnimationParameters::SetFloat(std::string_view name, float v, const SceneObject* owner) {
  if (auto* p = Writable(name, AnimParamType::Float, owner)) p->f = v;
}

void AnimationParameters::SetInteger(std::string_view name, int v, const SceneObject* owner) {
  if (auto* p = Writable(name, AnimParamType::Int, owner)) p->i = v;
}

void AnimationParameters::SetBool(std::string_view name, bool v, const SceneObject* owner) {
  if (auto* p = Writable(name, AnimParamType::Bool, owner)) p->b = v;
}

void AnimationParameters::SetTrigger(std::string_view name, const SceneObject* owner) {
  if (auto* p = Writable(name, AnimParamType::Trigger, owner)) p->b = true;
}

void AnimationParameters::ResetTrigger(std::string_view name, const SceneObject* owner) {
  if (auto* p = Writable(name, AnimParamType::Trigger, owner)) p->b = false;
}

// A refused read gives 0, the same as a parameter that holds 0; the difference shows in the log.
float AnimationParameters::GetFloat(std::string_view name, const SceneObject* owner) const {
  const auto* p = Readable(name, AnimParamType::Float, owner);
  return p ? p->f : 0.0f;
}

int AnimationParameters::GetInteger(std::string_view name, const SceneObject* owner) const {
  const auto* p = Readable(name, AnimParamType::Int, owner);
  return p ? p->i : 0;
}

bool AnimationParameters::GetBool(std::string_view name, const SceneObject* owner) const {
  const auto* p = Readable(name, AnimParamType::Bool, owner);
  return p ? p->b : false;
}

}  // namespace yw
