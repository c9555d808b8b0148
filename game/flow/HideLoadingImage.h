#pragma once
// Tints the image on its own object when its scene starts: `hideColor` when
// the ad facade reports the MI store, `showColor` for VIVO and OPPO. Without
// a facade the image keeps the colour the scene gave it.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class HideLoadingImage : public Component {
 public:
  static constexpr const char* kTypeName = "HideLoadingImage";
  static void Register(TypeRegistry& r);
  void Start() override;

 private:
  Color hideColor{0, 0, 0, 1};
  Color showColor{1, 1, 1, 1};
};

}  // namespace yw
