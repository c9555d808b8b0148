/*
 * Drives layered clip playback in two phases: state times and transitions move first, then one
 * pose is blended and written to the scene objects. Bind must come first; it turns clip names and
 * track paths into indexes, so the per-frame code works on flat arrays. Step advances the layers,
 * asks Holds which transition may fire, lets Start begin it, and ends in WritePose. Play and
 * CrossFadeInFixedTime change the same per-layer record from outside, and the readers report from
 * it. A `next` of -1 in that record means no transition is running, and the code here keeps to
 * that throughout.
 */
#include "platform/anim/AnimationStateMachine.h"

#include <cmath>

#include "platform/anim/AnimationPlayer.h"
#include "platform/core/SceneObject.h"

namespace yw {

namespace {

// A clip's local time for a normalized time: looping clips wrap, others hold
// their last pose once played through.
float ClipTime(const AnimationClip& c, float normalized) {
  // Wrapping with floor also handles negative times: on a looping clip of 2 seconds, 2.25 gives
  // 0.25 and so 0.5 s, while -0.25 gives 0.75 and so 1.5 s. A whole number such as 1.0 lands on
  // the start of a loop, but on the last pose of a clip that does not loop.
  if (c.loop) {
    float f = normalized - std::floor(normalized);
    return f * c.length;
  }
  return glm::clamp(normalized, 0.0f, 1.0f) * c.length;
}

}  // namespace

// Builds the tables every other method indexes: channels_ (one per animated property of an
// object), clips_ and stateClip_. BoundClip keeps a pointer into `clips`, and params_ points at
// `params`, so both must stay alive and in place until Unbind or the next Bind. A null controller
// just leaves the machine unbound.
void AnimationStateMachine::Bind(std::shared_ptr<const AnimatorController> controller,
                                 const std::vector<AnimationClip>& clips, SceneObject& root,
                                 AnimationParameters& params) {
  // The lists below are appended to, so they must start empty. `controller` is taken by value,
  // which keeps it alive even if it is the one Unbind releases.
  Unbind();
  if (!controller) return;
  controller_ = std::move(controller);
  params_ = &params;
  // Two tracks that animate the same property of the same object share a channel, whichever clips
  // they come from; this is what lets WritePose blend them. The rest value is read when the
  // channel is first made, so it is whatever the object holds at binding time.
  auto channelOf = [&](SceneObject* target, int property) {
    for (size_t i = 0; i < channels_.size(); ++i)
      if (channels_[i].target.get() == target && channels_[i].property == property)
        return static_cast<int>(i);
    Channel ch;
    ch.target = Handle<SceneObject>(target);
    ch.property = property;
    ch.restVec = property == 2 ? target->localScale() : target->localPosition();
    ch.restRot = target->localRotation();
    channels_.push_back(ch);
    return static_cast<int>(channels_.size()) - 1;
  };
  for (const auto& layer : controller_->layers) {
    Layer l;
    l.weight = layer.weight;
    l.state = layer.defaultState;
    layers_.push_back(l);
    std::vector<int> ofState;
    for (const auto& st : layer.states) {
      // The search does not stop at a match, so the last clip with the name wins. A state whose
      // clip is not found stays playable: it gets index -1, animates nothing, and counts as one
      // second long.
      const AnimationClip* clip = nullptr;
      for (const auto& c : clips)
        if (c.name == st.clip) clip = &c;
      // States that use the same clip share one BoundClip, also across layers, so its tracks are
      // resolved once.
      int index = -1;
      for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].clip == clip) index = static_cast<int>(i);
      if (clip && index < 0) {
        BoundClip b;
        b.clip = clip;
        for (const auto& tr : clip->tracks) {
          SceneObject* target = tr.path.empty() || tr.path == "." ? &root : root.FindChild(tr.path);
          // Any property other than position and rotation is treated as scale.
          const int prop = tr.property == "position" ? 0 : tr.property == "rotation" ? 1 : 2;
          // An entry is pushed even for a track that cannot be used, because Sample pairs
          // trackChannel[i] with tracks[i]; leaving one out would shift all later tracks to wrong
          // channels.
          b.trackChannel.push_back(target && !tr.keys.empty() ? channelOf(target, prop) : -1);
        }
        clips_.push_back(std::move(b));
        index = static_cast<int>(clips_.size()) - 1;
      }
      ofState.push_back(index);
    }
    stateClip_.push_back(std::move(ofState));
  }
  // Channel numbers are final from here on. WritePose and Sample index these buffers without
  // checks, so each must have one element per channel.
  const size_t n = channels_.size();
  poseVec_.resize(n);
  aVec_.resize(n);
  bVec_.resize(n);
  poseRot_.resize(n);
  aRot_.resize(n);
  bRot_.resize(n);
  flags_.resize(n);
  posed_.resize(n);
}

// Leaves the objects in their last written pose; rest values are not put back. With layers_ empty,
// layerCount() is 0, so the range checks in the public readers fail and they return their
// defaults.
void AnimationStateMachine::Unbind() {
  controller_.reset();
  params_ = nullptr;
  layers_.clear();
  channels_.clear();
  clips_.clear();
  stateClip_.clear();
}

// --- Reading ----------------------------------------------------------------------

int AnimationStateMachine::ClipOf(int layer, int state) const {
  return stateClip_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
}

float AnimationStateMachine::ClipLength(int layer, int state) const {
  const int c = ClipOf(layer, state);
  // One second stands in for a state without a clip, so its normalized time still moves and exit
  // times can still be reached.
  return c < 0 ? 1.0f : clips_[static_cast<size_t>(c)].clip->length;
}

float AnimationStateMachine::StateSpeed(int layer, int state) const {
  const AnimState& s =
      controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
  float speed = s.speed;
  // The parameter is read afresh on each call, so a changed value acts from the next step. The
  // parser accepts only Float parameters here, hence `f`.
  if (s.speedParameter >= 0) speed *= params_->list()[static_cast<size_t>(s.speedParameter)].f;
  return speed;
}

AnimatorStateInfo AnimationStateMachine::Info(int layer, int state, float time) const {
  AnimatorStateInfo info;
  const AnimState& s =
      controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
  info.fullPathHash = s.fullPathHash;
  info.shortNameHash = s.shortNameHash;
  info.normalizedTime = time;
  info.length = ClipLength(layer, state);
  info.speed = StateSpeed(layer, state);
  const int c = ClipOf(layer, state);
  info.loop = c >= 0 && clips_[static_cast<size_t>(c)].clip->loop;
  return info;
}

float AnimationStateMachine::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}

void AnimationStateMachine::SetLayerWeight(int layer, float weight) {
  // Non-finite weights are dropped and the old weight stays. A new weight shows once the pose is
  // next written.
  if (layer >= 0 && layer < layerCount() && std::isfinite(weight))
    layers_[static_cast<size_t>(layer)].weight = glm::clamp(weight, 0.0f, 1.0f);
}

AnimatorStateInfo AnimationStateMachine::GetCurrentStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const Layer& l = layers_[static_cast<size_t>(layer)];
  return Info(layer, l.state, l.time);
}

AnimatorStateInfo AnimationStateMachine::GetNextStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const Layer& l = layers_[static_cast<size_t>(layer)];
  return l.next < 0 ? AnimatorStateInfo{} : Info(layer, l.next, l.nextTime);
}

std::string AnimationStateMachine::StateName(int layer, bool next) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const Layer& l = layers_[static_cast<size_t>(layer)];
  const int s = next ? l.next : l.state;
  return s < 0
             ? std::string()
             : controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(s)].name;
}

bool AnimationStateMachine::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].next >= 0;
}

AnimatorTransitionInfo AnimationStateMachine::GetTransitionInfo(int layer) const {
  if (!IsInTransition(layer)) return {};
  const Layer& l = layers_[static_cast<size_t>(layer)];
  AnimatorTransitionInfo t;
  t.nameHash = l.transitionHash;
  t.duration = l.duration;
  // Start and CrossFadeInFixedTime both treat a duration of zero or less as an immediate switch,
  // so a running transition has a positive one.
  t.normalizedTime = l.duration > 0 ? glm::clamp(l.elapsed / l.duration, 0.0f, 1.0f) : 1.0f;
  return t;
}

// --- Control ----------------------------------------------------------------------

int AnimationStateMachine::ResolveLayer(int stateHash, int layer) const {
  if (!controller_) return -1;
  if (layer >= 0)
    return layer < layerCount() &&
                   controller_->layers[static_cast<size_t>(layer)].FindStateHash(stateHash) >= 0
               ? layer
               : -1;
  for (int i = 0; i < layerCount(); ++i)
    if (controller_->layers[static_cast<size_t>(i)].FindStateHash(stateHash) >= 0) return i;
  return -1;
}

bool AnimationStateMachine::Play(int stateHash, int layer, float normalizedTime) {
  layer = ResolveLayer(stateHash, layer);
  if (layer < 0 || !std::isfinite(normalizedTime)) return false;
  Layer& l = layers_[static_cast<size_t>(layer)];
  l.state = controller_->layers[static_cast<size_t>(layer)].FindStateHash(stateHash);
  l.time = normalizedTime;
  l.next = -1;
  // The pose is written at once, so the objects show the new state without waiting for a step.
  WritePose();
  return true;
}

// Prefers a transition defined for exactly this pair, then one from any state (`from` below 0),
// and otherwise hashes the two names in the form the parser uses for unnamed transitions.
int AnimationStateMachine::TransitionHash(int layer, int from, int to) const {
  const AnimLayer& def = controller_->layers[static_cast<size_t>(layer)];
  for (const auto& t : def.transitions)
    if (t.from == from && t.to == to) return t.nameHash;
  for (const auto& t : def.transitions)
    if (t.from < 0 && t.to == to) return t.nameHash;
  return AnimationHash(def.states[static_cast<size_t>(from)].name + " -> " +
                       def.states[static_cast<size_t>(to)].name);
}

bool AnimationStateMachine::CrossFadeInFixedTime(int stateHash, float duration, int layer,
                                                 float timeOffset) {
  layer = ResolveLayer(stateHash, layer);
  if (layer < 0 || !std::isfinite(duration) || !std::isfinite(timeOffset)) return false;
  Layer& l = layers_[static_cast<size_t>(layer)];
  const int to = controller_->layers[static_cast<size_t>(layer)].FindStateHash(stateHash);
  // The offset comes in seconds but layer times are normalized: 0.5 s into a 2 s clip is 0.25.
  const float start = timeOffset / ClipLength(layer, to);
  if (duration <= 0) return Play(stateHash, layer, start);
  // Interrupting a transition: it goes on from whichever side was stronger.
  if (l.next >= 0 && l.elapsed >= l.duration * 0.5f) {
    // With a duration of 0.4 s and 0.3 s elapsed, the old destination becomes the source; at 0.1 s
    // the old source stays and the old destination is dropped. This must precede the hash below,
    // which is named after the source.
    l.state = l.next;
    l.time = l.nextTime;
  }
  l.transitionHash = TransitionHash(layer, l.state, to);
  l.next = to;
  l.nextTime = start;
  l.elapsed = 0;
  l.duration = duration;
  return true;
}

// Tells whether a transition may fire in this step. `before` is the state's time before the step
// and l.time the time after it, so an exit time counts as crossed between the two. All conditions
// must hold as well; an empty list leaves the decision to the exit time.
bool AnimationStateMachine::Holds(const AnimTransition& t, int layer, float before) const {
  const Layer& l = layers_[static_cast<size_t>(layer)];
  if (t.hasExitTime) {
    const int c = ClipOf(layer, l.state);
    const bool loop = c >= 0 && clips_[static_cast<size_t>(c)].clip->loop;
    // With exitTime 0.75, moving from 1.70 to 1.80 crosses: the floors of 0.95 and 1.05 are 0 and
    // 1. The test is true just in the step that crosses, so if a condition fails then, the
    // transition waits for the next loop. An exitTime of 1 or more takes the other branch and
    // stays true once reached.
    if (loop && t.exitTime < 1) {
      // Every loop passes the exit time once.
      if (!(std::floor(l.time - t.exitTime) > std::floor(before - t.exitTime) ||
            (before < t.exitTime && l.time >= t.exitTime)))
        return false;
    } else if (l.time < t.exitTime) {
      return false;
    }
  }
  for (const auto& c : t.conditions) {
    const AnimParameter& p = params_->list()[static_cast<size_t>(c.parameter)];
    const float v = p.type == AnimParamType::Int ? static_cast<float>(p.i) : p.f;
    bool ok = false;
    switch (c.mode) {
      case AnimCondition::If:
        ok = p.b;
        break;
      case AnimCondition::IfNot:
        ok = !p.b;
        break;
      case AnimCondition::Greater:
        ok = v > c.threshold;
        break;
      case AnimCondition::Less:
        ok = v < c.threshold;
        break;
      case AnimCondition::Equals:
        // The threshold is cut to a whole number before comparing, so 2.9 matches 2.
        ok = p.i == static_cast<int>(c.threshold);
        break;
      case AnimCondition::NotEqual:
        ok = p.i != static_cast<int>(c.threshold);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

void AnimationStateMachine::Start(int layer, const AnimTransition& t) {
  Layer& l = layers_[static_cast<size_t>(layer)];
  // Triggers are used up when the transition begins. Layers are stepped in order, so a later layer
  // already sees the trigger cleared in the same step.
  for (const auto& c : t.conditions) {
    AnimParameter& p = params_->at(static_cast<size_t>(c.parameter));
    if (p.type == AnimParamType::Trigger) p.b = false;
  }
  if (t.duration <= 0) {
    l.state = t.to;
    // `offset` is used directly as normalized time, unlike the seconds CrossFadeInFixedTime takes:
    // 0.25 starts a quarter into the clip.
    l.time = t.offset;
    l.next = -1;
    return;
  }
  l.next = t.to;
  l.nextTime = t.offset;
  l.elapsed = 0;
  l.duration = t.duration;
  l.transitionHash = t.nameHash;
}

void AnimationStateMachine::Step(float dt) {
  if (!controller_) return;
  for (int li = 0; li < layerCount(); ++li) {
    Layer& l = layers_[static_cast<size_t>(li)];
    const float before = l.time;
    // For example, 0.1 s at speed 2 on a 4 s clip adds 0.05.
    l.time += dt * StateSpeed(li, l.state) / ClipLength(li, l.state);
    if (l.next >= 0) {
      l.nextTime += dt * StateSpeed(li, l.next) / ClipLength(li, l.next);
      l.elapsed += dt;
      // A tenth of a millisecond early: sums of frame times that should meet
      // the duration exactly often fall a hair short of it.
      if (l.elapsed >= l.duration - 1e-4f) {
        // Taking over nextTime lets the destination run on without a jump. The `continue` below
        // also applies here, so the layer's transitions are first tested again in the next step.
        l.state = l.next;
        l.time = l.nextTime;
        l.next = -1;
      }
      continue;
    }
    const AnimLayer& def = controller_->layers[static_cast<size_t>(li)];
    const AnimTransition* fire = nullptr;
    // List order is priority: the first transition that holds wins, and at most one starts per
    // layer and step. One from any state skips the state already playing unless it allows a
    // transition to itself.
    for (const auto& t : def.transitions)
      if (t.from < 0 && (t.to != l.state || t.canTransitionToSelf) && Holds(t, li, before)) {
        fire = &t;
        break;
      }
    if (!fire)
      for (const auto& t : def.transitions)
        if (t.from == l.state && Holds(t, li, before)) {
          fire = &t;
          break;
        }
    if (fire) Start(li, *fire);
  }
  WritePose();
}

// --- The pose ---------------------------------------------------------------------

void AnimationStateMachine::Sample(int layer, int state, float time, std::vector<Vec3>& vec,
                                   std::vector<Quat>& rot, char bit) {
  const int c = ClipOf(layer, state);
  if (c < 0) return;
  const BoundClip& b = clips_[static_cast<size_t>(c)];
  const float t = ClipTime(*b.clip, time);
  for (size_t i = 0; i < b.trackChannel.size(); ++i) {
    const int ch = b.trackChannel[i];
    if (ch < 0) continue;
    const Vec3 v = SampleTrack(b.clip->tracks[i], t);
    if (channels_[static_cast<size_t>(ch)].property == 1)
      rot[static_cast<size_t>(ch)] = QuatFromEuler(v);
    else
      vec[static_cast<size_t>(ch)] = v;
    flags_[static_cast<size_t>(ch)] |= bit;
  }
}

// Rebuilds the whole pose from the rest values each time, so nothing accumulates between frames.
// Channels that no layer with weight animates are not written, which leaves those objects to other
// code.
void AnimationStateMachine::WritePose() {
  const size_t n = channels_.size();
  for (size_t i = 0; i < n; ++i) {
    poseVec_[i] = channels_[i].restVec;
    poseRot_[i] = channels_[i].restRot;
    posed_[i] = 0;
  }
  for (int li = 0; li < layerCount(); ++li) {
    const Layer& l = layers_[static_cast<size_t>(li)];
    if (l.weight <= 0) continue;
    // The a and b buffers are not cleared between layers and may hold old samples; the flags are
    // what tells which entries are valid for this layer.
    std::fill(flags_.begin(), flags_.end(), 0);
    Sample(li, l.state, l.time, aVec_, aRot_, 1);
    const float u =
        l.next >= 0 && l.duration > 0 ? glm::clamp(l.elapsed / l.duration, 0.0f, 1.0f) : 0.0f;
    if (l.next >= 0) Sample(li, l.next, l.nextTime, bVec_, bRot_, 2);
    for (size_t i = 0; i < n; ++i) {
      const char f = flags_[i];
      if (!f) continue;
      const Channel& ch = channels_[i];
      // What one side does not animate blends from or to its starting value.
      const Vec3 av = (f & 1) ? aVec_[i] : ch.restVec;
      const Quat ar = (f & 1) ? aRot_[i] : ch.restRot;
      const Vec3 bv = (f & 2) ? bVec_[i] : ch.restVec;
      const Quat br = (f & 2) ? bRot_[i] : ch.restRot;
      if (ch.property == 1) {
        const Quat q = u > 0 ? glm::slerp(ar, br, u) : ar;
        poseRot_[i] = l.weight >= 1 ? q : glm::slerp(poseRot_[i], q, l.weight);
      } else {
        // From a source at 1 to a destination at 3 with u 0.25 gives 1.5. The layer then mixes
        // that over the result so far: above a pose of 0, at weight 0.5, it leaves 0.75.
        const Vec3 v = glm::mix(av, bv, u);
        poseVec_[i] = glm::mix(poseVec_[i], v, l.weight);
      }
      posed_[i] = 1;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (!posed_[i]) continue;
    SceneObject* o = channels_[i].target.get();
    // The target may be gone since binding; its channel is then skipped.
    if (!o) continue;
    switch (channels_[i].property) {
      case 0:
        o->SetLocalPosition(poseVec_[i]);
        break;
      case 1:
        o->SetLocalRotation(poseRot_[i]);
        break;
      default:
        o->SetLocalScale(poseVec_[i]);
        break;
    }
  }
}

}  // namespace yw
