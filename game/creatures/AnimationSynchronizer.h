#pragma once
// Makes the animation player on its object (a follower: a second model, an
// outline, a shadow copy) copy the one on its parent object, late in every
// frame: the same controller, the same state of every layer at the same
// place in its loop, the same transitions, layer weights, speed and
// parameter values, and optionally the parent's world position and rotation.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/AnimationPlayer.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AnimationSynchronizer : public Component {
 public:
  static constexpr const char* kTypeName = "AnimationSynchronizer";
  static void Register(TypeRegistry& r);

  // A trigger forwarded from the master, kept until reported.
  struct AnimationEventData {
    std::string eventName;
    float fireTime = 0;                     // game seconds since the start
    std::shared_ptr<const void> parameter;  // extra data; none here
    bool operator==(const AnimationEventData& o) const {
      return eventName == o.eventName && fireTime == o.fireTime && parameter == o.parameter;
    }
  };

  bool syncPosition = false;
  bool syncRotation = false;
  bool debugLogging = false;

  void InitializeParameterMap();
  void SyncAnimationStates();
  void SyncAnimationParameters();
  void RecordAnimationEvent(const std::string& eventName, float fireTime,
                            std::shared_ptr<const void> parameter);
  void TriggerRecordedEvents();

  const std::vector<AnimationEventData>& recordedEvents() const { return recordedEvents_; }

  void Start() override;
  void LateUpdate() override;

 private:
  void Say(const std::string& line) const;
  Handle<AnimationPlayer> masterAnimator;
  Handle<AnimationPlayer> slaveAnimator;
  std::vector<AnimationEventData> recordedEvents_;
  // The master's parameters by name, in their order (a later one of the same
  // name replaces an earlier one).
  std::vector<std::pair<std::string, AnimParamType>> parameterMap;
};

}  // namespace yw
