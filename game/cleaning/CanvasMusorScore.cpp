/*
 * Recounts the yard by tag on each Update and recolours the display from the result. The counts go
 * through DirtFraction, whose single value sets the background colour, the bar's colour and fill,
 * and the caption. Nothing is carried from frame to frame except the published res and del and the
 * flag that limits the empty-yard message to one.
 */
#include "game/cleaning/CanvasMusorScore.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace yw {

namespace {
float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

void CanvasMusorScore::Register(TypeRegistry& r) {
  r.Add<CanvasMusorScore>()
      .Field("ImageMus", &CanvasMusorScore::ImageMus, Required)
      .Field("ImageFone", &CanvasMusorScore::ImageFone, Required)
      .Field("TextMus", &CanvasMusorScore::TextMus)
      .Field("res", &CanvasMusorScore::res)
      .Field("del", &CanvasMusorScore::del);
}

// Bags add to the dirt but not to the total, so the result can exceed 1: 4 littered spots and 2
// bags with nothing else give 6 / 4 = 1.5.
float CanvasMusorScore::DirtFraction(size_t bags, size_t litter, size_t grassBits,
                                     size_t overgrowth, size_t bushes, size_t patches,
                                     size_t spots) {
  const size_t total = spots + patches + bushes;
  if (total == 0) return 0;  // nothing in the yard can be dirty
  return static_cast<float>(bags + litter + grassBits + overgrowth) / static_cast<float>(total);
}

// Dirt 0.75 gives x = 0.25 and the colour (0.5, 0.25, 0); dirt 0.25 gives x = 0.75 and (0, 0.75,
// 0).
Color CanvasMusorScore::BackgroundColor(float dirt) {
  const float x = 1 - dirt;
  if (x < 0.5f) return {0.5f, Clamp01(x), 0, 1};
  return {Clamp01(x - 1), Clamp01(1.5f - x), 0, 1};
}

void CanvasMusorScore::Update() {
  const Engine& e = engine();
  const size_t bushes = e.CountWithTag("ParentGrass");
  const size_t patches = e.CountWithTag("GR");
  const size_t spots = e.CountWithTag("ParentMusor");
  if (bushes + patches + spots == 0 && !warnedEmpty_) {
    warnedEmpty_ = true;
    Log::Write("CanvasMusorScore: no litter spots, grass patches or bushes to count");
  }
  const float a =
      DirtFraction(e.CountWithTag("Meshok"), e.CountWithTag("Musor"), e.CountWithTag("GR_Dis"),
                   e.CountWithTag("grass"), bushes, patches, spots);
  res = del = a;

  if (auto* fone = ImageFone.get()) fone->color = BackgroundColor(a);
  if (auto* bar = ImageMus.get()) {
    bar->color = {Clamp01(del), Clamp01(1 - del), bar->color.b, 1};
    bar->SetFill(res);
  }
  // The caption clamps the fraction, so a dirt of 1.5 reads 100%.
  if (auto* t = TextMus.get())
    t->text = "Dirt " + std::to_string(static_cast<int>(std::lround(Clamp01(a) * 100))) + "%";
}

}  // namespace yw
