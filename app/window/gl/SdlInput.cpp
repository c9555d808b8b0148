/*
 * Maps SDL events and controller state onto the engine's Input. Handle takes one event at a time
 * and turns it into key, mouse button and look changes at once, while Finish runs after the
 * frame's events and builds the walk axes from what is held by then. Controller buttons go in
 * under the names of keyboard keys, so the game sees no difference between the two. One controller
 * is open at a time, shared by both methods through pad_.
 */
#include "app/window/gl/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace yw {

namespace {

constexpr float kMousePerPixel = 0.1f;
constexpr float kWheelPerNotch = 0.1f;
constexpr float kStickLookPerSecond = 60;  // right stick fully over: ~600 pixels a second
constexpr float kDeadZone = 0.18f;

// Reads an axis as -1 to 1, with a dead zone around the centre. What lies beyond the zone is
// stretched back over the full range, so motion starts from 0 and does not jump to 0.18: a reading
// of 0.59 gives (0.59 - 0.18) / 0.82 = 0.5. The clamp catches SDL's lowest value, -32768, which
// divides to just under -1.
float Stick(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  const float v = SDL_GameControllerGetAxis(pad, axis) / 32767.0f;
  if (std::fabs(v) < kDeadZone) return 0;
  return std::clamp((v - std::copysign(kDeadZone, v)) / (1 - kDeadZone), -1.0f, 1.0f);
}

// Controller buttons and the keys they stand for.
const char* PadKey(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return "Space";
    case SDL_CONTROLLER_BUTTON_X:
      return "F";
    case SDL_CONTROLLER_BUTTON_B:
      return "G";
    case SDL_CONTROLLER_BUTTON_Y:
      return "R";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return "H";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return "B";
    case SDL_CONTROLLER_BUTTON_START:
      return "Escape";
    default:
      return nullptr;
  }
}

}  // namespace

// Letters and digits are computed from their offset, since SDL gives each group consecutive codes.
// The left and right Shift, Alt and Ctrl share one name each. Handle drops keys that come back
// empty.
std::string KeyName(int k) {
  if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('A' + (k - SDLK_a)));
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
  switch (k) {
    case SDLK_SPACE:
      return "Space";
    case SDLK_ESCAPE:
      return "Escape";
    case SDLK_RETURN:
      return "Return";
    case SDLK_TAB:
      return "Tab";
    case SDLK_UP:
      return "Up";
    case SDLK_DOWN:
      return "Down";
    case SDLK_LEFT:
      return "Left";
    case SDLK_RIGHT:
      return "Right";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return "Shift";
    case SDLK_LALT:
    case SDLK_RALT:
      return "Alt";
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return "Ctrl";
    default:
      return "";
  }
}

SdlInput::~SdlInput() {
  if (pad_) SDL_GameControllerClose(pad_);
}

// Keeps the first controller that opens and does nothing while one is held, so it can be called on
// each device event.
void SdlInput::OpenControllers() {
  if (pad_) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    if ((pad_ = SDL_GameControllerOpen(i))) {
      Log::Write(std::string("Window: game controller \"") + SDL_GameControllerName(pad_) +
                 "\" connected");
      return;
    }
  }
}

void SdlInput::Handle(const SDL_Event& e, Input& input, bool look, bool gameMouse) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.keysym.sym == SDLK_LALT || e.key.keysym.sym == SDLK_RALT)
        alt_ = e.type == SDL_KEYDOWN;
      // The system repeats key-down events while a key is held; one press is enough for Input.
      if (e.key.repeat) break;
      const std::string name = KeyName(e.key.keysym.sym);
      if (name.empty()) break;
      if (e.type == SDL_KEYDOWN)
        input.PressKey(name);
      else
        input.ReleaseKey(name);
      break;
    }
    case SDL_MOUSEMOTION:
      if (look) {
        input.AddAxis("Mouse X", e.motion.xrel * kMousePerPixel);
        // SDL counts y downwards, so the sign turns: 25 pixels up arrive as -25 and add 2.5.
        input.AddAxis("Mouse Y", -e.motion.yrel * kMousePerPixel);
      }
      break;
    case SDL_MOUSEWHEEL:
      input.AddAxis("Mouse ScrollWheel", e.wheel.y * kWheelPerNotch);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
      if (b < 0) break;
      if (e.type == SDL_MOUSEBUTTONUP)
        input.ReleaseMouse(b);  // releases always arrive, so nothing stays held
      else if (gameMouse)
        input.PressMouse(b);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      OpenControllers();
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // The event may be about another device, so pad_ is closed just when it is itself detached.
      // Another controller still plugged in then takes over.
      if (pad_ && !SDL_GameControllerGetAttached(pad_)) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        Log::Write("Window: game controller disconnected");
        OpenControllers();
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* key = PadKey(e.cbutton.button)) {
        if (e.type == SDL_CONTROLLERBUTTONDOWN)
          input.PressKey(key);
        else
          input.ReleaseKey(key);
      }
      break;
    default:
      break;
  }
}

void SdlInput::Finish(Input& input, float dt, bool look) {
  // Looks for controllers once, in the first frame, in addition to the device events.
  if (!opened_) {
    opened_ = true;
    OpenControllers();
  }
  // Each direction has two keys, and opposite directions held together cancel to 0.
  auto held = [&](const char* a, const char* b) { return input.GetKey(a) || input.GetKey(b); };
  float h = (held("D", "Right") ? 1.0f : 0.0f) - (held("A", "Left") ? 1.0f : 0.0f);
  float v = (held("W", "Up") ? 1.0f : 0.0f) - (held("S", "Down") ? 1.0f : 0.0f);
  if (pad_) {
    h += Stick(pad_, SDL_CONTROLLER_AXIS_LEFTX);
    // SDL's stick y is positive downwards, while "Vertical" is positive forwards.
    v -= Stick(pad_, SDL_CONTROLLER_AXIS_LEFTY);
    if (look) {
      // A stick reports a position, not a movement, so it is multiplied by the frame time to turn
      // at the same speed at any frame rate: fully over for 1/60 s adds 1, as much as 10 pixels of
      // mouse motion.
      input.AddAxis("Mouse X", Stick(pad_, SDL_CONTROLLER_AXIS_RIGHTX) * kStickLookPerSecond * dt);
      input.AddAxis("Mouse Y", -Stick(pad_, SDL_CONTROLLER_AXIS_RIGHTY) * kStickLookPerSecond * dt);
    }
  }
  // Keys and stick add up, so D with the stick half over would give 1.5 without the clamp.
  input.SetAxis("Horizontal", std::clamp(h, -1.0f, 1.0f));
  input.SetAxis("Vertical", std::clamp(v, -1.0f, 1.0f));
}

}  // namespace yw
