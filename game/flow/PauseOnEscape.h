#pragma once
// Escape pauses the game through its Pause panel, and resumes it while the
// panel is shown (the same as the panel's resume button). While a rewarded
// video has stopped play, the video has the screen and the clock, as a
// phone's ad covers the game: Escape does nothing until its reply.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Pause;

class PauseOnEscape : public Component {
 public:
  static constexpr const char* kTypeName = "PauseOnEscape";
  static void Register(TypeRegistry& r);

  Handle<Pause> pause;

  void Update() override;
};

}  // namespace yw
