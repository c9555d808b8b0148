#pragma once
// The runner's script player: reads a play-through script and drives a
// GameSession with it, one frame at a time.
//
// Lines (one command a line, '#' starts a comment):
//   wait S | frames N | key K | hold K S | click PATH | goto PATH [D]
//   look YAW PITCH | move X Y Z
//   call PATH Type.Operation [ARG] | set PATH Type.field VALUE
//   expect PATH Type.field OP VALUE [TOL]   (OP: == != < <= > >= ~=)
//   expect shown PATH | expect hidden PATH | expect count TAG OP N
//   expect store KEY OP VALUE | expect calls METHOD OP N [ARG] | expect timescale OP N
//   host OBJECT OPERATION [TEXT]
//   scene NAME | restart | watch PATH... | report
// "host" posts a message as the host app would (delivered at the start of the
// next frame); "expect calls" counts the desktop host's calls to METHOD (with
// ARG, when given).
// A PATH is an object path ("Player/Camera"), a reference field of a
// component ("Player:ControllItems.ButVzat"), "@Type" (the first object
// carrying that component) or "#Tag" (the shown object with that tag nearest
// the player). VALUE is JSON when it parses as JSON, otherwise a text; a
// quoted word runs to its closing quote (\" inside it is a quote). K is a key
// name: A-Z, 0-9, Space, Escape, Return, Tab, Up, Down, Left, Right, Shift,
// Ctrl or Alt. N is a whole number of frames; S and TOL are not negative.
#include <iosfwd>
#include <string>
#include <vector>

#include "app/runner/GameSession.h"
#include "platform/scenefile/FieldCodec.h"

namespace yw {

struct ScriptLine {
  int number = 0;
  std::string text;
  std::vector<std::string> words;
};

class ScriptPlayer {
 public:
  ScriptPlayer(GameSession& session, float dt, std::ostream& out);

  // Reads and checks every line; false with "line N: ..." on the first bad one.
  bool Load(const std::string& path, std::string& error);
  bool LoadText(const std::string& text, std::string& error);

  // Runs the script to its end. Returns the exit code: 0 done, 1 a failed
  // expect, 2 a line that could not be carried out.
  int RunAll();
  // Runs commands until the next frame is due, then runs that frame.
  // Returns false once the script is over (exitCode says how it ended).
  bool Step(int& exitCode);

  // Resolves a runner PATH to an object (null with a message when it can't).
  SceneObject* Resolve(const std::string& path, std::string& error) const;

 private:
  enum class Result { Next, Frame, Fail, Error };
  Result Execute(const ScriptLine& line);
  void RunFrame();
  Result Expect(const ScriptLine& line);
  bool Compare(const Json& actual, const std::string& op, const Json& expected, double tol) const;
  Json Report() const;
  Json ObjectReport(SceneObject* o) const;
  Result Failed(const ScriptLine& line, const std::string& why);
  Result Broken(const ScriptLine& line, const std::string& why);
  bool PlaceInFront(SceneObject* target, float distance, std::string& error);

  GameSession& session_;
  float dt_;
  std::ostream& out_;
  std::vector<ScriptLine> lines_;
  size_t pc_ = 0;
  int framesLeft_ = 0;  // frames still to run for the current wait
  std::vector<std::string> keysToRelease_;
  std::vector<std::pair<std::string, int>> held_;  // key, frames left
  std::vector<std::string> watched_;
  int exitCode_ = 0;
  bool done_ = false;
};

// Parses a VALUE word: JSON when it parses, otherwise the text itself.
Json ParseValue(const std::string& text);

}  // namespace yw
