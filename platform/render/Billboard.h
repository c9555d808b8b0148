#pragma once
// Billboards: objects that turn to face the camera late in every frame, so
// their forward axis points from the camera to them (world up stays up).
// The camera is `target`, or the object tagged "MainCamera" when none is set.
// With keepSize the billboard also undoes its parents' scale, so a gauge over
// a small, growing flower stays the same size on screen.
//
// FillBar: a gauge drawn in the world, the 3D counterpart of a fill image.
// Its `fill` shape shrinks from the right as the amount falls; the shape's
// size.x in the scene is the full width.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Shape;

class Billboard : public Component {
 public:
  static constexpr const char* kTypeName = "Billboard";
  static void Register(TypeRegistry& r);

  Handle<SceneObject> target;  // the camera; empty: the "MainCamera" object
  bool keepSize = false;

  // Turns the object now (LateUpdate does this every frame).
  void Face();
  void LateUpdate() override { Face(); }
};

class FillBar : public Component {
 public:
  static constexpr const char* kTypeName = "FillBar";
  static void Register(TypeRegistry& r);

  Handle<Shape> fill;  // the coloured part

  float fillAmount() const { return amount_; }
  // Clamped to 0..1, like a fill image.
  void SetFill(float f);
  void OnCreated() override;

 private:
  float amount_ = 1;
  float width_ = -1;  // full width, read from the shape when first used
  float left_ = 0;    // left edge of the full bar in the shape's frame
};

}  // namespace yw
