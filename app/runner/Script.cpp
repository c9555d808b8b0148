/*
 * Reads a runner script, checks it whole, then plays it against a GameSession. LoadText cuts lines
 * into words and runs each command's check from the table in Commands, so the Run functions and
 * Expect can rely on word counts and member names. Step executes lines one after another until one
 * asks for frames; RunFrame then turns the pending held_ and axes_ entries into input and advances
 * the session. A failed expectation ends the run with exit code 1, a line that cannot be carried
 * out with 2. The session must be started before a script is loaded.
 */
#include "app/runner/Script.h"

#include "app/runner/ScriptInput.h"
#include "app/runner/ScriptReport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiHitTest.h"

namespace yw {

namespace {

// Numbers are strict decimals (ScriptInput.h): no hex, "inf" or "nan".
bool ParseNumber(const std::string& s, double& out) {
  return ParseDecimal(s, out);
}

// Why word `s` is not a number: out of range, or not one at all.
std::string NotANumber(const std::string& s) {
  double d;
  bool outOfRange = false;
  ParseDecimal(s, d, &outOfRange);
  return "\"" + s + "\" " + (outOfRange ? "is out of range" : "is not a number");
}

// A VALUE (JSON when it parses, else text) holding a number beyond the range
// of a double is refused rather than read as a text.
std::string ValueInRange(const std::string& text) {
  Json j;
  std::string err;
  // Text that fails to parse is normally fine, as a VALUE may be plain words. The out-of-range
  // case is told apart by the parser's message, so a change of that wording would let such numbers
  // through as texts.
  if (text.empty() || ParseJsonText(text, j, err) ||
      err.find(" is out of range") == std::string::npos)
    return {};
  // Drops the parser's own line note, since LoadText puts the script's line number in front;
  // without such a note, npos keeps the whole message.
  const size_t line = err.find(" (line ");
  return "the value " + text.substr(0, 40) + ": " + err.substr(0, line);
}

// Numbers the runner turns into floats or frame counts must fit them.
constexpr double kMaxFrames = 1e8;  // about 19 days at 60 frames a second

bool ParseFloat(const std::string& s, double& out) {
  return ParseNumber(s, out) && std::fabs(out) <= FLT_MAX;
}

// A number already checked when the line was read.
float Float(const std::string& s) {
  return static_cast<float>(std::strtod(s.c_str(), nullptr));
}

// "Mouse0" (left), "Mouse1" (right), "Mouse2" (middle): held like keys.
int MouseButton(const std::string& k) {
  // "Mouse1" gives 1; "Mouse3", "Mouse" and other names give -1, meaning not a mouse button.
  return k.size() == 6 && k.rfind("Mouse", 0) == 0 && k[5] >= '0' && k[5] <= '2' ? k[5] - '0' : -1;
}

// The key names the window and the game use.
bool IsKeyName(const std::string& k) {
  // Letters count only in upper case: "W" is a key name, "w" is not.
  if (k.size() == 1) return std::isupper(static_cast<unsigned char>(k[0])) || std::isdigit(k[0]);
  static const char* kNames[] = {"Space", "Escape", "Return", "Tab",  "Up", "Down",
                                 "Left",  "Right",  "Shift",  "Ctrl", "Alt"};
  for (const char* n : kNames)
    if (k == n) return true;
  return MouseButton(k) >= 0;
}

bool IsOp(const std::string& s) {
  return s == "==" || s == "!=" || s == "<" || s == "<=" || s == ">" || s == ">=" || s == "~=";
}

bool IsSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A word as written, or the text inside its quotes.
std::string Unquote(const std::string& word) {
  if (word.size() < 2 || word.front() != '"') return word;
  // An opening quote does not make the word a valid JSON string: with text after the closing quote
  // it fails to parse and comes back as written.
  const Json j = ParseValue(word);
  return j.is_string() ? j.get<std::string>() : word;
}

bool SplitTypeMember(const std::string& s, std::string& type, std::string& member) {
  const size_t dot = s.find('.');
  // Splits at the first dot, so "A.b.c" gives "A" and "b.c"; a dot at either end is refused
  // because one half would be empty.
  if (dot == std::string::npos || dot == 0 || dot + 1 >= s.size()) return false;
  type = s.substr(0, dot);
  member = s.substr(dot + 1);
  return true;
}

// The checks a line's arguments share; each gives "" or what is wrong.
struct LineCheck {
  const ScriptLine& line;
  const TypeRegistry& registry;
  const std::vector<std::string>& w = line.words;

  std::string Need(size_t min, size_t max) const {
    if (w.size() < min + 1 || w.size() > max + 1)
      return "\"" + w[0] + "\" takes " +
             (min == max ? std::to_string(min)
                         : std::to_string(min) + " to " + std::to_string(max)) +
             " arguments";
    return {};
  }
  std::string Number(size_t i) const {
    double d;
    return ParseFloat(w[i], d) ? "" : NotANumber(w[i]);
  }
  std::string Seconds(size_t i) const {
    double d;
    if (!ParseFloat(w[i], d)) return NotANumber(w[i]);
    if (d < 0) return "\"" + w[i] + "\": seconds cannot be negative";
    return {};
  }
  std::string Key(size_t i) const {
    return IsKeyName(w[i]) ? ""
                           : "unknown key \"" + w[i] +
                                 "\" (A-Z, 0-9, Space, Escape, Return, Tab, Up, Down, Left, "
                                 "Right, Shift, Ctrl, Alt)";
  }
  // A tolerance after a ~= value must not be negative.
  std::string Tolerance() const {
    double t;
    // These are the conditions under which Expect takes the last word as a tolerance; the two have
    // to agree, or a negative tolerance could reach the comparison.
    if (w.size() >= 6 && w[3] == "~=" && ParseNumber(w.back(), t) && t < 0)
      return "the tolerance \"" + w.back() + "\" is negative";
    return {};
  }
  // The VALUE from word i on, when there is one.
  std::string Value(size_t i) const { return ValueInRange(line.Rest(i)); }
  // Word i as Type.member naming a registered operation or field.
  std::string Member(size_t i, bool operation) const {
    std::string t, m;
    if (!SplitTypeMember(w[i], t, m))
      return "\"" + w[i] + "\" is not " + (operation ? "Type.Operation" : "Type.field");
    const TypeInfo* ti = registry.Find(t);
    if (!ti) return "unknown component type \"" + t + "\"";
    // RunSet and Expect follow Find(type)->field(...) without a null test; this check at load is
    // what allows it.
    if (operation ? !ti->operation(m) : !ti->field(m))
      return "\"" + t + "\" has no " + (operation ? "operation" : "field") + " \"" + m + "\"";
    return {};
  }
};

// Runs checks in turn up to the first that fails.
template <class... F>
std::string FirstError(F&&... checks) {
  // Goes left to right, and after a failure the later checks are not even called. That matters
  // because they index words whose presence the first check, such as Need, has established.
  std::string e;
  ((e.empty() ? (e = checks(), 0) : 0), ...);
  return e;
}

// Lets a field set by a script name objects in the same ways as other lines do, "@Type" and "#Tag"
// included, by passing paths on to ScriptPlayer::Resolve.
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

// --- Reading lines ---------------------------------------------------------------

bool TokenizeLine(const std::string& raw, ScriptLine& line, std::string& error) {
  // Records each word with its start, so that Rest can return the raw text from a word on. For the
  // line: set a B.c "x y" # note, the words are set, a, B.c and "x y", the starts are 0, 4, 6 and
  // 10, and the text ends before the comment, so Rest(3) is "x y". The quotes stay part of the
  // word.
  line.words.clear();
  line.starts.clear();
  const size_t n = raw.size();
  size_t textEnd = n;
  size_t i = 0;
  for (;;) {
    while (i < n && IsSpace(raw[i])) ++i;
    if (i >= n) break;
    // '#' starts a comment as the line's first word or as a word of its own;
    // "#Tag" further on is a word.
    if (raw[i] == '#' && (line.words.empty() || i + 1 >= n || IsSpace(raw[i + 1]))) {
      textEnd = i;
      break;
    }
    size_t j = i;
    bool inQuote = false;
    while (j < n && (inQuote || !IsSpace(raw[j]))) {
      // Skips the backslash and the character after it, so that an escaped quote does not close
      // the quoted text.
      if (inQuote && raw[j] == '\\' && j + 1 < n) {  // an escaped character in a quote
        j += 2;
        continue;
      }
      if (raw[j] == '"') inQuote = !inQuote;
      ++j;
    }
    if (inQuote) {
      error = "a quote is not closed";
      return false;
    }
    line.words.push_back(raw.substr(i, j - i));
    line.starts.push_back(i);
    i = j;
  }
  line.text = raw.substr(0, textEnd);
  while (!line.text.empty() && IsSpace(line.text.back())) line.text.pop_back();
  return true;
}

std::string ScriptLine::Rest(size_t n) const {
  // Uses the raw text and not joined words, because a JSON value such as [1, 2] is split into two
  // words and its spacing has to survive.
  return n < starts.size() ? text.substr(starts[n]) : std::string();
}

Json ParseValue(const std::string& text) {
  Json j;
  std::string err;
  // An unquoted 5 becomes a number, a quoted one the text 5, and a word that is not JSON a text as
  // it stands. Empty input gives an empty text, not null.
  if (!text.empty() && ParseJsonText(text, j, err)) return j;
  return Json(text);
}

// --- Commands ----------------------------------------------------------------------

// One command word: what follows it, the check made when the script is read
// ("" or what is wrong) and what runs it.
struct ScriptPlayer::Command {
  const char* name;
  const char* arguments;
  std::string (*check)(const LineCheck&);
  Result (ScriptPlayer::*run)(const ScriptLine&);
};

namespace {

// "NAME needs ARGUMENTS" when fewer than `min` arguments follow.
std::string AtLeast(const LineCheck& c, size_t min, const char* arguments) {
  return c.w.size() < min + 1 ? "\"" + c.w[0] + "\" needs " + arguments : std::string();
}

std::string CheckExpect(const LineCheck& c) {
  const auto& w = c.w;
  // Every form has at least three words, so w[1] and w[2] can be read below; w[3] is read only
  // after the form's own size test.
  if (w.size() < 3) return "\"expect\" needs more words";
  // The keywords are matched before the general form, so an object called "shown" or "store"
  // cannot be named bare at the start of an expectation.
  if (w[1] == "shown" || w[1] == "hidden") return c.Need(2, 2);
  if (w[1] == "scene" || w[1] == "log") return std::string();
  if (w[1] == "engine") {
    if (w.size() < 5 || !IsOp(w[3])) return "expect engine FACT OP VALUE";
    return c.Tolerance();
  }
  if (w[1] == "count") {
    if (w.size() != 5 || !IsOp(w[3])) return "expect count TAG OP N";
    return c.Number(4);
  }
  if (w[1] == "store") {
    if (w.size() < 5 || !IsOp(w[3])) return "expect store KEY OP VALUE";
    return FirstError([&] { return c.Value(4); }, [&] { return c.Tolerance(); });
  }
  if (w[1] == "calls") {
    if (w.size() < 5 || w.size() > 6 || !IsOp(w[3])) return "expect calls METHOD OP N [ARG]";
    return c.Number(4);
  }
  if (w[1] == "timescale") {
    if (w.size() != 4 || !IsOp(w[2])) return "expect timescale OP N";
    return c.Number(3);
  }
  if (w.size() < 5 || !IsOp(w[3])) return "expect PATH Type.field OP VALUE [TOL]";
  return FirstError([&] { return c.Member(2, false); }, [&] { return c.Value(4); },
                    [&] { return c.Tolerance(); });
}

}  // namespace

const std::vector<ScriptPlayer::Command>& ScriptPlayer::Commands() {
  using P = ScriptPlayer;
  using C = const LineCheck&;
  // Built once and not changed afterwards, so the pointers FindCommand returns stay valid.
  static const std::vector<Command> commands = {
      {"wait", "S",
       [](C c) { return FirstError([&] { return c.Need(1, 1); }, [&] { return c.Seconds(1); }); },
       &P::RunWait},
      {"frames", "N",
       [](C c) {
         return FirstError([&] { return c.Need(1, 1); },
                           [&]() -> std::string {
                             long long n;
                             if (!ParseWholeNumber(c.w[1], static_cast<long long>(kMaxFrames), n))
                               return "\"" + c.w[1] + "\" is not a whole number of frames";
                             return {};
                           });
       },
       &P::RunWait},
      {"key", "K",
       [](C c) { return FirstError([&] { return c.Need(1, 1); }, [&] { return c.Key(1); }); },
       &P::RunKey},
      {"hold", "K S",
       [](C c) {
         return FirstError([&] { return c.Need(2, 2); }, [&] { return c.Key(1); },
                           [&] { return c.Seconds(2); });
       },
       &P::RunHold},
      {"axis", "NAME V [S]",
       [](C c) {
         return FirstError([&] { return c.Need(2, 3); }, [&] { return c.Number(2); },
                           [&] { return c.w.size() == 4 ? c.Seconds(3) : std::string(); });
       },
       &P::RunAxis},
      {"click", "PATH", [](C c) { return c.Need(1, 1); }, &P::RunClick},
      {"goto", "PATH [D]",
       [](C c) {
         return FirstError([&] { return c.Need(1, 2); },
                           [&] { return c.w.size() == 3 ? c.Number(2) : std::string(); });
       },
       &P::RunGoto},
      {"look", "YAW PITCH",
       [](C c) {
         return FirstError([&] { return c.Need(2, 2); }, [&] { return c.Number(1); },
                           [&] { return c.Number(2); });
       },
       &P::RunLook},
      {"move", "X Y Z",
       [](C c) {
         return FirstError([&] { return c.Need(3, 3); }, [&] { return c.Number(1); },
                           [&] { return c.Number(2); }, [&] { return c.Number(3); });
       },
       &P::RunMove},
      {"call", "PATH Type.Operation [ARG]",
       [](C c) {
         return FirstError([&] { return AtLeast(c, 2, "PATH Type.Operation [ARG]"); },
                           [&] { return c.Member(2, true); }, [&] { return c.Value(3); });
       },
       &P::RunCall},
      {"set", "PATH Type.field VALUE",
       [](C c) {
         return FirstError([&] { return AtLeast(c, 3, "PATH Type.field VALUE"); },
                           [&] { return c.Member(2, false); }, [&] { return c.Value(3); });
       },
       &P::RunSet},
      {"expect",
       "PATH Type.field OP VALUE [TOL] | shown PATH | hidden PATH | count TAG OP N | "
       "store KEY OP VALUE | calls METHOD OP N [ARG] | timescale OP N",
       &CheckExpect, &P::Expect},
      {"host", "OBJECT OPERATION [TEXT]",
       [](C c) {
         return FirstError([&] { return AtLeast(c, 2, "OBJECT OPERATION [TEXT]"); },
                           [&] { return c.Value(3); });
       },
       &P::RunHost},
      {"scene", "NAME", [](C c) { return c.Need(1, 1); }, &P::RunScene},
      {"restart", "", [](C c) { return c.Need(0, 0); }, &P::RunRestart},
      {"watch", "PATH...", [](C c) { return AtLeast(c, 1, "at least one PATH"); }, &P::RunWatch},
      {"report", "", [](C c) { return c.Need(0, 0); }, &P::RunReport},
  };
  return commands;
}

const ScriptPlayer::Command* ScriptPlayer::FindCommand(const std::string& name) {
  for (const Command& c : Commands())
    if (name == c.name) return &c;
  return nullptr;
}

ScriptPlayer::ScriptPlayer(GameSession& session, float dt, std::ostream& out)
    : session_(session), dt_(dt), out_(out) {}

bool ScriptPlayer::Load(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadScriptFile(path, text, error)) return false;
  return LoadText(text, error);
}

bool ScriptPlayer::LoadText(const std::string& text, std::string& error) {
  lines_.clear();
  std::istringstream in(text);
  std::string raw;
  int n = 0;
  while (std::getline(in, raw)) {
    ++n;
    ScriptLine l;
    // Blank and comment lines are counted too, so reported numbers match the file.
    l.number = n;
    // Bytes no line may hold: a NUL (it would end a word unseen) and text
    // that is not UTF-8 (it could not be reported).
    std::string e = CheckLineBytes(raw);
    // A blank line or a lone comment has no words and passes with neither check nor entry. Since
    // the whole text is gone through here, a mistake in the last line stops the script before its
    // first command runs.
    if (e.empty() && TokenizeLine(raw, l, e) && !l.words.empty()) {
      const Command* c = FindCommand(l.words[0]);
      e = c ? c->check(LineCheck{l, session_.engine().registry()})
            : "unknown command \"" + l.words[0] + "\"";
    }
    if (!e.empty()) {
      error = "line " + std::to_string(n) + ": " + e;
      return false;
    }
    if (!l.words.empty()) lines_.push_back(std::move(l));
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
  // Follows a reference field. "@ChestPanel:ChestPanel.okButton" first finds an object carrying a
  // ChestPanel, then reads its okButton as a path and looks that up. Any colon leads here, so a
  // path holding one is always read in this form.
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
    // A set reference reads as a JSON string holding the object's path; a value of another kind is
    // reported as not set.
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
      // The nearest to the player wins, and equal distances go to the lower id, so the choice does
      // not hang on the order of the list. Without a player each distance is 0 and the lowest id
      // is taken.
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
  // Code 1 stands for a game that did not behave as the script expected; Broken uses 2 for a line
  // that could not be carried out. Step ends the script after either.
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
  // Comes first, so that the presses and releases below belong to the frame about to run.
  in.BeginFrame();
  for (auto& k : keysToRelease_) in.ReleaseKey(k);
  keysToRelease_.clear();
  for (auto it = held_.begin(); it != held_.end();) {
    const int mouse = MouseButton(it->first);
    // An entry made with n is pressed for n frames and released at the start of the next one. Two
    // entries for the same key are handled in the order they were added, so an old one releases
    // before a new one presses.
    if (it->second <= 0) {
      mouse >= 0 ? in.ReleaseMouse(mouse) : in.ReleaseKey(it->first);
      it = held_.erase(it);
    } else {
      mouse >= 0 ? in.PressMouse(mouse) : in.PressKey(it->first);
      --it->second;
      ++it;
    }
  }
  for (auto it = axes_.begin(); it != axes_.end();) {
    if (it->frames <= 0) {
      // An axis does not stay at its last value: it goes back to 0 in the frame after its span. An
      // expired entry is handled before a newer one for the same name, so the newer value stands.
      in.SetAxis(it->name, 0);
      it = axes_.erase(it);
    } else {
      in.SetAxis(it->name, it->value);
      --it->frames;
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
  // Only the horizontal direction counts. For a target at (0, 1, 0), a player at (3, 1.8, 4) and
  // distance 1.5, away becomes (3, 0, 4), then (0.6, 0, 0.8), and the player lands at (0.9, 1.8,
  // 1.2).
  away.y = 0;
  // A player straight above or below the target gives no direction, and normalize would divide by
  // zero. The target's backward direction is tried next, and a fixed one if that is vertical.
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
    // Read after the teleport, so the view is aimed from the new place. Without a camera the
    // player's new position serves as the eye.
    const Vec3 eye = cam ? cam->position() : pos;
    const Vec2 yp = YawPitchToward(tp - eye);
    look->SetView(yp.x, yp.y);
  }
  return true;
}

ScriptPlayer::Result ScriptPlayer::Execute(const ScriptLine& l) {
  const Command* c = FindCommand(l.words[0]);
  if (!c) return Broken(l, "unknown command");
  return (this->*c->run)(l);
}

ScriptPlayer::Result ScriptPlayer::RunWait(const ScriptLine& l) {
  const double v = std::strtod(l.words[1].c_str(), nullptr);
  // Rounded because the division is rarely exact: 0.5 s at 1/60 s gives 30 frames. Less than half
  // a frame rounds to 0, and the script goes on without playing one.
  const double frames = l.words[0] == "wait" ? std::round(v / dt_) : v;
  if (frames > kMaxFrames) return Broken(l, "too many frames to run");
  framesLeft_ = static_cast<int>(frames);
  return framesLeft_ > 0 ? Result::Frame : Result::Next;
}

ScriptPlayer::Result ScriptPlayer::RunKey(const ScriptLine& l) {
  // A press for one frame; the release is sent in the following frame, whichever line plays it.
  held_.emplace_back(l.words[1], 1);
  framesLeft_ = 1;
  return Result::Frame;
}

ScriptPlayer::Result ScriptPlayer::RunHold(const ScriptLine& l) {
  const double span = std::round(std::strtod(l.words[2].c_str(), nullptr) / dt_);
  if (span > kMaxFrames) return Broken(l, "too many frames to run");
  // Unlike wait, a hold shorter than half a frame still lasts one, so the key is pressed at least
  // once.
  const int frames = std::max(1, static_cast<int>(span));
  held_.emplace_back(l.words[1], frames);
  framesLeft_ = frames;
  return Result::Frame;
}

ScriptPlayer::Result ScriptPlayer::RunAxis(const ScriptLine& l) {
  const std::string name = Unquote(l.words[1]);
  const float value = static_cast<float>(std::strtod(l.words[2].c_str(), nullptr));
  int frames = 1;
  if (l.words.size() == 4) {
    const double span = std::round(std::strtod(l.words[3].c_str(), nullptr) / dt_);
    if (span > kMaxFrames) return Broken(l, "too many frames to run");
    frames = std::max(1, static_cast<int>(span));
  }
  axes_.push_back({name, value, frames});
  // Takes no frame itself, unlike hold: the axis is applied during the frames that later lines
  // play, so "axis NAME 1 2" needs a wait of 2 seconds after it to have its full span.
  return Result::Next;
}

ScriptPlayer::Result ScriptPlayer::RunClick(const ScriptLine& l) {
  std::string err;
  SceneObject* o = Resolve(l.words[1], err);
  if (!o) return Broken(l, err);
  auto* b = o->GetComponent<Button>();
  if (!b) return Broken(l, "\"" + o->Path() + "\" is not a button");
  const std::string name = "button \"" + o->Path() + "\"";
  // A button in the wrong state fails as an expectation (code 1), whereas a wrong path or an
  // object without a Button, above, breaks the line (code 2).
  if (!o->shownInHierarchy() || !b->enabled()) return Failed(l, name + " is not shown");
  if (!b->interactable) return Failed(l, name + " is greyed out (not interactable)");
  // The click lands where a player's would, at the button's centre on the
  // screen the game was told of, and presses the button only if nothing
  // drawn over it takes the pointer there.
  if (session_.host().videoSecondsLeft() >= 0)
    return Failed(l, name + " is covered by the host's full-screen video");
  const Engine& engine = session_.engine();
  const Vec2 screen(static_cast<float>(engine.app().screenWidth()),
                    static_cast<float>(engine.app().screenHeight()));
  std::vector<UiItem>& items = uiItems_;
  CollectUi(engine, UiScaler{screen}, items);
  // Found by its widget, to learn where the layout put it on this screen. A rectangle from (100,
  // 40) to (300, 80) gives the click point (200, 60).
  const auto own =
      std::find_if(items.begin(), items.end(), [&](const UiItem& i) { return i.widget == b; });
  if (own == items.end()) return Failed(l, name + " is not shown");
  const Vec2 at = (own->rect.min + own->rect.max) * 0.5f;
  const auto where = [&] {
    std::ostringstream s;
    s << " at (" << at.x << ", " << at.y << ")";
    return s.str();
  };
  if (!own->rect.Contains(at)) return Failed(l, name + " has no size on the screen");
  if (!UiRect{Vec2(0), screen}.Contains(at))
    return Failed(l, name + " is off the screen" + where());
  const UiHit hit = HitAt(items, at);
  if (!hit.item) return Failed(l, name + " takes no click" + where());
  // Something else takes the pointer at that point. The message names the button that was hit, or,
  // if there is none, the widget of the item that was.
  if (hit.button != b) {
    const Widget& cover = *hit.item->widget;
    return Failed(l, name + " is covered" + where() + " by " +
                         (hit.button ? "button \"" + hit.button->object().Path() + "\""
                                     : cover.typeName() + " \"" + cover.object().Path() + "\""));
  }
  b->Click();
  framesLeft_ = 1;
  return Result::Frame;
}

ScriptPlayer::Result ScriptPlayer::RunGoto(const ScriptLine& l) {
  std::string err;
  SceneObject* o = Resolve(l.words[1], err);
  if (!o) return Broken(l, err);
  if (!PlaceInFront(o, l.words.size() > 2 ? Float(l.words[2]) : 1.5f, err)) return Broken(l, err);
  return Result::Next;
}

ScriptPlayer::Result ScriptPlayer::RunLook(const ScriptLine& l) {
  SceneObject* player = session_.Player();
  if (!player) return Broken(l, "the scene has no player (no FirstPersonController)");
  auto* look = player->GetComponent<MouseLook>();
  if (!look) return Broken(l, "the player has no MouseLook");
  look->SetView(Float(l.words[1]), Float(l.words[2]));
  return Result::Next;
}

ScriptPlayer::Result ScriptPlayer::RunMove(const ScriptLine& l) {
  SceneObject* player = session_.Player();
  if (!player) return Broken(l, "the scene has no player (no FirstPersonController)");
  // Not tested for null: Player finds the object by this very component.
  player->GetComponent<FirstPersonController>()->Teleport(
      Vec3(Float(l.words[1]), Float(l.words[2]), Float(l.words[3])));
  return Result::Next;
}

// The component a call or set line names on its object, or null after
// reporting the line broken.
Component* ScriptPlayer::Target(const ScriptLine& l, std::string& type, std::string& member) {
  std::string err;
  SceneObject* o = Resolve(l.words[1], err);
  if (!o) {
    // Broken has set the exit code and written the message, so its result is dropped and the
    // callers only return Result::Error.
    Broken(l, err);
    return nullptr;
  }
  SplitTypeMember(l.words[2], type, member);
  Component* comp = o->GetComponentByType(type);
  if (!comp) Broken(l, "\"" + o->Path() + "\" has no " + type);
  return comp;
}

ScriptPlayer::Result ScriptPlayer::RunCall(const ScriptLine& l) {
  std::string type, op;
  Component* comp = Target(l, type, op);
  if (!comp) return Result::Error;
  const std::string rest = l.Rest(3);
  // A missing argument is passed as a JSON null; ParseValue would turn it into an empty text.
  const std::string err =
      session_.engine().registry().Call(*comp, op, rest.empty() ? Json() : ParseValue(rest));
  return err.empty() ? Result::Next : Broken(l, err);
}

ScriptPlayer::Result ScriptPlayer::RunSet(const ScriptLine& l) {
  std::string type, field;
  Component* comp = Target(l, type, field);
  if (!comp) return Result::Error;
  const TypeRegistry& reg = session_.engine().registry();
  ScriptResolver resolver(*this, reg);
  const std::string err = reg.Find(type)->field(field)->set(*comp, ParseValue(l.Rest(3)), resolver);
  return err.empty() ? Result::Next : Broken(l, err);
}

ScriptPlayer::Result ScriptPlayer::RunHost(const ScriptLine& l) {
  // As the host would send it: delivered at the start of the next frame.
  const Json text = ParseValue(l.Rest(3));
  // A value that is not a string is sent as its JSON text, so an unquoted 5 arrives as "5"; a
  // missing TEXT arrives empty.
  session_.host().messages().Post({Unquote(l.words[1]), Unquote(l.words[2]),
                                   text.is_string() ? text.get<std::string>() : text.dump()});
  return Result::Next;
}

ScriptPlayer::Result ScriptPlayer::RunScene(const ScriptLine& l) {
  if (!session_.engine().LoadScene(l.words[1]))
    return Broken(l, "scene \"" + l.words[1] + "\" could not be loaded");
  return Result::Next;
}

ScriptPlayer::Result ScriptPlayer::RunRestart(const ScriptLine& l) {
  // Held keys and watched paths belong to the run that ends. The stored settings are not emptied,
  // because GameSession::Start drops newStore after its first use.
  held_.clear();
  keysToRelease_.clear();
  watched_.clear();
  std::string err;
  if (!session_.Restart(err)) return Broken(l, err);
  return Result::Next;
}

ScriptPlayer::Result ScriptPlayer::RunWatch(const ScriptLine& l) {
  // Paths are kept, not objects, and RunReport resolves them afresh, so a watch outlasts a scene
  // change.
  for (size_t i = 1; i < l.words.size(); ++i) watched_.push_back(l.words[i]);
  return Result::Next;
}

ScriptPlayer::Result ScriptPlayer::RunReport(const ScriptLine&) {
  std::vector<std::pair<std::string, const SceneObject*>> watched;
  for (const auto& path : watched_) {
    std::string err;
    // A path that resolves to nothing is still passed on, with null, instead of ending the script.
    watched.emplace_back(path, Resolve(path, err));
  }
  out_ << SessionReport(session_, watched).dump() << "\n";
  out_.flush();
  return Result::Next;
}

// Engine-wide facts a script can check: what the window and mixer read.
Json ScriptPlayer::EngineFact(const std::string& name) const {
  const Engine& e = session_.engine();
  if (name == "timeScale") return e.time().timeScale;
  if (name == "shadows") return e.renderSettings().shadows();
  if (name == "targetFrameRate") return e.app().targetFrameRate;
  if (name == "orientation") return OrientationName(e.app().orientation());
  if (name == "masterVolume") return session_.audio().masterVolume();
  return Json();
}

ScriptPlayer::Result ScriptPlayer::Expect(const ScriptLine& l) {
  const auto& w = l.words;
  Engine& e = session_.engine();
  std::string err;
  if (w[1] == "shown" || w[1] == "hidden") {
    SceneObject* o = Resolve(w[2], err);
    // A missing object counts as hidden: "expect hidden" passes for a removed object, while
    // "expect shown" fails with the reason Resolve gave.
    const bool shown = o && o->shownInHierarchy();
    if (!o && w[1] == "shown") return Failed(l, err);
    if (shown != (w[1] == "shown"))
      return Failed(l, "\"" + (o ? o->Path() : w[2]) + "\" is " + (shown ? "shown" : "hidden"));
    return Result::Next;
  }
  if (w[1] == "timescale") {
    const Json actual = static_cast<double>(e.time().timeScale);
    if (!CompareValues(actual, w[2], Json(std::strtod(w[3].c_str(), nullptr)), 0))
      return Failed(l, "the game-time scale is " + actual.dump());
    return Result::Next;
  }
  if (w[1] == "scene") {
    if (e.activeScene() != Unquote(w[2]))
      return Failed(l, "the scene is \"" + e.activeScene() + "\"");
    return Result::Next;
  }
  if (w[1] == "log") {
    // The whole rest of the line is the text, so words with spaces need no quotes, and a match
    // anywhere inside a logged line is enough.
    const std::string text = Unquote(l.Rest(2));
    size_t n = 0;
    for (const auto& line : Log::History())
      if (line.find(text) != std::string::npos) ++n;
    if (n == 0) return Failed(l, "no log line holds \"" + text + "\"");
    return Result::Next;
  }
  if (w[1] == "calls") {
    std::optional<std::string> arg;
    if (w.size() == 6) {
      // A number given as ARG is looked for as its text; without ARG the optional stays empty and
      // no argument is named.
      const Json a = ParseValue(w[5]);
      arg = a.is_string() ? a.get<std::string>() : a.dump();
    }
    const Json actual = static_cast<double>(session_.host().CallCount(Unquote(w[2]), arg));
    if (!CompareValues(actual, w[3], Json(std::strtod(w[4].c_str(), nullptr)), 0))
      return Failed(l,
                    "calls to " + w[2] + (arg ? "(\"" + *arg + "\")" : "") + ": " + actual.dump());
    return Result::Next;
  }
  if (w[1] == "count") {
    const Json actual = static_cast<double>(e.CountWithTag(w[2]));
    if (!CompareValues(actual, w[3], Json(std::strtod(w[4].c_str(), nullptr)), 0))
      return Failed(l, "count of \"" + w[2] + "\" is " + actual.dump());
    return Result::Next;
  }
  double tol = 0.01;
  std::string valueText = l.Rest(4);
  // For "~= 2.5 0.1" the last word becomes the tolerance and the value is cut back to 2.5. For "~=
  // [1, 2]" the last word is "2]", not a number, so it stays in the value and 0.01 applies.
  if (w[3] == "~=" && w.size() >= 6) {
    double t;
    if (ParseNumber(w.back(), t)) {
      tol = t;
      valueText = l.Rest(4);
      valueText = valueText.substr(0, valueText.size() - w.back().size());
      while (!valueText.empty() && std::isspace(static_cast<unsigned char>(valueText.back())))
        valueText.pop_back();
    }
  }
  const Json expected = ParseValue(valueText);
  Json actual;
  if (w[1] == "engine") {
    actual = EngineFact(w[2]);
    if (actual.is_null()) return Broken(l, "unknown engine fact \"" + w[2] + "\"");
  } else if (w[1] == "store") {
    SettingsStore& s = session_.store();
    if (!s.HasKey(w[2])) {
      // A key not yet stored compares as an empty text or 0, whichever suits the expected value,
      // so "expect store KEY == 0" passes before anything is written.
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
  if (!CompareValues(actual, w[3], expected, tol))
    return Failed(l, "actual value: " + actual.dump());
  return Result::Next;
}

bool ScriptPlayer::Step(int& exitCode) {
  while (!done_) {
    // Frames owed by the last line come first. A true return means that one frame was played;
    // lines that need no frame run in the same call, up to the next one that does.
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
    // The rest of the script is not run after the first failure; exitCode_ was set by Failed or
    // Broken.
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
