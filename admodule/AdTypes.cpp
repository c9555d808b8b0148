/*
 * Adds the module's seven component types to the registry it is given, each through that type's
 * own static Register, so that one call covers the whole module.
 */
#include "admodule/AdTypes.h"

#include "admodule/ADButton.h"
#include "admodule/AdEmpty.h"
#include "admodule/AdModuleManager.h"
#include "admodule/AdUnlockedContent.h"
#include "admodule/ChestPanel.h"
#include "admodule/ExtraInfoModule.h"
#include "admodule/ShowPrivacyPanel.h"

namespace yw {

void RegisterAdTypes(TypeRegistry& r) {
  AdEmpty::Register(r);
  ADButton::Register(r);
  AdUnlockedContent::Register(r);
  Dravik::AdModule::ChestPanel::Register(r);
  Dravik::AdModule::AdModuleManager::Register(r);
  ExtraInfoModule::Register(r);
  ShowPrivacyPanel::Register(r);
}

}  // namespace yw
