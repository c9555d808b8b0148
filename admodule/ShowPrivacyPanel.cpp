/*
 * Forwards the Open operation to the single privacy module, looked up afresh at each call, and
 * only logs when none is registered.
 */
#include "admodule/ShowPrivacyPanel.h"

#include "admodule/ExtraInfoModule.h"
#include "platform/core/Log.h"

namespace yw {

void ShowPrivacyPanel::Register(TypeRegistry& r) {
  r.Add<ShowPrivacyPanel>().Op("Open", &ShowPrivacyPanel::Open);
}

void ShowPrivacyPanel::Open() {
  if (ExtraInfoModule* m = ExtraInfoModule::Instance())
    m->ShowExtraInfoPanel();
  else
    Log::Write("ShowPrivacyPanel: no privacy module in this run");
}

}  // namespace yw
