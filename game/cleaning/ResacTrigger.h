#pragma once
// The lawn mower's cutter: a trigger volume that clears every grass patch
// (tag "GR") it touches and pays 1 score and 0.35 fatigue for each. It works
// whether or not the mower is held; a cleared patch has its collider off, so
// it pays again only after it has grown back.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class SleepPlayer;

class ResacTrigger : public Component {
 public:
  static constexpr const char* kTypeName = "ResacTrigger";
  static void Register(TypeRegistry& r);

  Handle<SleepPlayer> sleepPlayer;

  void OnTriggerEnter(const TriggerContact& c) override;
};

}  // namespace yw
