#pragma once
// The menu's sound buttons: silence or restore the music and the sound
// source. The volumes found at scene start are what "open" restores; nothing
// is stored.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AudioSource;

class MenuAudio : public Component {
 public:
  static constexpr const char* kTypeName = "MenuAudio";
  static void Register(TypeRegistry& r);

  Handle<AudioSource> music, sound;

  void CloseMusic();
  void OpenMusic();
  void CloseSound();
  void OpenSound();

  void Start() override;

 private:
  float musicVolume = 0, soundVolume = 0;
};

}  // namespace yw
