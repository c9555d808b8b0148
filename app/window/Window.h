#pragma once
// The player's game in a window (SDL2 + OpenGL + Dear ImGui).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Application.h"
#include "platform/host/DesktopHost.h"

namespace yw {

struct WindowOptions {
  std::string scene;  // empty: the build list's first scene
  std::string storePath;
  std::string assetsDir;  // empty: the build's assets folder
  bool newStore = false;
  uint64_t seed = 1;
  std::string screenshot;
  std::string script;
  float seconds = 0;
  bool stats = false;  // print what the 3D view draws, once a second and at the end
  int width = 1280, height = 720;
  DesktopHostOptions host;
  std::optional<ScreenOrientation> orientation;
  bool editor = false;
  bool showNavMesh = false;  // draw the navigation mesh over the world
};

// Plays until the window closes. With `screenshot` set, runs `script` (if
// any) and then `seconds` more, writes the last frame as a PNG and returns.
int RunWindow(const WindowOptions&);

}  // namespace yw
