#pragma once

namespace yw {

// Moves navigation agents once per frame; implemented by platform/nav.
class NavigationSystem {
 public:
  virtual ~NavigationSystem() = default;
  virtual void Update(float dt) = 0;
};

}  // namespace yw
