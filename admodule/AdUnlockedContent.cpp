/*
 * Makes the shown state of one scene object follow a stored integer, read afresh on each Update.
 */
#include "admodule/AdUnlockedContent.h"

#include "game/StoredKeys.h"
#include "platform/core/Engine.h"

namespace yw {

void AdUnlockedContent::Register(TypeRegistry& r) {
  r.Add<AdUnlockedContent>()
      .Field("key", &AdUnlockedContent::key)
      .Field("content", &AdUnlockedContent::content, Required)
      .Validate([](const AdUnlockedContent& c) -> std::string {
        return c.key.empty() ? "key: the key of the ad button that unlocks this must be set" : "";
      });
}

void AdUnlockedContent::Update() {
  // The default 0 keeps the content hidden until something stores 1; any other number hides it
  // too.
  const bool unlocked = stored::Get(engine().store(), keys::IntKey{key, 0}) == 1;
  if (IsShown(content) != unlocked) SetShown(content, unlocked);
}

}  // namespace yw
