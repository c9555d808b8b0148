#pragma once
// Turns SDL keyboard, mouse and game-controller events into the engine's Input:
// key names ("W", "Space", "Escape", "Up"...), mouse buttons 0 left, 1 right,
// 2 middle, and the axes "Horizontal"/"Vertical" (walk), "Mouse X"/"Mouse Y"
// (look, ~0.1 per pixel, up positive) and "Mouse ScrollWheel".
#include <string>

union SDL_Event;
struct _SDL_GameController;

namespace yw {

class Input;

// The engine's name for an SDL key code, or "" for keys the game does not use.
std::string KeyName(int sdlKeycode);

class SdlInput {
 public:
  ~SdlInput();
  // Feeds one event. `look` says whether mouse motion turns the view (the
  // pointer is captured); `gameMouse` whether clicks reach the game.
  void Handle(const SDL_Event& e, Input& input, bool look, bool gameMouse);
  // After the frame's events: walk axes from the held keys and the left
  // stick, look from the right stick (scaled by the real frame time).
  void Finish(Input& input, float dt, bool look);
  // Alt is held: the pointer is free while it is.
  bool altHeld() const { return alt_; }

 private:
  void OpenControllers();
  _SDL_GameController* pad_ = nullptr;
  bool alt_ = false;
  bool opened_ = false;
};

}  // namespace yw
