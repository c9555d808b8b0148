#pragma once
// The state machine an animation player runs when it has a controller (see
// AnimatorController.h): one playing state per layer, at most one
// transition in progress per layer, and the pose they give written to the
// objects the clips' tracks name.
//
// Every step: each layer's state (and the destination of its transition)
// advances by the frame time x the player's speed x the state's speed,
// divided by its clip's length (normalized time: the integer part counts
// finished loops); a transition that has run its duration completes; a layer
// not in a transition tests its transitions ("Any" ones first) and starts
// the first that holds. Then the pose: each layer blends its state into its
// transition's destination by the transition's progress, and each layer
// overrides the layers below it, by its weight, on what its clips animate.
// What no state animates keeps the value it had when the player started.
#include <memory>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace yw {

class SceneObject;
struct AnimationClip;

struct AnimatorStateInfo {
  int fullPathHash = 0;
  int shortNameHash = 0;
  float normalizedTime = 0;
  float length = 0;  // the clip's length in seconds
  float speed = 0;   // the state's speed (with its multiplier)
  bool loop = false;
};

struct AnimatorTransitionInfo {
  int nameHash = 0;
  float normalizedTime = 0;  // 0..1, its progress
  float duration = 0;        // seconds
};

class AnimationStateMachine {
 public:
  // Starts every layer in its default state at time 0. Clips are looked up
  // by name in `clips` and their tracks below `root`; `params` is read for
  // conditions and has its triggers consumed.
  void Bind(std::shared_ptr<const AnimatorController> controller,
            const std::vector<AnimationClip>& clips, SceneObject& root,
            AnimationParameters& params);
  void Unbind();
  bool bound() const { return controller_ != nullptr; }
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

  int layerCount() const { return static_cast<int>(layers_.size()); }
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);
  AnimatorStateInfo GetCurrentStateInfo(int layer) const;
  // The destination of the layer's transition (all zero when none).
  AnimatorStateInfo GetNextStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  // The name of the layer's current state, or of its transition's destination
  // ("" when none), for logs and scripts.
  std::string StateName(int layer, bool next = false) const;
  AnimatorTransitionInfo GetTransitionInfo(int layer) const;

  // Plays a state (by full-path or short-name hash) on a layer at a
  // normalized time, ending any transition. Layer -1: the first layer that
  // has the state. False (nothing changes) when there is no such state.
  bool Play(int stateHash, int layer, float normalizedTime);
  // Cross-fades from what the layer plays into a state over `duration`
  // seconds, the state starting `timeOffset` seconds into its clip. The
  // transition takes the name hash of the controller's transition from the
  // current state to that state when there is one, otherwise of
  // "Current -> State".
  bool CrossFadeInFixedTime(int stateHash, float duration, int layer, float timeOffset);

  // Advances by dt seconds (already scaled by the player's speed), then
  // writes the pose.
  void Step(float dt);

 private:
  struct Channel {
    Handle<SceneObject> target;
    int property = 0;  // 0 position, 1 rotation, 2 scale
    Vec3 restVec{0};
    Quat restRot{1, 0, 0, 0};
  };
  struct BoundClip {
    const AnimationClip* clip = nullptr;
    std::vector<int> trackChannel;  // channel of each track, -1 when its target is missing
  };
  struct Layer {
    float weight = 1;
    int state = 0;
    float time = 0;
    int next = -1;
    float nextTime = 0;
    float elapsed = 0;
    float duration = 0;
    int transitionHash = 0;
  };
  int ClipOf(int layer, int state) const;
  float ClipLength(int layer, int state) const;
  float StateSpeed(int layer, int state) const;
  AnimatorStateInfo Info(int layer, int state, float time) const;
  bool Holds(const AnimTransition& t, int layer, float before) const;
  void Start(int layer, const AnimTransition& t);
  int TransitionHash(int layer, int from, int to) const;
  int ResolveLayer(int stateHash, int layer) const;
  void WritePose();
  // Samples a state's clip into one set of channel values, marking `bit`
  // in flags_ for each channel it animates.
  void Sample(int layer, int state, float time, std::vector<Vec3>& vec, std::vector<Quat>& rot,
              char bit);

  std::shared_ptr<const AnimatorController> controller_;
  AnimationParameters* params_ = nullptr;
  std::vector<Layer> layers_;
  std::vector<Channel> channels_;
  std::vector<BoundClip> clips_;             // per distinct clip used
  std::vector<std::vector<int>> stateClip_;  // [layer][state] -> index into clips_, or -1
  // Pose buffers, kept between frames so a step allocates nothing.
  std::vector<Vec3> poseVec_, aVec_, bVec_;
  std::vector<Quat> poseRot_, aRot_, bRot_;
  std::vector<char> flags_;  // per channel: 1 the state animates it, 2 the destination does
  std::vector<char> posed_;  // per channel: some layer animated it this step
};

}  // namespace yw
