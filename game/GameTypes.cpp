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
  // The game's main loop, every frame in this order: the held-item controller
  // reads keys and casts its ray, progression completes levels, the shop
  // updates its locks, the clock advances, grass, bushes and litter count down
  // their regrowth on the clock's rate, the truck runs its visit cycle on the
  // clock's time, the watering can fills or pours, the dirt tally is counted;
  // late in the frame the flowers grow. Every other type runs after these.
  r.DeclareFrameOrder({"ControllItems", "SleepPlayer", "ShopControll", "SetVarOrvelSky", "GR",
                       "Kust", "MusorDetach", "Musorovoz", "LeikaParent", "CanvasMusorScore",
                       "Flower1"});
}

}  // namespace yw
