#pragma once
// Facts about the run that the advertising rules depend on.
//
// - An editor run is a run inside the development tools rather than on a
//   phone; the desktop game is not one unless started with --editor.
// - A device run is a phone's run: a host app is attached and it is not an
//   editor run. The desktop host stands in for the phone's host app, so the
//   desktop game is a device run; only the phone's rules (reading "EnableAD")
//   then apply.
// - The screen orientation as a device reports it, from the application's
//   orientation: 1 portrait, 3 landscape (the other values, 0 not determined,
//   2 portrait upside down, 4 landscape right and 5 automatic, come only from
//   a device or the editor's stand-in).
namespace yw {

class Engine;

bool IsEditorRun(const Engine& e);
bool IsDeviceRun(const Engine& e);
int DeviceOrientation(const Engine& e);

// Set by the program before the first scene (--editor).
struct AdRunFacts {
  bool editor = false;
};
void SetAdRunFacts(const AdRunFacts& facts);

}  // namespace yw
