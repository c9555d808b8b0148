#pragma once
// The ad facade as the loading screens see it: its single instance, the
// store it reports, its two loading panels and the interstitial request.
// It is reached through the component registry by type and field name, so
// the loaders run the same whether or not a scene holds the facade; with none
// each ask finds nothing and the caller logs one line.
#include <optional>

namespace yw {

class Engine;
class Component;
class SceneObject;

namespace ad {

// The platform values of the facade's `platformName`.
inline constexpr int kVivo = 0, kMi = 1, kOppo = 2;

// The registered facade (the first live "AdEmpty"; later copies remove themselves).
Component* Facade(const Engine& engine);
// Its CurrentPlatform, or nothing without a facade.
std::optional<int> CurrentPlatform(const Engine& engine);
// Its loading panel "Loading1" or "Loading2", or null.
SceneObject* LoadingPanel(const Engine& engine, const char* field);
// Asks for an interstitial; false when there is no facade to ask.
bool ShowInterstitial(Engine& engine);

}  // namespace ad
}  // namespace yw
