/*
 * Registers a component without fields whose one action is an assignment in Start.
 */
#include "game/flow/TestSceneScript.h"

#include "platform/core/Engine.h"

namespace yw {

void TestSceneScript::Register(TypeRegistry& r) {
  r.Add<TestSceneScript>();
}

void TestSceneScript::Start() {
  engine().app().targetFrameRate = 60;
}

}  // namespace yw
