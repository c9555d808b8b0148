#pragma once
// Input state for one frame: keys and mouse buttons pressed this frame or
// held, and the axes "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Horizontal"
// and "Vertical". The window or the runner fills it before the frame runs.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace yw {

class Input {
 public:
  // Key names are upper-case letters ("F"), "Space", "Escape", "Up", "Down",
  // "Left", "Right", "Shift".
  bool GetKeyDown(std::string_view key) const;  // pressed this frame
  bool GetKey(std::string_view key) const;      // held
  bool GetKeyUp(std::string_view key) const;    // released this frame
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButton(int button) const;
  float GetAxis(std::string_view axis) const;

  // Filled by the window or runner.
  void BeginFrame();  // clears the per-frame edges and mouse deltas
  void PressKey(const std::string& key);
  void ReleaseKey(const std::string& key);
  void PressMouse(int button);
  void ReleaseMouse(int button);
  void SetAxis(const std::string& axis, float value);
  void AddAxis(const std::string& axis, float delta);
  void ReleaseAll();
  // The game hears nothing this frame but `kept`: the other keys and the
  // mouse buttons are let go (no press edge), every axis reads 0. For a
  // host's full-screen video, which on a phone takes the input itself.
  void HearOnly(std::string_view kept);

 private:
  std::unordered_set<std::string> held_, down_, up_;
  bool mouseHeld_[3] = {}, mouseDown_[3] = {};
  std::unordered_map<std::string, float> axes_;
};

}  // namespace yw
