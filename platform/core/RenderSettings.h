#pragma once
// What the renderer takes from the game rather than from the scene's
// components: the shadow quality, the sky and ambient colours, the clock's
// night factor and which object carries the sun. Kept by the engine
// (engine.renderSettings()); the game writes it, the window only reads it.
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace yw {

// Shadow quality of the renderer: no shadows, or all of them (the sun's
// shadow map, filtered soft at the edges).
enum class ShadowQuality { Disable = 0, All = 1 };

struct RenderSettings {
  ShadowQuality shadowQuality = ShadowQuality::All;  // from the player's setting
  bool shadows() const { return shadowQuality != ShadowQuality::Disable; }
  Color skyDay{0.53f, 0.76f, 0.96f, 1};
  Color skyNight{0.04f, 0.06f, 0.16f, 1};
  Color ambient{0.45f, 0.45f, 0.5f, 1};
  float night = 0;  // 0 day .. 1 night, set by the game clock
  // The object that carries the sun, or holds it below: its Light (or the
  // first one under it) is the sun. None: the first shown Light found.
  Handle<SceneObject> sunRig;
};

}  // namespace yw
