#pragma once
// Animation clip player: named clips with a length and keyframe tracks that
// move, turn or scale objects below the player's object. Clips are defined on
// the player in the scene file:
//   "clips": [ { "name": "Cut", "length": 0.6, "loop": false,
//                "tracks": [ { "path": "Blade", "property": "rotation",
//                              "keys": [[0, 0,0,0], [0.3, 0,0,40], [0.6, 0,0,0]] } ] } ]
// "path" is below the player's object ("" or "." for the object itself);
// "property" is "position", "rotation" (Euler degrees) or "scale"; keys are
// [time, x, y, z], interpolated linearly.
//
// The player also keeps animation parameters (see AnimationParameters.h),
// declared in the scene file under "parameters" and set by game code with
// SetFloat, SetInteger, SetBool and SetTrigger (also callable by name).
// A clip choice may read them: each entry of "boolClips" plays its clip for
// true or for false whenever that bool parameter changes value:
//   "boolClips": [ { "parameter": "bloom", "whenTrue": "Open", "whenFalse": "Close" } ]
//
// With a "controller" (a file under assets/controllers/, see
// AnimatorController.h) the player runs that state machine instead: its
// states play the player's clips by name, the controller's parameters join
// the player's own, and the single-clip playback and clip choices rest.
#include <array>

#include "platform/anim/AnimationParameters.h"
#include "platform/anim/AnimationStateMachine.h"
#include "platform/anim/AnimatorController.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

struct AnimationTrack {
  std::string path;
  std::string property = "position";
  std::vector<std::array<float, 4>> keys;  // time, x, y, z
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  float speed = 1;  // this clip's playback speed, times the player's
  std::vector<AnimationTrack> tracks;
};

// A track's value at time t (seconds): its keys interpolated linearly, the
// first key's value before it and the last one's after it.
Vec3 SampleTrack(const AnimationTrack& track, float t);

// Plays one clip when a bool parameter turns true and another when it turns false.
struct BoolClipChoice {
  std::string parameter;
  std::string whenTrue, whenFalse;  // "" plays nothing for that value
  bool operator==(const BoolClipChoice& o) const {
    return parameter == o.parameter && whenTrue == o.whenTrue && whenFalse == o.whenFalse;
  }
};

template <>
struct FieldCodec<BoolClipChoice> {
  static std::string kind() { return "boolclip"; }
  static Json ToJson(const BoolClipChoice& c);
  static std::string FromJson(BoolClipChoice& c, const Json& j, const RefResolver& r);
  static void Copy(const BoolClipChoice& s, BoolClipChoice& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<AnimationClip> {
  static std::string kind() { return "clip"; }
  static Json ToJson(const AnimationClip& c);
  static std::string FromJson(AnimationClip& c, const Json& j, const RefResolver& r);
  static void Copy(const AnimationClip& s, AnimationClip& d, const CloneMap&) { d = s; }
};

class AnimationPlayer : public Component {
 public:
  static constexpr const char* kTypeName = "AnimationPlayer";
  static void Register(TypeRegistry& r);

  std::vector<AnimationClip> clips;
  std::vector<BoolClipChoice> boolClips;  // clips chosen by bool parameters
  std::string clip;                       // current clip name
  bool playAutomatically = false;
  float speed = 1;

  void SetClip(const std::string& name);  // unknown names log a line and keep the current clip
  void Play();                            // plays the current clip from its start
  void Play(const std::string& name);     // SetClip + Play
  void Stop();
  bool IsPlaying() const { return playing_; }
  float playTime() const { return t_; }
  const AnimationClip* FindClip(const std::string& name) const;
  // Sets one clip's playback speed; false (and a log line) when there is no such clip.
  bool SetClipSpeed(const std::string& name, float speed);

  // The state machine. Setting a controller (also one another player uses)
  // starts every layer in its default state in the next step.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& controller() const {
    return controller_.controller;
  }
  AnimationStateMachine& stateMachine();
  void PlayState(const std::string& state, int layer, float normalizedTime);
  void CrossFade(const std::string& state, float seconds, int layer, float offsetSeconds);

  // Parameters.
  AnimationParameters& parameters() { return params_; }
  const AnimationParameters& parameters() const { return params_; }
  void SetFloat(const std::string& name, float v) { params_.SetFloat(name, v, &object()); }
  void SetInteger(const std::string& name, int v) { params_.SetInteger(name, v, &object()); }
  void SetBool(const std::string& name, bool v) { params_.SetBool(name, v, &object()); }
  void SetTrigger(const std::string& name) { params_.SetTrigger(name, &object()); }
  void ResetTrigger(const std::string& name) { params_.ResetTrigger(name, &object()); }
  float GetFloat(const std::string& name) const { return params_.GetFloat(name, &object()); }
  int GetInteger(const std::string& name) const { return params_.GetInteger(name, &object()); }
  bool GetBool(const std::string& name) const { return params_.GetBool(name, &object()); }

  void Start() override;
  void Update() override;

 private:
  void Apply(const AnimationClip& c, float t);
  void ChooseClips();
  void DeclareParameters();
  std::vector<bool> boolSeen_;                // each choice's parameter as last seen
  std::vector<AnimParameter> ownParameters_;  // declared on the player itself
  AnimationParameters params_;
  ControllerRef controller_;
  AnimationStateMachine machine_;
  bool machineStale_ = false;  // the controller changed since the machine was bound
  bool playing_ = false;
  float t_ = 0;
};

}  // namespace yw
