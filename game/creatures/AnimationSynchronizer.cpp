/*
 * Keeps one animation player in step with another by comparing the two and correcting the
 * differences. Start finds both players, gives the follower the master's controller and lists the
 * master's parameters once; if either player is missing it disables the component. LateUpdate then
 * works in a fixed order: position and rotation, layer states, parameters, and last the report of
 * triggers. Forwarded triggers pass through recordedEvents_, which SyncAnimationParameters fills
 * and TriggerRecordedEvents empties in the same frame.
 */
#include "game/creatures/AnimationSynchronizer.h"

#include <algorithm>
#include <cmath>

#include "game/creatures/CreatureMath.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace yw {

namespace {

// Place within the loop without the whole repeats: 2.75 gives 0.75.
float Fraction(float t) {
  return t - std::floor(t);
}

}  // namespace

void AnimationSynchronizer::Register(TypeRegistry& r) {
  r.Add<AnimationSynchronizer>()
      .Field("syncPosition", &AnimationSynchronizer::syncPosition)
      .Field("syncRotation", &AnimationSynchronizer::syncRotation)
      .Field("debugLogging", &AnimationSynchronizer::debugLogging)
      .Property<int>(
          "recordedEvents",
          [](const AnimationSynchronizer& s) { return static_cast<int>(s.recordedEvents_.size()); },
          [](AnimationSynchronizer&, const int&) {});
}

void AnimationSynchronizer::Say(const std::string& line) const {
  if (debugLogging) Log::Write(line);
}

void AnimationSynchronizer::Start() {
  slaveAnimator = Handle<AnimationPlayer>(object().GetComponent<AnimationPlayer>());
  if (!slaveAnimator) {
    Log::Write("角色 \"" + object().Path() +
               "\" 没有动画状态机组件(AnimationPlayer)，无法同步动画");
    SetEnabled(false);
    return;
  }
  if (!masterAnimator && object().parent())
    masterAnimator = Handle<AnimationPlayer>(object().parent()->GetComponent<AnimationPlayer>());
  if (!masterAnimator) {
    // Nothing to follow: the follower would copy from nothing every frame.
    Log::Write("角色 \"" + object().Path() +
               "\" 的父物体没有动画状态机组件(AnimationPlayer)，无法同步动画");
    SetEnabled(false);
    return;
  }
  // Both players need the same controller, because layer numbers and state hashes read from one
  // are used directly on the other.
  slaveAnimator->SetController(masterAnimator->controller());
  InitializeParameterMap();
}

// The list holds the master's parameters as they are now; those it gains later are not copied
// until this runs again.
void AnimationSynchronizer::InitializeParameterMap() {
  parameterMap.clear();
  if (!masterAnimator) return;
  for (const auto& p : masterAnimator->parameters().list()) {
    auto it = std::find_if(parameterMap.begin(), parameterMap.end(),
                           [&](const auto& e) { return e.first == p.name; });
    if (it != parameterMap.end())
      it->second = p.type;
    else
      parameterMap.emplace_back(p.name, p.type);
  }
}

void AnimationSynchronizer::LateUpdate() {
  AnimationPlayer* master = masterAnimator.get();
  if (!master || !slaveAnimator) return;
  if (syncPosition) object().SetPosition(master->object().position());
  if (syncRotation) object().SetRotation(master->object().rotation());
  SyncAnimationStates();
  TriggerRecordedEvents();
}

void AnimationSynchronizer::SyncAnimationStates() {
  AnimationPlayer* masterPlayer = masterAnimator.get();
  AnimationPlayer* slavePlayer = slaveAnimator.get();
  if (!masterPlayer || !slavePlayer) return;
  AnimationStateMachine& master = masterPlayer->stateMachine();
  AnimationStateMachine& slave = slavePlayer->stateMachine();
  const int layers = std::min(master.layerCount(), slave.layerCount());
  for (int i = 0; i < layers; ++i) {
    const AnimatorStateInfo current = master.GetCurrentStateInfo(i);
    const AnimatorStateInfo next = master.GetNextStateInfo(i);
    const bool inTransition = master.IsInTransition(i);
    const AnimatorTransitionInfo transition = master.GetTransitionInfo(i);
    slave.SetLayerWeight(i, master.GetLayerWeight(i));
    if (inTransition) {
      // No new fade is started while the follower already runs one with the same hash.
      if (!slave.IsInTransition(i) || slave.GetTransitionInfo(i).nameHash != transition.nameHash) {
        // Only the remainder of the fade is played: duration 0.5 with p at 0.2 leaves 0.5 * 0.8 =
        // 0.4. A destination at 1.25 loops of a 2 second clip starts at 0.25 * 2 = 0.5 seconds.
        const float p = transition.normalizedTime;
        const float d = transition.duration;
        Say("层 " + std::to_string(i) + ": 开始过渡到 " + std::to_string(next.shortNameHash) +
            "，过渡时间: " + ShortText(p) + "/" + ShortText(d));
        // The destination starts where the master's already is in its clip.
        slave.CrossFadeInFixedTime(next.fullPathHash, d * (1 - p), i,
                                   Fraction(next.normalizedTime) * next.length);
      }
    } else {
      const AnimatorStateInfo own = slave.GetCurrentStateInfo(i);
      // Only the place in the loop is compared, so master 3.5 and follower 0.505 match, while 0.52
      // is off by more than 0.01 and the follower is moved to 0.5. The tolerance keeps tiny
      // differences from restarting the state every frame.
      const float at = Fraction(current.normalizedTime);
      if (own.fullPathHash != current.fullPathHash ||
          std::abs(Fraction(own.normalizedTime) - at) > 0.01f) {
        Say("层 " + std::to_string(i) + ": 切换到状态 " + std::to_string(current.shortNameHash) +
            "，时间: " + ShortText(at));
        slave.Play(current.fullPathHash, i, at);
      }
    }
    slavePlayer->speed = masterPlayer->speed;
  }
  SyncAnimationParameters();
}

void AnimationSynchronizer::SyncAnimationParameters() {
  AnimationPlayer* master = masterAnimator.get();
  AnimationPlayer* slave = slaveAnimator.get();
  if (!master || !slave) return;
  for (const auto& [name, type] : parameterMap) {
    const AnimParameter* m = master->parameters().Find(name);
    const AnimParameter* s = slave->parameters().Find(name);
    // A parameter missing on either side, or whose type differs from the one listed, is skipped.
    if (!m || !s || m->type != type || s->type != type) continue;
    switch (type) {
      case AnimParamType::Float:
        if (std::abs(s->f - m->f) > 0.001f) slave->SetFloat(name, m->f);
        break;
      case AnimParamType::Int:
        if (s->i != m->i) slave->SetInteger(name, m->i);
        break;
      case AnimParamType::Bool:
        if (s->b != m->b) slave->SetBool(name, m->b);
        break;
      case AnimParamType::Trigger:
        // A trigger is forwarded only while the follower's copy is not set, so one still pending
        // is not sent or recorded twice. Nothing here clears a trigger on the follower.
        if (m->b && !s->b) {
          slave->SetTrigger(name);
          RecordAnimationEvent(name, static_cast<float>(time().time), nullptr);
        }
        break;
    }
  }
}

void AnimationSynchronizer::RecordAnimationEvent(const std::string& eventName, float fireTime,
                                                 std::shared_ptr<const void> parameter) {
  const float now = static_cast<float>(time().time);
  // Entries older than one second are dropped before the new one is added: at 5.2 an event of 4.0
  // goes and one of 4.5 stays.
  std::erase_if(recordedEvents_,
                [now](const AnimationEventData& e) { return e.fireTime < now - 1.0f; });
  recordedEvents_.push_back(AnimationEventData{eventName, fireTime, std::move(parameter)});
}

void AnimationSynchronizer::TriggerRecordedEvents() {
  // The loop walks a copy, since erasing from recordedEvents_ would invalidate its iterators. Each
  // pass removes one equal entry, so duplicates are all removed in the end.
  const std::vector<AnimationEventData> events = recordedEvents_;
  for (const auto& e : events) {
    Say("触发动画事件: " + e.eventName);
    auto it = std::find(recordedEvents_.begin(), recordedEvents_.end(), e);
    if (it != recordedEvents_.end()) recordedEvents_.erase(it);
  }
}

}  // namespace yw
