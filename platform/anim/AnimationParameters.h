#pragma once
// Animation parameters: named float, int, bool and trigger values that game
// code sets on an animation player and its state machine reads (transition
// conditions, speed multipliers). A trigger reads as true from SetTrigger
// until a transition consumes it or ResetTrigger clears it.
//
// Parameters are declared (in the scene file on the player, or by the
// player's controller). Setting or reading a name that is not declared, or
// with the wrong type, logs one line per name and changes nothing; a
// component that sets its parameter every frame does not flood the log.
//
// In a scene file:  "parameters": [ { "name": "walk", "type": "bool" },
//                                   { "name": "bloom", "type": "float", "default": 0.5 } ]
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scenefile/FieldCodec.h"

namespace yw {

// The 32-bit hash that names states, layers and transitions (FNV-1a).
int AnimationHash(std::string_view text);

enum class AnimParamType { Float, Int, Bool, Trigger };
const char* AnimParamTypeName(AnimParamType t);

struct AnimParameter {
  std::string name;
  AnimParamType type = AnimParamType::Float;
  // The default as declared, and the current value (bool and trigger in b).
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
  float f = 0;
  int i = 0;
  bool b = false;
  int hash = 0;
  bool operator==(const AnimParameter& o) const {
    return name == o.name && type == o.type && defaultFloat == o.defaultFloat &&
           defaultInt == o.defaultInt && defaultBool == o.defaultBool;
  }
};

template <>
struct FieldCodec<AnimParameter> {
  static std::string kind() { return "animparameter"; }
  static Json ToJson(const AnimParameter& p);
  static std::string FromJson(AnimParameter& p, const Json& j, const RefResolver& r);
  static void Copy(const AnimParameter& s, AnimParameter& d, const CloneMap&) { d = s; }
};

class AnimationParameters {
 public:
  // Replaces the whole set with these declarations, values at their defaults.
  // A later declaration of the same name replaces an earlier one.
  void Declare(const std::vector<AnimParameter>& params);
  // Puts every value back to its default and clears every trigger.
  void Reset();
  const std::vector<AnimParameter>& list() const { return params_; }
  bool empty() const { return params_.empty(); }

  // Null when no parameter has that name (or hash).
  const AnimParameter* Find(std::string_view name) const;
  const AnimParameter* FindHash(int hash) const;

  // `owner` (may be null) names the object in the log line of a bad call.
  void SetFloat(std::string_view name, float v, const SceneObject* owner);
  void SetInteger(std::string_view name, int v, const SceneObject* owner);
  void SetBool(std::string_view name, bool v, const SceneObject* owner);
  void SetTrigger(std::string_view name, const SceneObject* owner);
  void ResetTrigger(std::string_view name, const SceneObject* owner);
  float GetFloat(std::string_view name, const SceneObject* owner) const;
  int GetInteger(std::string_view name, const SceneObject* owner) const;
  // Bools and triggers.
  bool GetBool(std::string_view name, const SceneObject* owner) const;

  // For the state machine: direct access by index into list().
  AnimParameter& at(size_t i) { return params_[i]; }
  int IndexOf(std::string_view name) const;

 private:
  AnimParameter* Writable(std::string_view name, AnimParamType want, const SceneObject* owner);
  const AnimParameter* Readable(std::string_view name, AnimParamType want,
                                const SceneObject* owner) const;
  void Complain(std::string_view name, const std::string& what, const SceneObject* owner) const;
  std::vector<AnimParameter> params_;
  mutable std::vector<std::string> complained_;  // names already logged
};

}  // namespace yw
