#pragma once
// The dirt tally on the screen. Every frame it counts the shown litter, loose
// bags, uncleared grass and overgrown bushes against the litter spots, grass
// patches and bushes of the yard, and shows the fraction as a bar that
// shrinks and turns from red to green as the yard gets cleaner.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class FillImage;
class Image;
class Text;

class CanvasMusorScore : public Component {
 public:
  static constexpr const char* kTypeName = "CanvasMusorScore";
  static void Register(TypeRegistry& r);

  Handle<FillImage> ImageMus;  // the dirt bar
  Handle<Image> ImageFone;     // the bar's background
  Handle<Text> TextMus;        // optional caption: the dirt as a percentage
  float res = 0;               // last computed dirt fraction
  float del = 0;               // the same, for the bar's colour

  // Dirt fraction for the given tag counts; 0 for a yard with nothing to count.
  static float DirtFraction(size_t bags, size_t litter, size_t grassBits, size_t overgrowth,
                            size_t bushes, size_t patches, size_t spots);
  // Colour of the background for a dirt fraction, channels clamped to 0..1.
  static Color BackgroundColor(float dirt);

  void Update() override;

 private:
  bool warnedEmpty_ = false;
};

}  // namespace yw
