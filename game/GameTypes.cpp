#include "game/GameTypes.h"

#include "admodule/AdTypes.h"
#include "game/ambience/AmbienceTypes.h"
#include "game/cleaning/CleaningTypes.h"
#include "game/creatures/CreaturesTypes.h"
#include "game/flow/FlowTypes.h"
#include "game/garden/GardenTypes.h"
#include "game/player/PlayerTypes.h"
#include "game/shop/ShopTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/host/HostTypes.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

namespace yw {

void RegisterAllTypes(TypeRegistry& r) {
  RegisterRenderTypes(r);
  RegisterUiTypes(r);
  RegisterAnimTypes(r);
  RegisterAudioTypes(r);
  RegisterPhysicsTypes(r);
  RegisterNavTypes(r);
  RegisterHostTypes(r);
  RegisterPlayerTypes(r);
  RegisterCleaningTypes(r);
  RegisterGardenTypes(r);
  RegisterShopTypes(r);
  RegisterAmbienceTypes(r);
  RegisterFlowTypes(r);
  RegisterCreaturesTypes(r);
  RegisterAdTypes(r);
}

}  // namespace yw
