/*
 * Checks the registry that finds a component type by name, with its fields and operations, and
 * calls an operation with a JSON argument. Mistakes made while registering are collected as texts
 * in errors() instead of stopping the program, so a test can register in a wrong order and compare
 * them. A base type has to be added before a type that inherits it.
 */
#include "platform/scenefile/TypeRegistry.h"

#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace yw {
namespace {

class Dial : public Component {
 public:
  static constexpr const char* kTypeName = "RegistryTestDial";
  int turns = 0;
  void Turn(int n) { turns += n; }
  void Reset() { turns = 0; }
};

// Registers nothing of its own, so an operation found under its name must have come through
// Inherit.
class FineDial : public Dial {
 public:
  static constexpr const char* kTypeName = "RegistryTestFineDial";
};

TEST(TypeRegistry, TheGameRegistersEveryTypeOnceWithItsBasesFirst) {
  Log::SetEcho(false);
  Engine engine;
  RegisterAllTypes(engine.registry());
  EXPECT_EQ(engine.registry().errors(), std::vector<std::string>());
  ASSERT_TRUE(engine.registry().Find("Button"));
  EXPECT_TRUE(engine.registry().Find("Button")->field("anchor"));  // from Widget through Image
}

TEST(TypeRegistry, ANameTakenTwiceOrABaseNotYetRegisteredIsAnErrorAndTheFirstStays) {
  Log::SetEcho(false);
  TypeRegistry r;
  // Inherits before Dial is known, which must give the first of the two errors.
  r.Add<FineDial>().Inherit<Dial>();
  r.Add<Dial>().Op("Turn", &Dial::Turn);
  r.Add<Dial>().Op("Reset", &Dial::Reset);
  ASSERT_EQ(r.errors().size(), 2u);
  EXPECT_EQ(r.errors()[0],
            "component type \"RegistryTestFineDial\" inherits \"RegistryTestDial\", which is not "
            "registered before it");
  EXPECT_EQ(r.errors()[1], "component type \"RegistryTestDial\" is registered twice");
  // The second Add<Dial> must not touch the first entry: Turn stays and Reset is not added.
  EXPECT_TRUE(r.Find("RegistryTestDial")->operation("Turn"));
  EXPECT_FALSE(r.Find("RegistryTestDial")->operation("Reset"));
}

TEST(TypeRegistry, CallFindsTheComponentByTypeThenTheOperationAndSaysWhatWasMissing) {
  Log::SetEcho(false);
  Engine engine;
  TypeRegistry& r = engine.registry();
  r.Add<Dial>().Op("Turn", &Dial::Turn).Op("Reset", &Dial::Reset);
  r.Add<FineDial>().Inherit<Dial>();
  SceneObject* o = engine.CreateObject("Knob");
  auto* fine = o->AddComponent<FineDial>();
  SceneObject* bare = engine.CreateObject("Bare");

  EXPECT_EQ(r.Call(o, "RegistryTestFineDial", "Turn", Json(3)), "");  // inherited operation
  EXPECT_EQ(fine->turns, 3);
  EXPECT_EQ(r.Call(*fine, "Reset"), "");
  EXPECT_EQ(fine->turns, 0);
  // The rows go down the lookup one step at a time: object, component, operation, missing
  // argument, argument of the wrong type.
  struct Case {
    SceneObject* on;
    const char* type;
    const char* op;
    Json arg;
    const char* error;
  } cases[] = {
      {nullptr, "RegistryTestFineDial", "Turn", Json(1),
       "no object to call RegistryTestFineDial.Turn on"},
      {bare, "RegistryTestFineDial", "Turn", Json(1), "\"Bare\" has no RegistryTestFineDial"},
      {o, "RegistryTestFineDial", "Spin", Json(), "RegistryTestFineDial has no operation Spin"},
      {o, "RegistryTestFineDial", "Turn", Json(), "RegistryTestFineDial.Turn needs an argument"},
      {o, "RegistryTestFineDial", "Turn", Json("two"),
       "argument: expected an integer, got \"two\""},
  };
  for (const auto& c : cases) EXPECT_EQ(r.Call(c.on, c.type, c.op, c.arg), c.error) << c.op;
  // Still 0, so none of the refused calls reached Turn, not even those that passed a valid 1.
  EXPECT_EQ(fine->turns, 0);
}

}  // namespace
}  // namespace yw
