#include "app/runner/Script.h"

#include <cfloat>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"

namespace yw {

namespace {

// Splits a line into words; a word starting with '"' runs to its closing quote.
std::vector<std::string> SplitWords(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i >= s.size()) break;
    size_t j = i;
    if (s[i] == '"') {
      ++j;
      while (j < s.size() && s[j] != '"') j += s[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, s.size());
    } else {
      while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    }
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

bool ParseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

// Numbers the runner turns into floats or frame counts must fit them.
constexpr double kMaxFrames = 1e8;  // about 19 days at 60 frames a second

bool ParseFloat(const std::string& s, double& out) {
  return ParseNumber(s, out) && std::fabs(out) <= FLT_MAX;
}

// A number already checked by CheckLine.
float Float(const std::string& s) {
  return static_cast<float>(std::strtod(s.c_str(), nullptr));
}

// The key names the window and the game use.
bool IsKeyName(const std::string& k) {
  if (k.size() == 1) return std::isupper(static_cast<unsigned char>(k[0])) || std::isdigit(k[0]);
  static const char* kNames[] = {"Space", "Escape", "Return", "Tab",  "Up", "Down",
                                 "Left",  "Right",  "Shift",  "Ctrl", "Alt"};
  for (const char* n : kNames)
    if (k == n) return true;
  return false;
}

bool IsOp(const std::string& s) {
  return s == "==" || s == "!=" || s == "<" || s == "<=" || s == ">" || s == ">=" || s == "~=";
}

// Text of everything after the first n words of a line.
std::string RestAfter(const std::string& text, size_t n) {
  size_t i = 0;
  for (size_t w = 0; w < n; ++w) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && text[i] == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      ++i;
    } else {
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    }
  }
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  std::string r = i < text.size() ? text.substr(i) : "";
  while (!r.empty() && std::isspace(static_cast<unsigned char>(r.back()))) r.pop_back();
  return r;
}

// A word as written, or the text inside its quotes.
std::string Unquote(const std::string& word) {
  if (word.size() < 2 || word.front() != '"') return word;
  const Json j = ParseValue(word);
  return j.is_string() ? j.get<std::string>() : word;
}

bool SplitTypeMember(const std::string& s, std::string& type, std::string& member) {
  const size_t dot = s.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= s.size()) return false;
  type = s.substr(0, dot);
  member = s.substr(dot + 1);
  return true;
}

// Checks the shape of a line before anything runs.
std::string CheckLine(const ScriptLine& l, const TypeRegistry& reg) {
  const auto& w = l.words;
  const std::string& c = w[0];
  auto need = [&](size_t min, size_t max) -> std::string {
    if (w.size() < min + 1 || w.size() > max + 1)
      return "\"" + c + "\" takes " +
             (min == max ? std::to_string(min)
                         : std::to_string(min) + " to " + std::to_string(max)) +
             " arguments";
    return {};
  };
  auto number = [&](size_t i) -> std::string {
    double d;
    return ParseFloat(w[i], d) ? "" : "\"" + w[i] + "\" is not a number";
  };
  auto seconds = [&](size_t i) -> std::string {
    double d;
    if (!ParseFloat(w[i], d)) return "\"" + w[i] + "\" is not a number";
    if (d < 0) return "\"" + w[i] + "\": seconds cannot be negative";
    return {};
  };
  auto key = [&](size_t i) -> std::string {
    return IsKeyName(w[i]) ? ""
                           : "unknown key \"" + w[i] +
                                 "\" (A-Z, 0-9, Space, Escape, Return, Tab, Up, Down, Left, "
                                 "Right, Shift, Ctrl, Alt)";
  };
  // A tolerance after a ~= value must not be negative.
  auto tolerance = [&]() -> std::string {
    double t;
    if (w.size() >= 6 && w[3] == "~=" && ParseNumber(w.back(), t) && t < 0)
      return "the tolerance \"" + w.back() + "\" is negative";
    return {};
  };
  std::string e;
  if (c == "wait") {
    if ((e = need(1, 1)).empty()) e = seconds(1);
  } else if (c == "frames") {
    double d;
    if ((e = need(1, 1)).empty() &&
        (!ParseNumber(w[1], d) || d < 0 || d != std::floor(d) || d > kMaxFrames))
      e = "\"" + w[1] + "\" is not a whole number of frames";
  } else if (c == "key") {
    if ((e = need(1, 1)).empty()) e = key(1);
  } else if (c == "hold") {
    if ((e = need(2, 2)).empty() && (e = key(1)).empty()) e = seconds(2);
  } else if (c == "click") {
    e = need(1, 1);
  } else if (c == "goto") {
    if ((e = need(1, 2)).empty() && w.size() == 3) e = number(2);
  } else if (c == "look") {
    if ((e = need(2, 2)).empty() && (e = number(1)).empty()) e = number(2);
  } else if (c == "move") {
    if ((e = need(3, 3)).empty())
      for (size_t i = 1; i <= 3 && e.empty(); ++i) e = number(i);
  } else if (c == "call") {
    std::string t, m;
    if (w.size() < 3) return "\"call\" needs PATH Type.Operation [ARG]";
    if (!SplitTypeMember(w[2], t, m)) return "\"" + w[2] + "\" is not Type.Operation";
    const TypeInfo* ti = reg.Find(t);
    if (!ti) return "unknown component type \"" + t + "\"";
    if (!ti->operation(m)) return "\"" + t + "\" has no operation \"" + m + "\"";
  } else if (c == "set") {
    std::string t, m;
    if (w.size() < 4) return "\"set\" needs PATH Type.field VALUE";
    if (!SplitTypeMember(w[2], t, m)) return "\"" + w[2] + "\" is not Type.field";
    const TypeInfo* ti = reg.Find(t);
    if (!ti) return "unknown component type \"" + t + "\"";
    if (!ti->field(m)) return "\"" + t + "\" has no field \"" + m + "\"";
  } else if (c == "expect") {
    if (w.size() < 3) return "\"expect\" needs more words";
    if (w[1] == "shown" || w[1] == "hidden") {
      e = need(2, 2);
    } else if (w[1] == "count") {
      if (w.size() != 5 || !IsOp(w[3])) return "expect count TAG OP N";
      e = number(4);
    } else if (w[1] == "store") {
      if (w.size() < 5 || !IsOp(w[3])) return "expect store KEY OP VALUE";
      e = tolerance();
    } else if (w[1] == "timescale") {
      if (w.size() != 4 || !IsOp(w[2])) return "expect timescale OP N";
      e = number(3);
    } else if (w[1] == "calls") {
      if (w.size() < 5 || w.size() > 6 || !IsOp(w[3])) return "expect calls METHOD OP N [ARG]";
      e = number(4);
    } else {
      std::string t, m;
      if (w.size() < 5 || !IsOp(w[3])) return "expect PATH Type.field OP VALUE [TOL]";
      if (!SplitTypeMember(w[2], t, m)) return "\"" + w[2] + "\" is not Type.field";
      const TypeInfo* ti = reg.Find(t);
      if (!ti) return "unknown component type \"" + t + "\"";
      if (!ti->field(m)) return "\"" + t + "\" has no field \"" + m + "\"";
      e = tolerance();
    }
  } else if (c == "host") {
    if (w.size() < 3) return "\"host\" needs OBJECT OPERATION [TEXT]";
  } else if (c == "scene") {
    e = need(1, 1);
  } else if (c == "restart" || c == "report") {
    e = need(0, 0);
  } else if (c == "watch") {
    if (w.size() < 2) e = "\"watch\" needs at least one PATH";
  } else {
    e = "unknown command \"" + c + "\"";
  }
  return e;
}

// A stored value for a report or a comparison; text that is not UTF-8 (a
// store written by something else) shows escaped, as "\xFF".
Json StoredJson(const StoreValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return EscapeInvalidUtf8(*s);
  return std::visit([](const auto& x) { return Json(x); }, v);
}

class ScriptResolver : public RefResolver {
 public:
  ScriptResolver(const ScriptPlayer& p, const TypeRegistry& reg) : p_(p), reg_(reg) {}
  const TypeRegistry* registry() const override { return &reg_; }
  SceneObject* ResolveObject(const std::string& path, std::string& error) const override {
    return p_.Resolve(path, error);
  }

 private:
  const ScriptPlayer& p_;
  const TypeRegistry& reg_;
};

}  // namespace

Json ParseValue(const std::string& text) {
  Json j;
  std::string err;
  if (!text.empty() && ParseJsonText(text, j, err)) return j;
  return Json(text);
}

ScriptPlayer::ScriptPlayer(GameSession& session, float dt, std::ostream& out)
    : session_(session), dt_(dt), out_(out) {}

bool ScriptPlayer::Load(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text, error)) return false;
  return LoadText(text, error);
}

bool ScriptPlayer::LoadText(const std::string& text, std::string& error) {
  lines_.clear();
  std::istringstream in(text);
  std::string raw;
  int n = 0;
  while (std::getline(in, raw)) {
    ++n;
    std::string s;
    bool inQuote = false;
    for (size_t i = 0; i < raw.size(); ++i) {
      const char ch = raw[i];
      if (inQuote && ch == '\\' && i + 1 < raw.size()) {  // an escaped character in a quote
        s += ch;
        s += raw[++i];
        continue;
      }
      if (ch == '"') inQuote = !inQuote;
      // '#' starts a comment at the start of a line or before a space; "#Tag" is a word.
      const bool lineStart = s.find_first_not_of(" \t") == std::string::npos;
      const bool beforeSpace =
          i + 1 >= raw.size() || std::isspace(static_cast<unsigned char>(raw[i + 1]));
      if (ch == '#' && !inQuote &&
          (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1]))) &&
          (lineStart || beforeSpace))
        break;
      s += ch;
    }
    if (!s.empty() && s.back() == '\r') s.pop_back();
    if (inQuote) {
      error = "line " + std::to_string(n) + ": a quote is not closed";
      return false;
    }
    ScriptLine l{n, s, SplitWords(s)};
    if (l.words.empty()) continue;
    const std::string e = CheckLine(l, session_.engine().registry());
    if (!e.empty()) {
      error = "line " + std::to_string(n) + ": " + e;
      return false;
    }
    lines_.push_back(std::move(l));
  }
  return true;
}

SceneObject* ScriptPlayer::Resolve(const std::string& path, std::string& error) const {
  Engine& e = session_.engine();
  if (path.empty()) {
    error = "empty path";
    return nullptr;
  }
  // OBJECT:Type.field first, so OBJECT may itself be "@Type" or "#Tag".
  const size_t colon = path.find(':');
  if (colon != std::string::npos) {
    SceneObject* o = Resolve(path.substr(0, colon), error);
    if (!o) return nullptr;
    std::string type, field;
    if (!SplitTypeMember(path.substr(colon + 1), type, field)) {
      error = "\"" + path + "\": expected OBJECT:Type.field";
      return nullptr;
    }
    Component* c = o->GetComponentByType(type);
    const TypeInfo* t = session_.engine().registry().Find(type);
    const FieldInfo* f = t ? t->field(field) : nullptr;
    if (!c || !f) {
      error = "\"" + path + "\": no field " + type + "." + field + " on " + o->Path();
      return nullptr;
    }
    const Json v = f->get(*c);
    if (!v.is_string()) {
      error = "\"" + path + "\" is not set";
      return nullptr;
    }
    SceneObject* target = e.FindByPath(v.get<std::string>());
    if (!target) error = "\"" + path + "\" names \"" + v.get<std::string>() + "\", which is gone";
    return target;
  }
  if (path[0] == '@') {
    Component* c = e.FindComponentByType(path.substr(1));
    if (!c) error = "no object carries a " + path.substr(1);
    return c ? &c->object() : nullptr;
  }
  if (path[0] == '#') {
    const auto objs = e.FindAllWithTag(path.substr(1));
    SceneObject* player = session_.Player();
    SceneObject* best = nullptr;
    float bestD = 0;
    for (auto* o : objs) {
      const float d = player ? glm::length(o->position() - player->position()) : 0;
      if (!best || d < bestD || (d == bestD && o->id() < best->id())) {
        best = o;
        bestD = d;
      }
    }
    if (!best) error = "no shown object tagged \"" + path.substr(1) + "\"";
    return best;
  }
  SceneObject* o = e.FindByPath(path);
  if (!o) o = e.Find(path);
  if (!o) error = "no object at \"" + path + "\"";
  return o;
}

ScriptPlayer::Result ScriptPlayer::Failed(const ScriptLine& l, const std::string& why) {
  std::cerr << "expect failed at line " << l.number << ": " << l.text << "\n  " << why << "\n";
  exitCode_ = 1;
  return Result::Fail;
}

ScriptPlayer::Result ScriptPlayer::Broken(const ScriptLine& l, const std::string& why) {
  std::cerr << "line " << l.number << ": " << why << "\n  " << l.text << "\n";
  exitCode_ = 2;
  return Result::Error;
}

void ScriptPlayer::RunFrame() {
  Input& in = session_.engine().input();
  in.BeginFrame();
  for (auto& k : keysToRelease_) in.ReleaseKey(k);
  keysToRelease_.clear();
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->second <= 0) {
      in.ReleaseKey(it->first);
      it = held_.erase(it);
    } else {
      in.PressKey(it->first);
      --it->second;
      ++it;
    }
  }
  session_.Frame(dt_);
}

bool ScriptPlayer::PlaceInFront(SceneObject* target, float distance, std::string& error) {
  SceneObject* player = session_.Player();
  if (!player) {
    error = "the scene has no player (no FirstPersonController)";
    return false;
  }
  auto* fpc = player->GetComponent<FirstPersonController>();
  auto* look = player->GetComponent<MouseLook>();
  const Vec3 tp = target->position();
  Vec3 away = player->position() - tp;
  away.y = 0;
  if (glm::length(away) < 1e-3f) {
    away = -target->forward();
    away.y = 0;
    if (glm::length(away) < 1e-3f) away = Vec3(0, 0, -1);
  }
  away = glm::normalize(away);
  Vec3 pos = tp + away * distance;
  pos.y = player->position().y;
  fpc->Teleport(pos);
  if (look) {
    SceneObject* cam = look->camera.get();
    const Vec3 eye = cam ? cam->position() : pos;
    const Vec2 yp = YawPitchToward(tp - eye);
    look->SetView(yp.x, yp.y);
  }
  return true;
}

ScriptPlayer::Result ScriptPlayer::Execute(const ScriptLine& l) {
  const auto& w = l.words;
  const std::string& c = w[0];
  Engine& e = session_.engine();
  std::string err;
  if (c == "wait" || c == "frames") {
    const double v = std::strtod(w[1].c_str(), nullptr);
    const double frames = c == "wait" ? std::round(v / dt_) : v;
    if (frames > kMaxFrames) return Broken(l, "too many frames to run");
    framesLeft_ = static_cast<int>(frames);
    return framesLeft_ > 0 ? Result::Frame : Result::Next;
  }
  if (c == "key") {
    held_.emplace_back(w[1], 1);
    framesLeft_ = 1;
    return Result::Frame;
  }
  if (c == "hold") {
    const double span = std::round(std::strtod(w[2].c_str(), nullptr) / dt_);
    if (span > kMaxFrames) return Broken(l, "too many frames to run");
    const int frames = std::max(1, static_cast<int>(span));
    held_.emplace_back(w[1], frames);
    framesLeft_ = frames;
    return Result::Frame;
  }
  if (c == "click") {
    SceneObject* o = Resolve(w[1], err);
    if (!o) return Broken(l, err);
    auto* b = o->GetComponent<Button>();
    if (!b) return Broken(l, "\"" + o->Path() + "\" is not a button");
    if (!o->activeInHierarchy() || !b->enabled())
      return Failed(l, "button \"" + o->Path() + "\" is not shown");
    b->Click();
    framesLeft_ = 1;
    return Result::Frame;
  }
  if (c == "goto") {
    SceneObject* o = Resolve(w[1], err);
    if (!o) return Broken(l, err);
    if (!PlaceInFront(o, w.size() > 2 ? Float(w[2]) : 1.5f, err)) return Broken(l, err);
    return Result::Next;
  }
  if (c == "look" || c == "move") {
    SceneObject* player = session_.Player();
    if (!player) return Broken(l, "the scene has no player (no FirstPersonController)");
    if (c == "look") {
      auto* look = player->GetComponent<MouseLook>();
      if (!look) return Broken(l, "the player has no MouseLook");
      look->SetView(Float(w[1]), Float(w[2]));
    } else {
      player->GetComponent<FirstPersonController>()->Teleport(
          Vec3(Float(w[1]), Float(w[2]), Float(w[3])));
    }
    return Result::Next;
  }
  if (c == "call" || c == "set") {
    SceneObject* o = Resolve(w[1], err);
    if (!o) return Broken(l, err);
    std::string type, member;
    SplitTypeMember(w[2], type, member);
    Component* comp = o->GetComponentByType(type);
    if (!comp) return Broken(l, "\"" + o->Path() + "\" has no " + type);
    const TypeRegistry& reg = e.registry();
    const std::string rest = RestAfter(l.text, 3);
    if (c == "call") {
      err = reg.Call(*comp, member, rest.empty() ? Json() : ParseValue(rest));
    } else {
      ScriptResolver resolver(*this, reg);
      err = reg.Find(type)->field(member)->set(*comp, ParseValue(rest), resolver);
    }
    if (!err.empty()) return Broken(l, err);
    return Result::Next;
  }
  if (c == "expect") return Expect(l);
  if (c == "host") {
    // As the host would send it: delivered at the start of the next frame.
    Json text = ParseValue(RestAfter(l.text, 3));
    session_.host().messages().Post(
        {Unquote(w[1]), Unquote(w[2]), text.is_string() ? text.get<std::string>() : text.dump()});
    return Result::Next;
  }
  if (c == "scene") {
    if (!e.LoadScene(w[1])) return Broken(l, "scene \"" + w[1] + "\" could not be loaded");
    return Result::Next;
  }
  if (c == "restart") {
    held_.clear();
    keysToRelease_.clear();
    watched_.clear();
    if (!session_.Restart(err)) return Broken(l, err);
    return Result::Next;
  }
  if (c == "watch") {
    for (size_t i = 1; i < w.size(); ++i) watched_.push_back(w[i]);
    return Result::Next;
  }
  if (c == "report") {
    out_ << Report().dump() << "\n";
    out_.flush();
    return Result::Next;
  }
  return Broken(l, "unknown command");
}

bool ScriptPlayer::Compare(const Json& a, const std::string& op, const Json& x, double tol) const {
  if (a.is_array() && x.is_array()) {
    if (op != "==" && op != "~=" && op != "!=") return false;
    bool same = a.size() == x.size();
    for (size_t i = 0; same && i < a.size(); ++i)
      same = Compare(a[i], op == "!=" ? "==" : op, x[i], tol);
    return op == "!=" ? !same : same;
  }
  if (a.is_number() && x.is_number()) {
    const double av = a.get<double>(), xv = x.get<double>();
    const double eps = 1e-5 * std::max({1.0, std::fabs(av), std::fabs(xv)});
    if (op == "==") return std::fabs(av - xv) <= eps;
    if (op == "!=") return std::fabs(av - xv) > eps;
    if (op == "<") return av < xv;
    if (op == "<=") return av <= xv + eps;
    if (op == ">") return av > xv;
    if (op == ">=") return av >= xv - eps;
    if (op == "~=") return std::fabs(av - xv) <= tol;
    return false;
  }
  // A text compared with a non-text value compares with its JSON text ("1" == 1).
  if (a.is_string() && !x.is_string()) return Compare(a, op, Json(x.dump()), tol);
  if (op == "==" || op == "~=") return a == x;
  if (op == "!=") return a != x;
  return false;
}

ScriptPlayer::Result ScriptPlayer::Expect(const ScriptLine& l) {
  const auto& w = l.words;
  Engine& e = session_.engine();
  std::string err;
  if (w[1] == "shown" || w[1] == "hidden") {
    SceneObject* o = Resolve(w[2], err);
    const bool shown = o && o->activeInHierarchy();
    if (!o && w[1] == "shown") return Failed(l, err);
    if (shown != (w[1] == "shown"))
      return Failed(l, "\"" + (o ? o->Path() : w[2]) + "\" is " + (shown ? "shown" : "hidden"));
    return Result::Next;
  }
  if (w[1] == "timescale") {
    const Json actual = static_cast<double>(e.time().timeScale);
    if (!Compare(actual, w[2], Json(std::strtod(w[3].c_str(), nullptr)), 0))
      return Failed(l, "the game-time scale is " + actual.dump());
    return Result::Next;
  }
  if (w[1] == "calls") {
    std::optional<std::string> arg;
    if (w.size() == 6) {
      const Json a = ParseValue(w[5]);
      arg = a.is_string() ? a.get<std::string>() : a.dump();
    }
    const Json actual = static_cast<double>(session_.host().CallCount(Unquote(w[2]), arg));
    if (!Compare(actual, w[3], Json(std::strtod(w[4].c_str(), nullptr)), 0))
      return Failed(l,
                    "calls to " + w[2] + (arg ? "(\"" + *arg + "\")" : "") + ": " + actual.dump());
    return Result::Next;
  }
  if (w[1] == "count") {
    const Json actual = static_cast<double>(e.CountWithTag(w[2]));
    if (!Compare(actual, w[3], Json(std::strtod(w[4].c_str(), nullptr)), 0))
      return Failed(l, "count of \"" + w[2] + "\" is " + actual.dump());
    return Result::Next;
  }
  double tol = 0.01;
  std::string valueText = RestAfter(l.text, 4);
  if (w[3] == "~=" && w.size() >= 6) {
    double t;
    if (ParseNumber(w.back(), t)) {
      tol = t;
      valueText = RestAfter(l.text, 4);
      valueText = valueText.substr(0, valueText.size() - w.back().size());
      while (!valueText.empty() && std::isspace(static_cast<unsigned char>(valueText.back())))
        valueText.pop_back();
    }
  }
  const Json expected = ParseValue(valueText);
  Json actual;
  if (w[1] == "store") {
    SettingsStore& s = session_.store();
    if (!s.HasKey(w[2])) {
      actual = expected.is_string() ? Json("") : Json(0);
    } else {
      for (const auto& [k, v] : s.Entries())
        if (k == w[2]) actual = StoredJson(v);
    }
  } else {
    SceneObject* o = Resolve(w[1], err);
    if (!o) return Failed(l, err);
    std::string type, member;
    SplitTypeMember(w[2], type, member);
    Component* comp = o->GetComponentByType(type);
    if (!comp) return Failed(l, "\"" + o->Path() + "\" has no " + type);
    actual = session_.engine().registry().Find(type)->field(member)->get(*comp);
  }
  if (!Compare(actual, w[3], expected, tol)) return Failed(l, "actual value: " + actual.dump());
  return Result::Next;
}

Json ScriptPlayer::ObjectReport(SceneObject* o) const {
  Json j;
  j["shown"] = o->activeInHierarchy();
  const Vec3 p = o->position();
  j["position"] = {p.x, p.y, p.z};
  j["tag"] = o->tag();
  Json comps = Json::object();
  Json labels = Json::object();
  for (const auto& c : o->components()) {
    if (c->removed()) continue;
    const TypeInfo* t = session_.engine().registry().Find(c->typeName());
    if (!t) continue;
    Json f = Json::object();
    for (const auto& fi : t->fields) {
      f[fi.name] = fi.get(*c);
      // The designer's texts for the setting, where it has any.
      if (fi.label.empty() && fi.hint.empty() && fi.header.empty()) continue;
      Json& l = labels[c->typeName()][fi.name];
      if (!fi.label.empty()) l["label"] = fi.label;
      if (!fi.hint.empty()) l["hint"] = fi.hint;
      if (!fi.header.empty()) l["header"] = fi.header;
    }
    comps[c->typeName()] = f;
  }
  j["components"] = comps;
  if (!labels.empty()) j["labels"] = labels;
  return j;
}

Json ScriptPlayer::Report() const {
  Engine& e = session_.engine();
  Json j;
  j["frame"] = e.time().frameCount;
  j["time"] = e.time().time;
  j["scene"] = e.activeScene();
  Json store = Json::object();
  for (const auto& [k, v] : session_.store().Entries()) store[EscapeInvalidUtf8(k)] = StoredJson(v);
  j["store"] = store;
  Json watched = Json::object();
  for (const auto& path : watched_) {
    std::string err;
    SceneObject* o = Resolve(path, err);
    watched[path] = o ? ObjectReport(o) : Json(nullptr);
  }
  j["watched"] = watched;
  return j;
}

bool ScriptPlayer::Step(int& exitCode) {
  while (!done_) {
    if (framesLeft_ > 0) {
      --framesLeft_;
      RunFrame();
      return true;
    }
    if (pc_ >= lines_.size()) {
      done_ = true;
      break;
    }
    const ScriptLine& l = lines_[pc_++];
    const Result r = Execute(l);
    if (r == Result::Fail || r == Result::Error) {
      done_ = true;
      break;
    }
  }
  exitCode = exitCode_;
  return false;
}

int ScriptPlayer::RunAll() {
  int code = 0;
  while (Step(code)) {
  }
  return code;
}

}  // namespace yw
