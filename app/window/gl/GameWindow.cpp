/*
 * Opens the SDL window with a desktop OpenGL or an OpenGL ES context and draws an engine through
 * the scene and interface renderers. Open comes first; each Draw then gathers the engine's state
 * into the reused frame_ and items_, paints the world, and lays the interface over it. The result
 * stays in the back buffer until Swap. Failures once a window has been tried end in Close, which
 * the destructor also calls, so Close must cope with a half-opened state and with running twice.
 */
#include "app/window/gl/GameWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/core/Log.h"
#include "platform/nav/NavigationWorld.h"

namespace yw {

GameWindow::~GameWindow() {
  Close();
}

bool GameWindow::Open(const std::string& title, int width, int height, const std::string& imagesDir,
                      std::string& error) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
#if defined(__linux__) && !defined(__ANDROID__)
  // No display named at all: say so before SDL probes (and its libraries print).
  if (!asked && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    error = "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
#endif
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // With no display SDL falls back on a driver that shows nothing; the game
  // would then run unseen for ever. Those drivers only when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // An unset SDL_VIDEODRIVER that ends in "dummy" is an error, while asking for "dummy" by name
  // goes on.
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    error = "cannot open a window: no display can be reached";
    SDL_Quit();
    return false;
  }
  // These must be set before the window is created, since SDL chooses its pixel format from them.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  struct Try {
    int profile, major, minor;
    bool gles;
  };
  // Tried in this order, and the first that yields a context wins; its gles flag is handed on to
  // both renderers.
  std::vector<Try> tries = {Try{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false},
                            Try{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
  // YW_GLES=1 asks for OpenGL ES first (checks the ES shaders on a desktop).
  if (const char* es = std::getenv("YW_GLES"); es && std::string(es) == "1")
    std::swap(tries[0], tries[1]);
  for (const Try& t : tries) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, t.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, t.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, t.minor);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) break;
    context_ = SDL_GL_CreateContext(window_);
    if (context_) {
      gles_ = t.gles;
      break;
    }
    // A window without a context is destroyed before the next try, which creates its own with the
    // new attributes.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!window_ || !context_) {
    // The message is read before Close, because that shuts SDL down.
    error = std::string("cannot create an OpenGL 3.3 or ES 3.0 window: ") + SDL_GetError();
    Close();
    return false;
  }
  // The GL calls below, and both Init calls, need a current context.
  SDL_GL_MakeCurrent(window_, context_);
  Log::Write(std::string("Window: ") + (gles_ ? "OpenGL ES " : "OpenGL ") +
             reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  SDL_GL_SetSwapInterval(0);  // the loop paces itself to the target frame rate
  // If the scene fails, the interface's Init is skipped, yet Close calls Shutdown on both, so each
  // must accept never having been initialised.
  if (!scene_.Init(gles_, error) || !ui_.Init(window_, context_, gles_, imagesDir, error)) {
    Close();
    return false;
  }
  return true;
}

void GameWindow::Close() {
  if (context_) {
    // The renderers' GL objects belong to the context, so they go before it, and the context goes
    // before its window.
    ui_.Shutdown();
    scene_.Shutdown();
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  // Ends SDL for the whole process, even when no window was open, so no other SDL use may outlive
  // this call.
  SDL_Quit();
}

Vec2 GameWindow::size() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  // At least 1 x 1, so layout that divides by the size never meets zero.
  return Vec2(std::max(w, 1), std::max(h, 1));
}

void GameWindow::DrawableSize(int& w, int& h) const {
  w = h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

void GameWindow::Draw(const Engine& engine, const DrawOptions& o) {
  int w = 0, h = 0;
  DrawableSize(w, h);
  // Also covers the case without a window, where DrawableSize gives 0 x 0; the aspect ratio below
  // divides by h.
  if (w <= 0 || h <= 0) return;
  if (o.scene) {
    CollectScene(engine, static_cast<float>(w) / h, frame_);
    // frame_ is reused, so without this the last navigation mesh would stay after navMesh is
    // switched off.
    frame_.overlay.clear();
    if (o.navMesh)
      if (const NavigationWorld* nav = NavigationWorld::Of(engine))
        frame_.overlay = nav->DebugTriangles();
    scene_.Draw(frame_, w, h);
  } else {
    // With no scene to paint over it, the old picture must be cleared, or the interface would be
    // drawn on top of it.
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (o.ui) {
    CollectUi(engine, scaler(), items_);
    // Compared before the stored values are replaced. It is true on the first Draw, as lastEngine_
    // starts null, and stays false when only texts within a scene change.
    const bool changed = &engine != lastEngine_ || engine.activeScene() != lastScene_;
    lastEngine_ = &engine;
    lastScene_ = engine.activeScene();
    ui_.PrepareFont(engine, items_, changed);
    UiRenderer::Overlay overlay;
    overlay.videoLeft = o.videoLeft;
    overlay.videoSeconds = o.videoSeconds;
    // The pointer and the scaler are both in window points, not pixels; on a high-density display
    // the two differ.
    ui_.Draw(items_, scaler(), o.pointer ? ButtonAt(items_, *o.pointer) : nullptr, o.pressed,
             overlay);
  }
}

std::string GameWindow::StatsLine() const {
  // A Draw without the scene leaves scene_ alone, so the line then repeats the figures from
  // before.
  const RenderStats& s = scene_.stats();
  return "draw calls " + std::to_string(s.drawCalls()) + " (shadow " +
         std::to_string(s.shadow.drawCalls) + ", world " + std::to_string(s.world.drawCalls) +
         ", tools " + std::to_string(s.held.drawCalls) + "), instances " +
         std::to_string(s.instances()) + " (shadow " + std::to_string(s.shadow.instances) +
         ", world " + std::to_string(s.world.instances) + ", tools " +
         std::to_string(s.held.instances) + "), triangles " + std::to_string(s.triangles()) +
         " (shadow " + std::to_string(s.shadow.triangles) + ", world " +
         std::to_string(s.world.triangles) + ", tools " + std::to_string(s.held.triangles) +
         "), shadow map drawn " + std::to_string(scene_.shadowRedraws()) + " times";
}

void GameWindow::Swap() {
  // The back buffer's contents are undefined after a swap, so each frame shown needs a whole Draw
  // first.
  if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace yw
