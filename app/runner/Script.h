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
//   expect scene NAME | expect log TEXT | expect engine FACT OP VALUE [TOL]
//   axis NAME V [S] | host OBJECT OPERATION [TEXT]
//   scene NAME | restart | watch PATH... | report
// "click" presses a button only as a player's click at its centre would reach
// it (platform/ui/UiHitTest.h, on the screen size the game was told): it
// fails, naming what covers the button, when something drawn over it takes
// the click there. "host" posts a message as the host app would (delivered
// at the start of the next frame); "expect calls" counts the desktop host's
// calls to METHOD (with ARG, when given). "expect log" looks for TEXT in the log kept so far;
// "expect engine" reads timeScale, shadows, targetFrameRate, orientation or
// masterVolume. "axis" sets an input axis ("Mouse X", "Mouse ScrollWheel")
// for the next frame, or the next S seconds of frames, run by the lines after it.
// A PATH is an object path ("Player/Camera"), a reference field of a
// component ("Player:ControllItems.ButVzat"), "@Type" (the first object
// carrying that component) or "#Tag" (the shown object with that tag nearest
// the player). VALUE is JSON when it parses as JSON, otherwise a text (the
// rest of the line). Words end at spaces outside double quotes (\" inside
// quotes is a quote); '#' starts a comment as the first word or as a word of
// its own, never inside quotes. K is a key name: A-Z, 0-9, Space, Escape,
// Return, Tab, Up, Down, Left, Right, Shift, Ctrl, Alt, or a mouse button
// Mouse0 (left), Mouse1 (right) or Mouse2 (middle). N is a whole number
// of frames (digits only); S and TOL are not negative. Numbers are decimals
// (no hex, "inf" or "nan") and a VALUE past the range of a double is refused.
// A script is a regular file of at most 4 MiB; a line holding a NUL byte or
// bytes that are not UTF-8 is refused with its number (ScriptInput.h).
#include <iosfwd>
#include <string>
#include <vector>

#include "app/session/GameSession.h"
#include "platform/scenefile/FieldCodec.h"
#include "platform/ui/UiHitTest.h"

namespace yw {

struct ScriptLine {
  int number = 0;
  std::string text;                // the line without its comment
  std::vector<std::string> words;  // quoted words keep their quotes
  std::vector<size_t> starts;      // where each word starts in text
  // The text from word n on ("" past the last word): a VALUE may hold spaces.
  std::string Rest(size_t n) const;
};

// Splits a raw line into words (see above for quotes and comments); false
// with `error` when a quote is left open.
bool TokenizeLine(const std::string& raw, ScriptLine& line, std::string& error);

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
  // The command words, each with its check and its run (Script.cpp).
  struct Command;
  static const std::vector<Command>& Commands();
  static const Command* FindCommand(const std::string& name);
  Result Execute(const ScriptLine& line);
  Result RunWait(const ScriptLine& line);  // wait and frames
  Result RunKey(const ScriptLine& line);
  Result RunHold(const ScriptLine& line);
  Result RunAxis(const ScriptLine& line);
  Json EngineFact(const std::string& name) const;
  Result RunClick(const ScriptLine& line);
  Result RunGoto(const ScriptLine& line);
  Result RunLook(const ScriptLine& line);
  Result RunMove(const ScriptLine& line);
  Result RunCall(const ScriptLine& line);
  Result RunSet(const ScriptLine& line);
  Result Expect(const ScriptLine& line);
  Result RunHost(const ScriptLine& line);
  Result RunScene(const ScriptLine& line);
  Result RunRestart(const ScriptLine& line);
  Result RunWatch(const ScriptLine& line);
  Result RunReport(const ScriptLine& line);
  Component* Target(const ScriptLine& line, std::string& type, std::string& member);
  void RunFrame();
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
  struct HeldAxis {
    std::string name;
    float value;
    int frames;
  };
  std::vector<HeldAxis> axes_;
  std::vector<std::string> watched_;
  std::vector<UiItem> uiItems_;  // a click's gathering, kept for the next click
  int exitCode_ = 0;
  bool done_ = false;
};

// Parses a VALUE word: JSON when it parses, otherwise the text itself.
Json ParseValue(const std::string& text);

}  // namespace yw
