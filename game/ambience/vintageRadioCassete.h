#pragma once
// An old cassette radio whose two level-meter needles, peak lamps and
// loudspeaker cones follow the sound it plays, and whose cassette wheels turn
// while it plays.
//
// Every 50 ms of game time it reads the last 1,024 samples of each channel
// its source sent to the output, doubles them and turns their level (0 dB at
// an amplitude of 0.1, -10 to 18 dB) into a needle angle from -55 to +55;
// the needles move towards it (faster rising than falling), a lamp lights
// once its needle stands past +29 degrees, the cones swell up to 7.5 % in
// time with the level. A source that is not playing drops the needles to
// -55 and leaves cones and wheels where they are.
#include <vector>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AudioSource;

class vintageRadioCassete : public Component {
 public:
  static constexpr const char* kTypeName = "vintageRadioCassete";
  static void Register(TypeRegistry& r);

  Handle<AudioSource> audioSource;
  Color materialLedOff{0.25f, 0.05f, 0.04f, 1};
  Color materialLedOn{1, 0.2f, 0.1f, 1};
  Handle<SceneObject> needleLeft, peakLedLeft, speakerLeft, wheelLeft;
  Handle<SceneObject> needleRight, peakLedRight, speakerRight, wheelRight;
  float speakerMovement = 0.75f;
  float speakerSpeed = 0.5f;
  float wheelSpeed = 0.75f;
  bool showPeakLed = true;
  float peakAngleLed = 85;
  float upSpeed = 15, downSpeed = 9;

  // Needle angle for a block of samples: -55 at silence, +55 at 18 dB or more.
  float LevelAngle(const std::vector<float>& samples) const;
  float desiredLeft() const { return desiredAngleLeft; }
  float desiredRight() const { return desiredAngleRight; }

  void Start() override;
  void Update() override;

 private:
  void MoveNeedle(SceneObject* needle, SceneObject* lamp, float desired, double& ledTime);
  void SetLamps(bool on);
  void TurnWheels();
  static void SetLook(SceneObject* lamp, const Color& c);

  double ledTimeLeft = 0, ledTimeRight = 0;
  float ledOnSeconds = 0.1f;
  std::vector<float> frames0, frames1;
  int numSamples = 1024;
  float minDb = -10, maxDb = 18;
  float totalAngle = 110;
  float refValue = 0.1f;
  float sampleMilliseconds = 0.05f;
  double timeSample = 0;
  float desiredAngleLeft = -55, desiredAngleRight = -55;
  float xScaleSpeaker = 1, yScaleSpeaker = 1;
  double speakerTime = 0;
  float speakerTrembleTimeMax = 0.05f, speakerTrembleTimeMin = 0.02f;
  float speakerTrembleLimit = 0.1f;
  bool moveUp = false;
  float minWheelSpeed = 1, maxWheelSpeed = 5;
};

}  // namespace yw
