#pragma once
// The shop button: its icon turns white once the shop is open to the player
// (level 2), its badge counts the items a level-up has just unlocked, and a
// press opens the shop panel or, below level 2, the notice saying when it opens.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Text;
class Image;
class SleepPlayer;

class ShopInfo : public Component {
 public:
  static constexpr const char* kTypeName = "ShopInfo";
  static void Register(TypeRegistry& r);

  Handle<SceneObject> ShopParent;   // the shop panel
  Handle<SceneObject> TextLvl2;     // notice that the shop opens at level 2
  Handle<SleepPlayer> sleepPlayer;  // holder of Level
  Handle<Image> image;              // the shop button's icon
  Handle<SceneObject> ImagePush;    // the badge on the shop button
  Handle<Text> TextNum;             // the number in the badge

  // Bound to the shop button, and to key B while the button is up.
  void OnOpenMagaz();

  void Update() override;
};

}  // namespace yw
