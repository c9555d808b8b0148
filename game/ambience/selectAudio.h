#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AudioSource;

// Starts and stops its sound source from two on-screen controls.
class selectAudio : public Component {
 public:
  static constexpr const char* kTypeName = "selectAudio";
  static void Register(TypeRegistry& r);

  Handle<AudioSource> audioSource;

  void play();
  void stop();
};

}  // namespace yw
