// An object with `destroys` goes away when it overlaps "House5", and only then.
#include "game/cleaning/destroys.h"

#include "tests/game/cleaning/CleaningFixture.h"

namespace yw::test {
namespace {

TEST_F(CleaningTest, DestroysRemovesItsObjectInTheFirstStepOfAnOverlapWithHouse5) {
  SceneObject* prop = Obj("Prop", nullptr, Vec3(0, 0, 0));
  Box(prop, Vec3(1), true);
  prop->AddComponent<destroys>();
  SceneObject* shed = Obj("Shed", nullptr, Vec3(0.5f, 0, 0));
  Box(shed, Vec3(1));
  SceneObject* house = Obj("House5", nullptr, Vec3(5, 0, 0));
  Box(house, Vec3(1));
  Frames(3);
  EXPECT_FALSE(prop->removed());  // overlapping the shed does nothing

  const Handle<SceneObject> propHandle(prop);
  house->SetPosition(Vec3(-0.5f, 0, 0));
  Frames(1);
  EXPECT_FALSE(propHandle);  // removed
  EXPECT_FALSE(shed->removed());
  EXPECT_FALSE(house->removed());
}

}  // namespace
}  // namespace yw::test
