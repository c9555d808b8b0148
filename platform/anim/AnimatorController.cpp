/*
 * Reads animator controllers from JSON, checks them, and shares the loaded ones.
 * LoadAnimatorController finds the file and keeps a cache; ParseAnimatorController reads the
 * parameters first, then each layer through ParseLayer, which passes conditions to ParseCondition.
 * Names are turned into indexes along the way, so the order matters: a name can be resolved only
 * after its list has been read. The parsing functions return an error text, empty on success, and
 * the first error ends the parse. The state machine uses the resulting indexes without checks and
 * so depends on the validation done here.
 */
#include "platform/anim/AnimatorController.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/scenefile/SceneFile.h"

namespace yw {

int AnimLayer::FindState(const std::string& n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

// Accepts either the hash of "Layer.State" or that of the state name alone. The first state that
// matches wins; -1 means none.
int AnimLayer::FindStateHash(int hash) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].fullPathHash == hash || states[i].shortNameHash == hash)
      return static_cast<int>(i);
  return -1;
}

namespace {

// The field codecs need a resolver argument; this one answers every object reference with an
// error.
struct NoRefs : RefResolver {
  SceneObject* ResolveObject(const std::string&, std::string& e) const override {
    e = "a controller holds no object references";
    return nullptr;
  }
};

// Rejects keys outside the allowed list, so a misspelt optional key gives an error instead of
// silently leaving a default in place. `where` is the prefix that tells the reader which element
// is meant.
std::string Keys(const Json& j, std::initializer_list<const char*> allowed,
                 const std::string& where) {
  if (!j.is_object()) return where + "expected an object";
  for (auto& [k, v] : j.items()) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || k == a;
    if (!ok) return where + "unknown key \"" + k + "\"";
  }
  return {};
}

// A missing optional key leaves `out` untouched, so callers put the default there beforehand. A
// key that is present must hold non-empty text, even when it is optional.
std::string Text(const Json& j, const char* key, std::string& out, const std::string& where,
                 bool required) {
  if (!j.contains(key)) return required ? where + "needs \"" + key + "\"" : std::string();
  if (!j[key].is_string() || j[key].get<std::string>().empty())
    return where + "\"" + key + "\" must be a non-empty text";
  out = j[key].get<std::string>();
  return {};
}

// A missing key is no error and leaves the default already in `out`.
std::string Number(const Json& j, const char* key, float& out, const std::string& where) {
  if (!j.contains(key)) return {};
  const std::string e = FieldCodec<float>::FromJson(out, j[key], NoRefs());
  return e.empty() ? e : where + key + ": " + e;
}

// Needs the parameters already in `c`, since it stores the parameter's index, not its name.
// Without a mode the condition is "if".
std::string ParseCondition(const Json& j, const AnimatorController& c, AnimCondition& out,
                           const std::string& where) {
  if (auto e = Keys(j, {"parameter", "mode", "threshold"}, where); !e.empty()) return e;
  std::string param, mode = "if";
  if (auto e = Text(j, "parameter", param, where, true); !e.empty()) return e;
  if (auto e = Text(j, "mode", mode, where, false); !e.empty()) return e;
  if (auto e = Number(j, "threshold", out.threshold, where); !e.empty()) return e;
  int index = -1;
  for (size_t i = 0; i < c.parameters.size(); ++i)
    if (c.parameters[i].name == param) index = static_cast<int>(i);
  if (index < 0) return where + "no parameter named \"" + param + "\"";
  out.parameter = index;
  const AnimParamType t = c.parameters[static_cast<size_t>(index)].type;
  const bool isBool = t == AnimParamType::Bool, isTrigger = t == AnimParamType::Trigger;
  const bool isNumber = t == AnimParamType::Float || t == AnimParamType::Int;
  // Pairs each mode with the parameter types it suits: "greater" on a Bool is refused, and so are
  // "equals" on a Float and "ifNot" on a Trigger. This matters at run time, where the mode decides
  // which of the parameter's fields is read.
  struct M {
    const char* name;
    AnimCondition::Mode mode;
    bool fits;
  } modes[] = {{"if", AnimCondition::If, isBool || isTrigger},
               {"ifNot", AnimCondition::IfNot, isBool},
               {"greater", AnimCondition::Greater, isNumber},
               {"less", AnimCondition::Less, isNumber},
               {"equals", AnimCondition::Equals, t == AnimParamType::Int},
               {"notEqual", AnimCondition::NotEqual, t == AnimParamType::Int}};
  for (const auto& m : modes)
    if (mode == m.name) {
      if (!m.fits)
        return where + "mode \"" + mode + "\" does not fit the " + AnimParamTypeName(t) + " \"" +
               param + "\"";
      out.mode = m.mode;
      return {};
    }
  return where + "mode must be if, ifNot, greater, less, equals or notEqual";
}

// States are read before defaultState and transitions, because both refer to states by name and
// are stored as indexes into out.states. On an error `out` may be partly filled, and the caller
// discards it.
std::string ParseLayer(const Json& j, const AnimatorController& c, AnimLayer& out) {
  std::string where = "layer: ";
  if (auto e = Keys(j, {"name", "weight", "defaultState", "states", "transitions"}, where);
      !e.empty())
    return e;
  if (auto e = Text(j, "name", out.name, where, true); !e.empty()) return e;
  where = "layer \"" + out.name + "\": ";
  if (auto e = Number(j, "weight", out.weight, where); !e.empty()) return e;
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(out.weight >= 0 && out.weight <= 1)) return where + "weight must be within 0..1";
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
    return where + "needs \"states\", a list of at least one state";
  for (const auto& sj : j["states"]) {
    AnimState s;
    if (auto e = Keys(sj, {"name", "clip", "speed", "speedParameter"}, where + "state: ");
        !e.empty())
      return e;
    if (auto e = Text(sj, "name", s.name, where + "state: ", true); !e.empty()) return e;
    const std::string sw = where + "state \"" + s.name + "\": ";
    // Tested before the state is added, so it cannot match itself. Unique names keep the lookups
    // by name below unambiguous.
    if (out.FindState(s.name) >= 0) return sw + "named twice";
    if (auto e = Text(sj, "clip", s.clip, sw, true); !e.empty()) return e;
    if (auto e = Number(sj, "speed", s.speed, sw); !e.empty()) return e;
    std::string sp;
    if (auto e = Text(sj, "speedParameter", sp, sw, false); !e.empty()) return e;
    if (!sp.empty()) {
      // The type is part of the match: a parameter with the right name that is not a Float is
      // reported as not found. StateSpeed relies on this when it reads the float value.
      for (size_t i = 0; i < c.parameters.size(); ++i)
        if (c.parameters[i].name == sp && c.parameters[i].type == AnimParamType::Float)
          s.speedParameter = static_cast<int>(i);
      if (s.speedParameter < 0) return sw + "no float parameter named \"" + sp + "\"";
    }
    // In a layer "Base", the state "Walk" gets the hashes of "Base.Walk" and "Walk", and scripts
    // may use either.
    s.fullPathHash = AnimationHash(out.name + "." + s.name);
    s.shortNameHash = AnimationHash(s.name);
    out.states.push_back(std::move(s));
  }
  // The first state listed is the default unless the file names another.
  std::string def = out.states.front().name;
  if (auto e = Text(j, "defaultState", def, where, false); !e.empty()) return e;
  out.defaultState = out.FindState(def);
  if (out.defaultState < 0) return where + "defaultState: no state named \"" + def + "\"";
  if (j.contains("transitions")) {
    if (!j["transitions"].is_array()) return where + "transitions must be a list";
    for (const auto& tj : j["transitions"]) {
      AnimTransition t;
      const std::string tw0 = where + "transition: ";
      if (auto e = Keys(tj,
                        {"name", "from", "to", "duration", "offset", "exitTime",
                         "canTransitionToSelf", "conditions"},
                        tw0);
          !e.empty())
        return e;
      std::string from, to;
      if (auto e = Text(tj, "from", from, tw0, true); !e.empty()) return e;
      if (auto e = Text(tj, "to", to, tw0, true); !e.empty()) return e;
      // The default name, such as "Idle -> Walk", has the same form TransitionHash builds for a
      // cross-fade without a defined transition, so both give the same hash.
      t.name = from + " -> " + to;
      if (auto e = Text(tj, "name", t.name, tw0, false); !e.empty()) return e;
      const std::string tw = where + "transition \"" + t.name + "\": ";
      // -1 marks a transition that may start from any state. The word "Any" is tested before the
      // state names, so as a source it does not refer to a state called that. As a destination it
      // is looked up like other names.
      t.from = from == "Any" ? -1 : out.FindState(from);
      if (from != "Any" && t.from < 0) return tw + "from: no state named \"" + from + "\"";
      t.to = out.FindState(to);
      if (t.to < 0) return tw + "to: no state named \"" + to + "\"";
      if (auto e = Number(tj, "duration", t.duration, tw); !e.empty()) return e;
      if (auto e = Number(tj, "offset", t.offset, tw); !e.empty()) return e;
      if (!(t.duration >= 0) || !(t.offset >= 0)) return tw + "duration and offset must be >= 0";
      if (tj.contains("exitTime")) {
        // The key's presence sets the flag, so an exitTime of 0 still counts as having one.
        t.hasExitTime = true;
        if (auto e = Number(tj, "exitTime", t.exitTime, tw); !e.empty()) return e;
        if (!(t.exitTime >= 0)) return tw + "exitTime must be >= 0";
      }
      if (tj.contains("canTransitionToSelf")) {
        if (!tj["canTransitionToSelf"].is_boolean())
          return tw + "canTransitionToSelf: expected true or false";
        t.canTransitionToSelf = tj["canTransitionToSelf"].get<bool>();
      }
      if (tj.contains("conditions")) {
        if (!tj["conditions"].is_array()) return tw + "conditions must be a list";
        for (const auto& cj : tj["conditions"]) {
          AnimCondition cond;
          if (auto e = ParseCondition(cj, c, cond, tw + "condition: "); !e.empty()) return e;
          t.conditions.push_back(cond);
        }
      }
      // Nothing would ever hold it back: it would fire in every frame.
      if (t.conditions.empty() && !t.hasExitTime) return tw + "needs a condition or an exitTime";
      // Hashed only now, since the name may have been replaced by the one in the file.
      t.nameHash = AnimationHash(t.name);
      out.transitions.push_back(std::move(t));
    }
  }
  return {};
}

}  // namespace

// Works on a local controller and moves it to `out` at the very end, so a failed parse leaves
// `out` as it was.
std::string ParseAnimatorController(const Json& j, const std::string& name,
                                    AnimatorController& out) {
  AnimatorController c;
  c.name = name;
  if (auto e = Keys(j, {"parameters", "layers"}, ""); !e.empty()) return e;
  if (j.contains("parameters")) {
    std::vector<AnimParameter> params;
    const std::string e =
        FieldCodec<std::vector<AnimParameter>>::FromJson(params, j["parameters"], NoRefs());
    if (!e.empty()) return "parameters: " + e;
    // Conditions and speed parameters refer to parameters by name, so a repeated name would be
    // ambiguous; each one is compared with those before it.
    for (size_t i = 0; i < params.size(); ++i)
      for (size_t k = 0; k < i; ++k)
        if (params[i].name == params[k].name)
          return "parameters: \"" + params[i].name + "\" named twice";
    c.parameters = std::move(params);
  }
  if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
    return "needs \"layers\", a list of at least one layer";
  for (const auto& lj : j["layers"]) {
    AnimLayer layer;
    // `c` already holds the parameters here, which the layer's conditions and speeds are resolved
    // against.
    if (auto e = ParseLayer(lj, c, layer); !e.empty()) return e;
    for (const auto& l : c.layers)
      if (l.name == layer.name) return "layer \"" + layer.name + "\": named twice";
    c.layers.push_back(std::move(layer));
  }
  out = std::move(c);
  return {};
}

// Returns the cached controller while somebody still holds it and the file's time stamp is
// unchanged; otherwise reads the file again. On failure it returns null and sets `error`.
std::shared_ptr<const AnimatorController> LoadAnimatorController(const std::string& assetsDir,
                                                                 const std::string& name,
                                                                 std::string& error) {
  // A name, not a path: controllers stay inside the assets' controllers folder.
  bool plain = !name.empty();
  for (char ch : name)
    plain = plain && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-');
  if (!plain) {
    error = "controller \"" + name + "\": a name of letters, digits, '_' and '-'";
    return nullptr;
  }
  const std::string path = assetsDir + "/controllers/" + name + ".json";
  std::error_code ec;
  // The error_code form reports a missing file without throwing; the cache is then skipped and the
  // read below supplies the message. The stamp is taken before the text is read, so a file changed
  // in between is cached under its older stamp and gets read again next time.
  const auto stamp = std::filesystem::last_write_time(path, ec);
  static std::mutex mu;
  struct Cached {
    // A weak pointer, so the cache does not keep controllers alive: once the last user lets go,
    // lock() gives null and the next request loads the file anew.
    std::weak_ptr<const AnimatorController> controller;
    std::filesystem::file_time_type stamp;
  };
  static std::map<std::string, Cached> cache;
  // Held through reading and parsing as well, so threads asking for the same controller at once do
  // not parse it twice; requests for other controllers wait too.
  std::lock_guard<std::mutex> lock(mu);
  if (!ec)
    if (auto it = cache.find(path); it != cache.end() && it->second.stamp == stamp)
      if (auto c = it->second.controller.lock()) return c;
  std::string text, err;
  if (!ReadTextFile(path, text, err)) {
    error = err;
    return nullptr;
  }
  Json j;
  if (!ParseJsonText(text, j, err)) {
    error = path + ": " + err;
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  err = ParseAnimatorController(j, name, *c);
  if (!err.empty()) {
    error = path + ": " + err;
    return nullptr;
  }
  // Reached only after a successful parse, so a broken edit does not replace the earlier entry.
  // Users of an older version keep theirs; the new one goes to later requests.
  cache[path] = Cached{c, stamp};
  return c;
}

// JSON null clears the reference. On any error `c` keeps the controller it had, because it is
// assigned only after loading has succeeded.
std::string FieldCodec<ControllerRef>::FromJson(ControllerRef& c, const Json& j,
                                                const RefResolver& r) {
  if (j.is_null()) {
    c.controller.reset();
    return {};
  }
  if (!j.is_string()) return "expected a controller name, got " + j.dump();
  const std::string* dir = r.assetsDir();
  // The resolver supplies the assets folder; one without it, as when the value does not come from
  // a scene file, cannot turn a name into a controller.
  if (!dir) return "controllers are named in scene files only";
  std::string error;
  auto loaded = LoadAnimatorController(*dir, j.get<std::string>(), error);
  if (!loaded) return error;
  c.controller = std::move(loaded);
  return {};
}

}  // namespace yw
