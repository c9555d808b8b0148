/*
 * Remembers each source's volume at Start and switches by writing either 0 or that remembered
 * value, so the sources keep playing while silenced. The open methods need Start to have run;
 * before that the remembered volumes are 0 unless they were set as properties.
 */
#include "game/flow/MenuAudio.h"

#include "platform/audio/AudioSource.h"

namespace yw {

void MenuAudio::Register(TypeRegistry& r) {
  r.Add<MenuAudio>()
      .Field("music", &MenuAudio::music)
      .Field("sound", &MenuAudio::sound)
      .Property<float>(
          "musicVolume", [](const MenuAudio& m) { return m.musicVolume; },
          [](MenuAudio& m, const float& v) { m.musicVolume = v; })
      .Property<float>(
          "soundVolume", [](const MenuAudio& m) { return m.soundVolume; },
          [](MenuAudio& m, const float& v) { m.soundVolume = v; })
      .Op("CloseMusic", &MenuAudio::CloseMusic)
      .Op("OpenMusic", &MenuAudio::OpenMusic)
      .Op("CloseSound", &MenuAudio::CloseSound)
      .Op("OpenSound", &MenuAudio::OpenSound);
}

void MenuAudio::Start() {
  if (auto* m = music.get()) musicVolume = m->volume;
  if (auto* s = sound.get()) soundVolume = s->volume;
}

void MenuAudio::CloseMusic() {
  // The remembered volume is left alone, so closing twice still lets OpenMusic restore the first
  // level.
  if (auto* m = music.get()) m->volume = 0;
}
void MenuAudio::OpenMusic() {
  if (auto* m = music.get()) m->volume = musicVolume;
}
void MenuAudio::CloseSound() {
  if (auto* s = sound.get()) s->volume = 0;
}
void MenuAudio::OpenSound() {
  // A volume changed elsewhere after Start is replaced by the remembered one.
  if (auto* s = sound.get()) s->volume = soundVolume;
}

}  // namespace yw
