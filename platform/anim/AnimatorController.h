#pragma once
// An animation controller: the layers, states, transitions and parameters
// an animation player's state machine runs. A controller is a file,
// assets/controllers/NAME.json, named by the player's "controller" field;
// every player naming the same file shares one controller (it is never
// changed once read). States name clips of the player they run on, so two
// models with their own clips of the same names can share a controller.
//
//   { "parameters": [ { "name": "walk", "type": "bool" }, { "name": "attack", "type": "trigger" }
//   ],
//     "layers": [ { "name": "Base", "weight": 1, "defaultState": "Idle",
//       "states": [ { "name": "Idle", "clip": "Idle" },
//                   { "name": "Walk", "clip": "Walk", "speed": 1.2, "speedParameter": "pace" } ],
//       "transitions": [
//         { "from": "Idle", "to": "Walk", "duration": 0.2,
//           "conditions": [ { "parameter": "walk", "mode": "if" } ] },
//         { "from": "Any", "to": "Attack", "duration": 0.1,
//           "conditions": [ { "parameter": "attack", "mode": "if" } ] },
//         { "from": "Attack", "to": "Idle", "duration": 0.25, "exitTime": 0.9 } ] } ] }
//
// A transition fires when all its conditions hold and, with an "exitTime",
// once the current state's normalized time reaches it (in every loop of a
// looping state when below 1). "duration" is in seconds, "offset" the
// normalized time the destination starts at. Condition modes: "if" and
// "ifNot" (bools, and "if" for triggers), "greater" and "less" (floats and
// ints, against "threshold"), "equals" and "notEqual" (ints). Triggers a
// transition uses are consumed when it starts. "from": "Any" transitions are
// tested first and never into the state already playing unless
// "canTransitionToSelf" is true. A transition in progress is never
// interrupted. A transition's name hash is the hash of its "name", by default
// "From -> To" ("Any -> To").
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationParameters.h"

namespace yw {

struct AnimCondition {
  enum Mode { If, IfNot, Greater, Less, Equals, NotEqual };
  Mode mode = If;
  int parameter = 0;  // index into the controller's parameters
  float threshold = 0;
};

struct AnimTransition {
  std::string name;
  int nameHash = 0;
  int from = -1;  // state index; -1 = any state
  int to = 0;
  float duration = 0.25f;  // seconds
  float offset = 0;        // normalized start time of the destination
  bool hasExitTime = false;
  float exitTime = 1;
  bool canTransitionToSelf = false;
  std::vector<AnimCondition> conditions;
};

struct AnimState {
  std::string name;
  std::string clip;
  float speed = 1;
  int speedParameter = -1;  // a float parameter multiplying the speed, or -1
  int fullPathHash = 0;     // hash of "Layer.State"
  int shortNameHash = 0;    // hash of "State"
};

struct AnimLayer {
  std::string name;
  float weight = 1;
  int defaultState = 0;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  int FindState(const std::string& name) const;
  // By full-path or short-name hash; -1 when none.
  int FindStateHash(int hash) const;
};

struct AnimatorController {
  std::string name;
  std::vector<AnimParameter> parameters;
  std::vector<AnimLayer> layers;
};

// Reads a controller from its JSON; "" or what is wrong (naming the layer,
// state or transition).
std::string ParseAnimatorController(const Json& j, const std::string& name,
                                    AnimatorController& out);

// Reads assets/controllers/NAME.json under `assetsDir`, shared with every
// earlier read of the same file while one of them is in use. Null with the
// reason when the file is missing or broken.
std::shared_ptr<const AnimatorController> LoadAnimatorController(const std::string& assetsDir,
                                                                 const std::string& name,
                                                                 std::string& error);

// The "controller" field of a player: a controller file's name.
struct ControllerRef {
  std::shared_ptr<const AnimatorController> controller;
  bool operator==(const ControllerRef& o) const { return controller == o.controller; }
};

template <>
struct FieldCodec<ControllerRef> {
  static std::string kind() { return "controller"; }
  static Json ToJson(const ControllerRef& c) {
    return c.controller ? Json(c.controller->name) : Json(nullptr);
  }
  static std::string FromJson(ControllerRef& c, const Json& j, const RefResolver& r);
  static void Copy(const ControllerRef& s, ControllerRef& d, const CloneMap&) { d = s; }
};

}  // namespace yw
