#pragma once
// The SDL window with its OpenGL context (3.3 core, or ES 3.0 where core is
// missing), the 3D renderer and the interface renderer, drawing one engine.
#include <optional>
#include <string>
#include <vector>

#include "app/window/core/SceneView.h"
#include "app/window/core/UiLayout.h"
#include "app/window/gl/SceneRenderer.h"
#include "app/window/gl/UiRenderer.h"

struct SDL_Window;

namespace yw {

class GameWindow {
 public:
  GameWindow() = default;
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Opens a resizable window; false with a message (no display, no GL 3.3 / ES 3.0).
  bool Open(const std::string& title, int width, int height, const std::string& imagesDir,
            std::string& error);
  void Close();

  SDL_Window* sdl() const { return window_; }
  UiRenderer& ui() { return ui_; }
  // The window in points (mouse and interface) and in pixels (drawing).
  Vec2 size() const;
  void DrawableSize(int& w, int& h) const;
  UiScaler scaler() const { return UiScaler{size()}; }

  struct DrawOptions {
    bool scene = true;
    bool ui = true;
    // The free pointer, in window points, if any: the button under it lights
    // up (found among the items the interface is drawn from).
    std::optional<Vec2> pointer;
    const Button* pressed = nullptr;
    // The desktop host's simulated video: seconds left (negative: none) of videoSeconds.
    float videoLeft = -1;
    float videoSeconds = 0;
    bool navMesh = false;  // the navigation mesh over the world
  };
  // Draws the engine's current state into the back buffer (no swap).
  void Draw(const Engine& engine, const DrawOptions& options);
  void Swap();
  // What the last Draw cost the 3D view (draw calls, instances, triangles).
  const RenderStats& sceneStats() const { return scene_.stats(); }
  uint64_t shadowRedraws() const { return scene_.shadowRedraws(); }
  // What the last frame's interface handed to GL.
  const UiRenderer::Stats& uiStats() const { return ui_.stats(); }
  // The same as one line: "draw calls 13 (shadow 4, world 7, tools 2), ...".
  std::string StatsLine() const;

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  SceneRenderer scene_;
  UiRenderer ui_;
  SceneFrame frame_;
  std::vector<UiItem> items_;
  const Engine* lastEngine_ = nullptr;
  std::string lastScene_;
};

}  // namespace yw
