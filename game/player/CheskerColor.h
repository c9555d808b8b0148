#pragma once
// Placement checkers on the previews of bought objects. Each preview carries a
// trigger volume; its checker follows what stays in it and shows the verdict
// in the preview's material: see-through green where the object may stand,
// red where it may not. The colour is red exactly while IsBlocked is true.
//
// CheskerColor (swing, trampolines, barrel): anything solid in the volume
// blocks, except grass, bushes, the mower and litter; so does anything solid
// between the player carrying the preview and the preview (a wall or a fence
// it stands behind, where the player could not reach what was placed), and
// so does standing partly outside the yard (YardMin..YardMax on x and z, when
// set): out in the street the garbage truck would drive through it.
// CheskerRayColors (flowers): only a dug bed cell ("Earth") in the volume
// frees the preview; TransformSpawn is the cell the flower will go on.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Material;

inline const Color kPreviewFree{0, 1, 0, 0.4f};
inline const Color kPreviewBlocked{1, 0, 0, 0.4f};

class CheskerColor : public Component {
 public:
  static constexpr const char* kTypeName = "CheskerColor";
  static void Register(TypeRegistry& r);

  Handle<Material> material;  // the preview's material
  bool IsBlocked = false;     // something solid touches the preview, or stands in front of it
  // The ground the preview's volume must stay on (x, z); none while max <= min.
  Vec2 YardMin{0, 0}, YardMax{0, 0};

  // Sets whether something touches the preview (and so IsBlocked and the
  // colour); the view to it counts as free until the next physics step.
  void SetBlocked(bool blocked);
  // Tags that never block a solid preview.
  static bool IgnoresTag(const std::string& tag);

  void Start() override { SetBlocked(IsBlocked); }
  void FixedUpdate() override;
  void OnTriggerStay(const TriggerContact& contact) override;
  void OnTriggerExit(const TriggerContact& contact) override;

 private:
  bool BehindSomethingSolid();
  bool OutsideYard() const;
  void Apply();
  bool touching_ = false;  // a blocking collider stays in the volume
  bool hidden_ = false;    // something solid lies between the player and the preview
};

class CheskerRayColors : public Component {
 public:
  static constexpr const char* kTypeName = "CheskerRayColors";
  static void Register(TypeRegistry& r);

  Handle<Material> material;
  bool IsBlocked = true;               // not over a bed cell (yet)
  Handle<SceneObject> TransformSpawn;  // the bed cell last stood on

  void SetBlocked(bool blocked);

  void Start() override { SetBlocked(IsBlocked); }
  void OnTriggerStay(const TriggerContact& contact) override;
  void OnTriggerExit(const TriggerContact& contact) override;
};

}  // namespace yw
