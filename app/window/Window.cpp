#include "app/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "app/runner/Script.h"
#include "app/session/GameSession.h"
#include "app/window/SdlAudioOutput.h"
#include "app/window/core/UiLayout.h"
#include "app/window/gl/GameWindow.h"
#include "app/window/gl/Screenshot.h"
#include "app/window/gl/SdlInput.h"
#include "platform/core/Log.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/store/SettingsStore.h"

namespace yw {

namespace {

// A frame longer than this (a stall, a dragged window) counts as this long, so
// the game never leaps ahead.
constexpr float kMaxFrameSeconds = 0.1f;

class RealClock {
 public:
  RealClock() : freq_(static_cast<double>(SDL_GetPerformanceFrequency())) { Reset(); }
  void Reset() { last_ = SDL_GetPerformanceCounter(); }
  // Seconds since the last call (or Reset).
  double Tick() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double s = static_cast<double>(now - last_) / freq_;
    last_ = now;
    return s;
  }
  double Now() const { return static_cast<double>(SDL_GetPerformanceCounter()) / freq_; }

 private:
  double freq_;
  Uint64 last_ = 0;
};

class WindowGame {
 public:
  explicit WindowGame(const WindowOptions& o) : options_(o) {
    SessionOptions s;
    s.scene = o.scene;
    s.storePath = o.storePath;
    if (!o.assetsDir.empty()) s.assetsDir = o.assetsDir;
    s.newStore = o.newStore;
    s.seed = o.seed;
    s.host = o.host;
    s.editor = o.editor;
    s.orientation = o.orientation;
    s.lockstep = !o.screenshot.empty();  // a scripted screenshot repeats exactly
    session_ = std::make_unique<GameSession>(s);
  }

  int Run() {
    std::string error;
    // The window first: with no display the game says so at once.
    if (!window_.Open("Yardwork", options_.width, options_.height,
                      session_->options().assetsDir + "/images", error)) {
      std::cerr << error << "; yardwork --headless runs without a window\n";
      return 1;
    }
    if (!session_->Start(error)) {
      std::cerr << error << "\n";
      window_.Close();
      return 2;
    }
    const int code = shooting() ? RunScreenshot() : RunPlay();
    audio_.reset();
    session_->Shutdown();
    window_.Close();
    return code;
  }

 private:
  bool shooting() const { return !options_.screenshot.empty(); }
  Engine& engine() { return session_->engine(); }

  // The player's game: real frame time, window input, capped frame rate.
  int RunPlay() {
    if (!options_.script.empty())
      Log::Write("Window: --script runs only with --screenshot; playing without it");
    audio_ = std::make_unique<SdlAudioOutput>(session_->audio());
    clock_.Reset();
    while (!quit_) {
      const double frameStart = clock_.Now();
      engine().input().BeginFrame();
      PumpEvents(true);
      if (quit_) break;
      if (!focused_) {
        // Paused: nothing runs and no time passes; keep the picture up.
        DrawFrame();
        window_.Swap();
        SDL_WaitEventTimeout(nullptr, 100);
        clock_.Reset();
        continue;
      }
      const float dt = static_cast<float>(std::min<double>(clock_.Tick(), kMaxFrameSeconds));
      input_.Finish(engine().input(), dt, captured_);
      DeliverClick();
      ReportScreen();
      session_->Frame(dt);
      if (engine().app().quitRequested()) break;  // the menu's quit button
      UpdatePointer();
      DrawFrame();
      window_.Swap();
      PrintStats(false);
      WaitForFrameRate(frameStart);
    }
    return 0;
  }

  // Plays the script at its fixed frame time, then `seconds` of real frames,
  // draws and writes the last frame. Window input is not fed to the game.
  int RunScreenshot() {
    int code = 0;
    if (!options_.script.empty()) {
      ScriptPlayer player(*session_, 1.0f / 60.0f, std::cout);
      std::string error;
      if (!player.Load(options_.script, error)) {
        std::cerr << options_.script << ": " << error << "\n";
        return 2;
      }
      while (!quit_ && (ReportScreen(), player.Step(code))) {
        PumpEvents(false);
        // Keep the window alive and show progress without drawing every step.
        if (++scriptFrames_ % 30 == 0) {
          DrawFrame();
          window_.Swap();
        }
      }
      if (code != 0) return code;
    }
    clock_.Reset();
    double left = options_.seconds;
    bool ranOne = false;
    while (!quit_ && (left > 0 || !ranOne)) {
      engine().input().BeginFrame();
      PumpEvents(false);
      const float dt = static_cast<float>(std::min<double>(clock_.Tick(), kMaxFrameSeconds));
      ReportScreen();
      session_->Frame(ranOne ? dt : 1.0f / 60.0f);
      ranOne = true;
      left -= dt;
      DrawFrame();
      if (left > 0) window_.Swap();
    }
    int w = 0, h = 0;
    window_.DrawableSize(w, h);
    std::string error;
    if (!WriteScreenshot(options_.screenshot, w, h, error)) {
      std::cerr << "screenshot: " << error << "\n";
      return 2;
    }
    window_.Swap();
    PrintStats(true);
    Log::Write("Window: wrote " + options_.screenshot);
    return 0;
  }

  // Reads the window's events. With `toGame` they become the game's input.
  void PumpEvents(bool toGame) {
    SDL_Event e;
    Input& in = engine().input();
    while (SDL_PollEvent(&e)) {
      window_.ui().ProcessEvent(&e);
      if (e.type == SDL_QUIT) {
        quit_ = true;
        continue;
      }
      if (e.type == SDL_WINDOWEVENT) {
        if (toGame) WindowEvent(e.window.event);
        continue;
      }
      // F3 is the window's own (the draw counter), also while a script plays.
      if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3) {
        counter_ = !counter_;
        continue;
      }
      if (!toGame || !focused_) continue;
      if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        if (e.key.keysym.sym == SDLK_TAB) pointerFree_ = !pointerFree_;
        if (e.key.keysym.sym == SDLK_ESCAPE) pointerFree_ = true;
        if (AnswerPanel(e.key.keysym.sym)) continue;
      }
      // The release of a key that answered a panel never reached the game either.
      if (e.type == SDL_KEYUP && e.key.keysym.sym == answeredKey_) {
        answeredKey_ = SDLK_UNKNOWN;
        continue;
      }
      if (e.type == SDL_MOUSEMOTION && skipMotion_) {
        skipMotion_ = false;  // the first relative step after capture can be a jump
        continue;
      }
      const bool button = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
      // The host's full-screen video covers the game: no click reaches it.
      if (button && session_->host().videoSecondsLeft() >= 0) continue;
      if (!captured_ && Scroll(e)) continue;
      bool gameMouse = captured_;
      if (!captured_ && button) gameMouse = !PointerClick(e);
      const bool orbit = SDL_GetMouseState(nullptr, nullptr) &
                         (SDL_BUTTON(SDL_BUTTON_RIGHT) | SDL_BUTTON(SDL_BUTTON_MIDDLE));
      input_.Handle(e, in, captured_ || orbit, gameMouse);
    }
  }

  void WindowEvent(Uint8 event) {
    switch (event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_MINIMIZED:
        if (!focused_) break;
        focused_ = false;
        engine().input().ReleaseAll();
        SetCapture(false);
        audio_.reset();  // silent while paused
        Log::Write("Window: focus lost, game paused");
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_RESTORED:
        if (focused_) break;
        focused_ = true;
        audio_ = std::make_unique<SdlAudioOutput>(session_->audio());
        clock_.Reset();
        Log::Write("Window: focus back, game resumed");
        break;
      default:
        break;
    }
  }

  // A mouse button with the pointer free. Returns true when the interface
  // took it (a button was pressed or released over).
  bool PointerClick(const SDL_Event& e) {
    const Vec2 at(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    CollectUi(engine(), window_.scaler(), items_);
    Button* b = ButtonAt(items_, at);
    if (e.button.button != SDL_BUTTON_LEFT) return b != nullptr;
    if (e.type == SDL_MOUSEBUTTONDOWN) {
      pressed_ = Handle<Button>(b);
      if (!b && !PanelWantsPointer(items_, window_.size()))
        pointerFree_ = false;  // back to looking around
      return b != nullptr;
    }
    // A click is a press and a release over the same button.
    if (b && pressed_.get() == b) clickPending_ = pressed_;
    const bool took = b != nullptr || pressed_.get() != nullptr;
    pressed_.reset();
    return took;
  }

  // With the pointer free, the wheel over a scrolled text or its bar scrolls
  // it, and a left press on either drags it until the release: the bar's
  // handle follows the pointer (a press on the track brings the handle
  // there), the text's lines follow it as under a finger. Returns true when
  // the event went to a scroll (the game does not hear it).
  bool Scroll(const SDL_Event& e) {
    constexpr float kWheelPixels = 60;  // reference pixels a notch moves the lines
    if (session_->host().videoSecondsLeft() >= 0) return false;
    const UiScaler scaler = window_.scaler();
    if (e.type == SDL_MOUSEWHEEL) {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      CollectUi(engine(), scaler, items_);
      const ScrollHit hit = ScrollAt(items_, Vec2(static_cast<float>(x), static_cast<float>(y)));
      if (!hit.bar) return false;
      const float notches =
          static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      // Up (away from the player) brings the first lines back.
      hit.bar->value =
          ScrollbarAfterMove(*hit.bar, -notches * kWheelPixels * scaler.scale(), hit.rect.size().y);
      return true;
    }
    const bool left = e.type != SDL_MOUSEMOTION && e.button.button == SDL_BUTTON_LEFT;
    if (e.type == SDL_MOUSEBUTTONDOWN && left) {
      const Vec2 at(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      CollectUi(engine(), scaler, items_);
      if (ButtonAt(items_, at)) return false;
      const ScrollHit hit = ScrollAt(items_, at);
      if (!hit.bar) return false;
      drag_ = Handle<Scrollbar>(hit.bar);
      dragText_ = hit.onText;
      dragView_ = hit.rect.size().y;
      dragLastY_ = at.y;
      const UiRect h = ScrollbarHandle(hit.rect, *hit.bar);
      dragGrab_ = h.Contains(at) ? (at.y - h.min.y) / std::max(h.size().y, 1.0f) : 0.5f;
      if (!dragText_) hit.bar->value = ScrollbarValueAt(hit.rect, *hit.bar, at, dragGrab_);
      return true;
    }
    Scrollbar* bar = drag_.get();
    if (e.type == SDL_MOUSEMOTION && bar) {
      const Vec2 at(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      if (dragText_)
        bar->value = ScrollbarAfterMove(*bar, dragLastY_ - at.y, dragView_);
      else
        bar->value = ScrollbarValueAt(scaler.Place(*bar), *bar, at, dragGrab_);
      dragLastY_ = at.y;
      return true;
    }
    if (e.type == SDL_MOUSEBUTTONUP && left && drag_) {
      drag_.reset();
      return true;
    }
    return false;
  }

  // Enter or Space presses the only button of the topmost panel (a tutorial
  // page's "Got it"). The key then does nothing else: no jump.
  bool AnswerPanel(SDL_Keycode key) {
    if (key != SDLK_RETURN && key != SDLK_KP_ENTER && key != SDLK_SPACE) return false;
    CollectUi(engine(), window_.scaler(), items_);
    Button* b = TopPanelOnlyButton(items_, window_.size());
    if (!b) return false;
    clickPending_ = Handle<Button>(b);
    answeredKey_ = key;
    return true;
  }

  // Button handlers run between frames, as the runner's "click" does.
  void DeliverClick() {
    Button* b = clickPending_.get();
    clickPending_.reset();
    if (b && b->isShownAndEnabled() && b->interactable) b->Click();
  }

  // The pointer is captured while the player looks around: the view can turn,
  // the game runs, no panel asks for the pointer and the player has not freed it.
  // A panel with a button frees the pointer while it is open; closing the
  // last one captures it again, even if Tab freed it meanwhile.
  void UpdatePointer() {
    CollectUi(engine(), window_.scaler(), items_);
    auto* look = engine().FindComponent<MouseLook>(true);
    const bool panel = PanelWantsPointer(items_, window_.size());
    if (panelOpen_ && !panel) pointerFree_ = false;
    panelOpen_ = panel;
    const bool want = focused_ && !pointerFree_ && !input_.altHeld() && look &&
                      engine().time().timeScale > 0 && !panel;
    SetCapture(want);
  }

  void SetCapture(bool on) {
    if (on == captured_) return;
    captured_ = on;
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
    if (on) {
      skipMotion_ = true;
      pressed_.reset();
    } else {
      int w = 0, h = 0;
      SDL_GetWindowSize(window_.sdl(), &w, &h);
      SDL_WarpMouseInWindow(window_.sdl(), w / 2, h / 2);
    }
  }

  // With --stats, what the 3D view drew: once a second, or now.
  void PrintStats(bool now) {
    if (!options_.stats) return;
    const double t = clock_.Now();
    if (!now && t - lastStats_ < 1.0) return;
    lastStats_ = t;
    std::cout << "Window: " << window_.StatsLine() << std::endl;
  }

  // The game's orientation follows the window's shape.
  void ReportScreen() {
    const Vec2 s = window_.size();
    engine().app().SetScreenSize(static_cast<int>(s.x), static_cast<int>(s.y));
  }

  void DrawFrame() {
    // F3: the counter of the last frame's draws in the corner.
    std::string counter = counter_ ? window_.StatsLine() : std::string();
    for (size_t at = counter.find("), "); at != std::string::npos; at = counter.find("), ", at))
      counter.replace(at, 3, ")\n");
    window_.ui().SetCornerText(counter);
    GameWindow::DrawOptions o;
    o.videoLeft = session_->host().videoSecondsLeft();
    o.videoSeconds = session_->host().options().videoSeconds;
    o.navMesh = options_.showNavMesh;
    if (!captured_ && !shooting()) {
      int x = 0, y = 0;
      const Uint32 buttons = SDL_GetMouseState(&x, &y);
      o.pointer = Vec2(static_cast<float>(x), static_cast<float>(y));
      if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) o.pressed = pressed_.get();
    }
    window_.Draw(engine(), o);
  }

  void WaitForFrameRate(double frameStart) {
    const int fps = engine().app().targetFrameRate;
    if (fps <= 0) return;
    const double until = frameStart + 1.0 / fps;
    for (;;) {
      const double left = until - clock_.Now();
      if (left <= 0) break;
      if (left > 0.002)
        SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
      else
        SDL_Delay(0);
    }
  }

  WindowOptions options_;
  std::unique_ptr<GameSession> session_;
  GameWindow window_;
  SdlInput input_;
  std::unique_ptr<SdlAudioOutput> audio_;
  RealClock clock_;
  std::vector<UiItem> items_;
  Handle<Button> pressed_, clickPending_;
  Handle<Scrollbar> drag_;  // the scroll being dragged, if any
  bool dragText_ = false;   // by its text rather than its bar
  float dragGrab_ = 0.5f, dragLastY_ = 0, dragView_ = 0;
  bool quit_ = false;
  bool focused_ = true;
  bool captured_ = false;
  bool pointerFree_ = false;
  bool panelOpen_ = false;                  // a panel with a button was open last frame
  SDL_Keycode answeredKey_ = SDLK_UNKNOWN;  // Enter or Space that pressed a panel's button
  bool skipMotion_ = false;
  int scriptFrames_ = 0;
  bool counter_ = false;
  double lastStats_ = 0;
};

}  // namespace

int RunWindow(const WindowOptions& options) {
  WindowGame game(options);
  return game.Run();
}

}  // namespace yw
