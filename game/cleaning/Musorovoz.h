#pragma once
// The garbage truck's visit. Away (ModeCar 0), it sets out during the first
// clock minute of an hour unless the player sleeps; arriving (1), it drives in
// by its arrival clip; waiting (2), its "Musorovoz" collider is on so bags can
// be thrown in, and after 60 s it drives off by its departure clip. A visit
// under way carries on while the player sleeps.
#include <string>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class BoxCollider;
class AnimationPlayer;
class AudioSource;
class SetVarOrvelSky;

class Musorovoz : public Component {
 public:
  static constexpr const char* kTypeName = "Musorovoz";
  static void Register(TypeRegistry& r);

  enum Mode { Away = 0, Arriving = 1, Waiting = 2 };
  static constexpr float kWaitSeconds = 60;

  int ModeCar = Away;
  Handle<BoxCollider> ColliderTrigger;  // on only while waiting
  Handle<AnimationPlayer> AnimationCar;
  std::string ClipStart, ClipEnd;  // arrival and departure clips of AnimationCar
  Handle<AudioSource> audioSource;
  std::string ClipStartSound, ClipFap, clipEndSound;  // arrival, waiting, departure
  Handle<SetVarOrvelSky> setVarOrvelSky;

  float waited() const { return tm; }

  void Start() override;
  void Update() override;

 private:
  void PlaySound(const std::string& clip);
  float tm = 0;
};

}  // namespace yw
