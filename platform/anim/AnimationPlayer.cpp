/*
 * Plays keyframe clips on the player's object and the objects below it, in one of two modes.
 * Without a controller, Update lets ChooseClips react to changed bool parameters, advances the
 * clip time and has Apply write the sampled tracks to their targets. With a controller, Update
 * only steps the state machine, which stateMachine() binds on first use after the controller
 * changed. Both modes share the clips and the parameter set, which DeclareParameters merges from
 * the controller and the player. The JSON codecs check clips and choices at load, and Register
 * exposes the player to the scene file and to calls by name.
 */
#include "platform/anim/AnimationPlayer.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace yw {

Json FieldCodec<AnimationClip>::ToJson(const AnimationClip& c) {
  Json tracks = Json::array();
  for (const auto& t : c.tracks) {
    Json keys = Json::array();
    for (const auto& k : t.keys) keys.push_back({k[0], k[1], k[2], k[3]});
    tracks.push_back({{"path", t.path}, {"property", t.property}, {"keys", keys}});
  }
  return {{"name", c.name},
          {"length", c.length},
          {"loop", c.loop},
          {"speed", c.speed},
          {"tracks", tracks}};
}

// Reads into a local and moves it to c at the end, so an error leaves the old clip whole. Keys
// that are left out keep the defaults of AnimationClip: length 1, speed 1, no loop.
std::string FieldCodec<AnimationClip>::FromJson(AnimationClip& c, const Json& j,
                                                const RefResolver& r) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
    return "a clip is {\"name\", \"length\", \"loop\", \"speed\", \"tracks\"}";
  AnimationClip out;
  out.name = j["name"].get<std::string>();
  for (auto& [k, v] : j.items())
    if (k != "name" && k != "length" && k != "loop" && k != "speed" && k != "tracks")
      return "clip \"" + out.name + "\": unknown key \"" + k + "\"";
  if (j.contains("length")) {
    auto e = FieldCodec<float>::FromJson(out.length, j["length"], r);
    // Update wraps a looping clip with fmod by this length, so zero must not get through.
    if (!e.empty() || out.length <= 0) return "clip \"" + out.name + "\": length must be > 0";
  }
  if (j.contains("speed")) {
    auto e = FieldCodec<float>::FromJson(out.speed, j["speed"], r);
    if (!e.empty()) return "clip \"" + out.name + "\": speed: " + e;
  }
  if (j.contains("loop")) {
    auto e = FieldCodec<bool>::FromJson(out.loop, j["loop"], r);
    if (!e.empty()) return "clip \"" + out.name + "\": loop: " + e;
  }
  if (j.contains("tracks")) {
    if (!j["tracks"].is_array()) return "clip \"" + out.name + "\": tracks must be an array";
    for (const auto& tj : j["tracks"]) {
      AnimationTrack t;
      if (!tj.is_object()) return "clip \"" + out.name + "\": a track must be an object";
      if (tj.contains("path")) {
        if (!tj["path"].is_string()) return "clip \"" + out.name + "\": track path must be a text";
        t.path = tj["path"].get<std::string>();
      }
      if (tj.contains("property")) {
        if (!tj["property"].is_string()) return "clip \"" + out.name + "\": bad property";
        t.property = tj["property"].get<std::string>();
      }
      // A track without "property" passes this check, since AnimationTrack starts with "position".
      if (t.property != "position" && t.property != "rotation" && t.property != "scale")
        return "clip \"" + out.name + "\": property must be position, rotation or scale";
      if (!tj.contains("keys") || !tj["keys"].is_array() || tj["keys"].empty())
        return "clip \"" + out.name + "\": a track needs keys [[t, x, y, z], ...]";
      for (const auto& kj : tj["keys"]) {
        float f[4];
        auto e = ReadFloats(kj, f, 4, 4);
        // Equal times are allowed and make a jump: with two keys at 0.3, SampleTrack gives the
        // second one's value from exactly 0.3 on.
        if (!e.empty()) return "clip \"" + out.name + "\": key: " + e;
        // Interpolation walks the keys in order: a time that goes back is a typo.
        if (!t.keys.empty() && f[0] < t.keys.back()[0])
          return "clip \"" + out.name + "\": key times must not go back (" + std::to_string(f[0]) +
                 " after " + std::to_string(t.keys.back()[0]) + ")";
        t.keys.push_back({f[0], f[1], f[2], f[3]});
      }
      out.tracks.push_back(std::move(t));
    }
  }
  c = std::move(out);
  return {};
}

Json FieldCodec<BoolClipChoice>::ToJson(const BoolClipChoice& c) {
  return Json{{"parameter", c.parameter}, {"whenTrue", c.whenTrue}, {"whenFalse", c.whenFalse}};
}

// Only "parameter" is required. A clip name left out stays empty, which plays nothing for that
// value.
std::string FieldCodec<BoolClipChoice>::FromJson(BoolClipChoice& c, const Json& j,
                                                 const RefResolver&) {
  if (!j.is_object() || !j.contains("parameter") || !j["parameter"].is_string())
    return "a bool clip choice is {\"parameter\": NAME, \"whenTrue\": CLIP, \"whenFalse\": CLIP}";
  BoolClipChoice out;
  for (auto& [k, v] : j.items()) {
    // Picks the member that the key fills; null marks an unknown key.
    std::string* dst = k == "parameter"   ? &out.parameter
                       : k == "whenTrue"  ? &out.whenTrue
                       : k == "whenFalse" ? &out.whenFalse
                                          : nullptr;
    if (!dst) return "unknown key \"" + k + "\" in a bool clip choice";
    if (!v.is_string()) return "\"" + k + "\" must be a text";
    *dst = v.get<std::string>();
  }
  c = std::move(out);
  return {};
}

void AnimationPlayer::Register(TypeRegistry& r) {
  r.Add<AnimationPlayer>()
      .Field("clips", &AnimationPlayer::clips)
      .Field("clip", &AnimationPlayer::clip)
      .Field("boolClips", &AnimationPlayer::boolClips)
      .Field("playAutomatically", &AnimationPlayer::playAutomatically)
      .Field("speed", &AnimationPlayer::speed)
      .Property<bool>(
          "isPlaying", [](const AnimationPlayer& a) { return a.IsPlaying(); },
          [](AnimationPlayer& a, const bool& on) { on ? a.Play() : a.Stop(); })
      .Op("Play", static_cast<void (AnimationPlayer::*)()>(&AnimationPlayer::Play))
      .Op("PlayClip",
          static_cast<void (AnimationPlayer::*)(const std::string&)>(&AnimationPlayer::Play))
      .Op("Stop", &AnimationPlayer::Stop)
      .Property<std::vector<AnimParameter>>(
          "parameters", [](const AnimationPlayer& a) { return a.params_.list(); },
          [](AnimationPlayer& a, const std::vector<AnimParameter>& v) {
            // The getter returns the merged list, so a copied player may receive the controller's
            // parameters as its own. DeclareParameters drops those again by name while the
            // controller declares them.
            a.ownParameters_ = v;
            a.DeclareParameters();
          })
      .Property<ControllerRef>(
          "controller", [](const AnimationPlayer& a) { return a.controller_; },
          [](AnimationPlayer& a, const ControllerRef& c) { a.SetController(c.controller); })
      .Property<std::string>(
          "state",
          [](const AnimationPlayer& a) {
            // Reading the state may first have to bind the machine, which changes the player,
            // hence the cast on a const object.
            return a.controller_.controller
                       ? const_cast<AnimationPlayer&>(a).stateMachine().StateName(0)
                       : std::string();
          },
          // A copy writes what the original reads: "" when it plays clips, not
          // states, and so names no state to play.
          [](AnimationPlayer& a, const std::string& s) {
            // The state is looked up in the machine as it is bound now, so the controller has to
            // be set before the state.
            if (!s.empty()) a.PlayState(s, 0, 0);
          })
      .Property<float>(
          "stateTime",
          [](const AnimationPlayer& a) {
            return const_cast<AnimationPlayer&>(a)
                .stateMachine()
                .GetCurrentStateInfo(0)
                .normalizedTime;
          },
          [](AnimationPlayer&, const float&) {})
      .Op("PlayState", &AnimationPlayer::PlayState)
      .Op("CrossFade", &AnimationPlayer::CrossFade)
      .Op("SetFloat", &AnimationPlayer::SetFloat)
      .Op("SetInteger", &AnimationPlayer::SetInteger)
      .Op("SetBool", &AnimationPlayer::SetBool)
      .Op("SetTrigger", &AnimationPlayer::SetTrigger)
      .Op("ResetTrigger", &AnimationPlayer::ResetTrigger)
      .Validate([](const AnimationPlayer& a) {
        // An empty clip name is valid and means that no clip is chosen.
        return !a.clip.empty() && !a.FindClip(a.clip) ? "clip: no clip named \"" + a.clip + "\""
                                                      : std::string();
      })
      .Validate([](const AnimationPlayer& a) -> std::string {
        if (!a.controller_.controller) return {};
        for (const auto& layer : a.controller_.controller->layers)
          for (const auto& st : layer.states)
            if (!a.FindClip(st.clip))
              return "controller: state \"" + layer.name + "." + st.name + "\" of \"" +
                     a.controller_.controller->name + "\" plays clip \"" + st.clip +
                     "\", which this player does not have";
        return {};
      })
      .Validate([](const AnimationPlayer& a) -> std::string {
        for (const auto& c : a.boolClips) {
          const AnimParameter* p = a.params_.Find(c.parameter);
          // Stricter than ChooseClips, which looks the parameter up by name and does not check its
          // type.
          if (!p || p->type != AnimParamType::Bool)
            return "boolClips: no bool parameter named \"" + c.parameter + "\"";
          for (const std::string* n : {&c.whenTrue, &c.whenFalse})
            if (!n->empty() && !a.FindClip(*n)) return "boolClips: no clip named \"" + *n + "\"";
        }
        return {};
      });
}

const AnimationClip* AnimationPlayer::FindClip(const std::string& name) const {
  for (const auto& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

// Switching to another clip stops playback until Play is called; naming the current clip again
// lets it run on.
void AnimationPlayer::SetClip(const std::string& name) {
  if (!FindClip(name)) {
    Log::Write("animation \"" + object().Path() + "\": no clip named \"" + name + "\"");
    return;
  }
  if (clip != name) playing_ = false;
  clip = name;
}

// The first pose is applied at once, so the objects do not wait for the next Update to leave their
// old one. A current clip that does not exist is ignored without a log line.
void AnimationPlayer::Play() {
  const AnimationClip* c = FindClip(clip);
  if (!c) return;
  t_ = 0;
  playing_ = true;
  Apply(*c, 0);
}

void AnimationPlayer::Play(const std::string& name) {
  SetClip(name);
  // SetClip keeps the old name when the new one is unknown. Without this comparison a misspelled
  // name would restart the old clip.
  if (clip == name) Play();
}

// The time and the pose stay where they are, but Play starts again from 0, so this is no pause.
void AnimationPlayer::Stop() {
  playing_ = false;
}

void AnimationPlayer::Start() {
  if (playAutomatically && !clip.empty()) Play();
}

// Compares each parameter with the value seen in the last call, so a bool that turns true and back
// to false between two updates plays nothing. If several choices change in one call they play in
// list order, and the last one with a clip that exists stays current.
void AnimationPlayer::ChooseClips() {
  if (boolClips.empty()) return;
  // A changed number of choices also lands here, and the remembered values are taken afresh.
  if (boolSeen_.size() != boolClips.size()) {
    // First look: the values the parameters start with play nothing.
    boolSeen_.assign(boolClips.size(), false);
    for (size_t i = 0; i < boolClips.size(); ++i)
      if (const AnimParameter* p = params_.Find(boolClips[i].parameter)) boolSeen_[i] = p->b;
    return;
  }
  for (size_t i = 0; i < boolClips.size(); ++i) {
    const AnimParameter* p = params_.Find(boolClips[i].parameter);
    if (!p || p->b == boolSeen_[i]) continue;
    boolSeen_[i] = p->b;
    const std::string& next = p->b ? boolClips[i].whenTrue : boolClips[i].whenFalse;
    if (!next.empty()) Play(next);
  }
}

bool AnimationPlayer::SetClipSpeed(const std::string& name, float clipSpeed) {
  // Walks the list itself because FindClip returns a const clip. With duplicate names the first
  // one is changed, the same one that FindClip finds.
  for (auto& c : clips)
    if (c.name == name) {
      c.speed = clipSpeed;
      return true;
    }
  Log::Write("AnimationPlayer \"" + object().Path() + "\": no clip \"" + name + "\"");
  return false;
}

// The controller's declaration wins a name clash: if it declares "walk" with default false and the
// player declares it with true, "walk" starts false. Declare puts every value back to its default,
// so values set before a controller change have to be set again.
void AnimationPlayer::DeclareParameters() {
  std::vector<AnimParameter> all;
  if (controller_.controller) all = controller_.controller->parameters;
  for (const auto& p : ownParameters_) {
    bool inController = false;
    for (const auto& q : all) inController = inController || q.name == p.name;
    if (!inController) all.push_back(p);
  }
  params_.Declare(all);
}

// Binding waits for the next stateMachine() call, but the parameters are declared right away, so
// game code can set them before the first step. A null controller returns Update to single-clip
// playback.
void AnimationPlayer::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_.controller = std::move(controller);
  DeclareParameters();
  machineStale_ = true;
}

AnimationStateMachine& AnimationPlayer::stateMachine() {
  if (machineStale_) {
    machineStale_ = false;
    // Bind gets the parameter set by now holding the controller's declarations, because
    // SetController declares them before it marks the machine stale.
    machine_.Bind(controller_.controller, clips, object(), params_);
    // The empty list stands in for a null controller, so the loop then does nothing. As the flag
    // is already cleared, missing clips are logged once per binding and not on each step.
    for (const auto& layer :
         controller_.controller ? controller_.controller->layers : std::vector<AnimLayer>{})
      for (const auto& st : layer.states)
        if (!FindClip(st.clip))
          Log::Write("animation \"" + object().Path() + "\": state \"" + layer.name + "." +
                     st.name + "\" plays clip \"" + st.clip + "\", which is not here");
  }
  return machine_;
}

// The machine knows states by hash, so the readable name is only at hand here for the log line.
void AnimationPlayer::PlayState(const std::string& state, int layer, float normalizedTime) {
  if (!stateMachine().Play(AnimationHash(state), layer, normalizedTime))
    Log::Write("animation \"" + object().Path() + "\": no state \"" + state + "\" to play");
}

void AnimationPlayer::CrossFade(const std::string& state, float seconds, int layer,
                                float offsetSeconds) {
  if (!stateMachine().CrossFadeInFixedTime(AnimationHash(state), seconds, layer, offsetSeconds))
    Log::Write("animation \"" + object().Path() + "\": no state \"" + state +
               "\" to cross-fade to");
}

// The controller branch returns early, so ChooseClips does not run and its remembered values stand
// still while a controller is set.
void AnimationPlayer::Update() {
  if (controller_.controller) {
    stateMachine().Step(time().deltaTime * speed);
    return;
  }
  ChooseClips();
  if (!playing_) return;
  const AnimationClip* c = FindClip(clip);
  // The clip list and name are public and may have changed since Play, so a clip that is gone ends
  // playback.
  if (!c) {
    playing_ = false;
    return;
  }
  // Both speeds multiply: a 0.02 s step with player speed 2 and clip speed 0.5 advances the clip
  // by 0.02 s.
  t_ += time().deltaTime * speed * c->speed;
  if (t_ >= c->length) {
    if (c->loop) {
      // Keeps the overshoot so that the loop holds its rhythm: with length 0.6, a time of 0.65
      // continues at 0.05.
      t_ = std::fmod(t_, c->length);
    } else {
      // The time is set to the exact end and Apply still runs below, so a long step does not skip
      // the final pose.
      t_ = c->length;
      playing_ = false;
    }
  }
  Apply(*c, t_);
}

// With keys at 0, 0.3 and 0.6 whose z is 0, 40 and 0, t = 0.15 lies halfway between the first two
// and gives 20. Rotations are mixed per axis as plain numbers, so going from 350 to 10 degrees
// passes through 180 and not through 0.
Vec3 SampleTrack(const AnimationTrack& tr, float t) {
  const auto& k = tr.keys;
  if (k.empty()) return Vec3(0);
  // These two early returns leave t strictly between the first and last key times, so the search
  // below finds a key that has another one before it.
  if (t <= k.front()[0]) return Vec3(k.front()[1], k.front()[2], k.front()[3]);
  if (t >= k.back()[0]) return Vec3(k.back()[1], k.back()[2], k.back()[3]);
  // The first key after t; times never go back (checked at load).
  const auto it = std::upper_bound(
      k.begin(), k.end(), t, [](float x, const std::array<float, 4>& key) { return x < key[0]; });
  const auto& b = *it;
  const auto& a = *(it - 1);
  // With keys in order, a[0] <= t < b[0], so the span is positive and u runs from 0 up to but not
  // including 1.
  const float span = b[0] - a[0];
  const float u = span > 0 ? (t - a[0]) / span : 1;
  return glm::mix(Vec3(a[1], a[2], a[3]), Vec3(b[1], b[2], b[3]), u);
}

// Targets are looked up by path on each call, so objects added or renamed during play are picked
// up, and a track whose target is absent is skipped without a log line. Properties without a track
// keep what they had. If two tracks drive the same property of one object, the later one wins.
void AnimationPlayer::Apply(const AnimationClip& c, float t) {
  for (const auto& tr : c.tracks) {
    SceneObject* target =
        tr.path.empty() || tr.path == "." ? &object() : object().FindChild(tr.path);
    if (!target || tr.keys.empty()) continue;
    const Vec3 v = SampleTrack(tr, t);
    if (tr.property == "position")
      target->SetLocalPosition(v);
    else if (tr.property == "rotation")
      target->SetLocalEulerAngles(v);
    else
      target->SetLocalScale(v);
  }
}

}  // namespace yw
