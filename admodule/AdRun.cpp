/*
 * Answers questions about the run from one process-wide set of facts, the attached host and the
 * application's orientation; the editor flag overrides the host.
 */
#include "admodule/AdRun.h"

#include "platform/core/Engine.h"
#include "platform/host/HostBridge.h"

namespace yw {

namespace {
AdRunFacts gFacts;
}

void SetAdRunFacts(const AdRunFacts& facts) {
  gFacts = facts;
}

bool IsEditorRun(const Engine&) {
  return gFacts.editor;
}

bool IsDeviceRun(const Engine& e) {
  return !IsEditorRun(e) && EngineHost(e) != nullptr;
}

int DeviceOrientation(const Engine& e) {
  return e.app().orientation() == ScreenOrientation::Portrait ? 1 : 3;
}

}  // namespace yw
