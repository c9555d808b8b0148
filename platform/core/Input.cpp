/*
 * Keeps what is held apart from what changed this frame. BeginFrame drops the changes, so it has
 * to run before the frame's events are fed in, or their edges would be lost. Press and release
 * calls then update the held state and note a key or press edge only when that state really
 * changed.
 */
#include "platform/core/Input.h"

#include <iterator>

namespace yw {

bool Input::GetKeyDown(std::string_view key) const {
  return down_.count(std::string(key)) > 0;
}
bool Input::GetKey(std::string_view key) const {
  return held_.count(std::string(key)) > 0;
}
bool Input::GetKeyUp(std::string_view key) const {
  return up_.count(std::string(key)) > 0;
}
bool Input::GetMouseButtonDown(int b) const {
  return b >= 0 && b < 3 && mouseDown_[b];
}
bool Input::GetMouseButton(int b) const {
  return b >= 0 && b < 3 && mouseHeld_[b];
}

float Input::GetAxis(std::string_view axis) const {
  auto it = axes_.find(std::string(axis));
  return it == axes_.end() ? 0.0f : it->second;
}

void Input::BeginFrame() {
  down_.clear();
  up_.clear();
  for (bool& d : mouseDown_) d = false;
  // Mouse motion is a per-frame delta; movement axes are levels set by the source.
  axes_["Mouse X"] = 0;
  axes_["Mouse Y"] = 0;
  axes_["Mouse ScrollWheel"] = 0;
}

void Input::PressKey(const std::string& key) {
  // insert reports false for a key already held, so a repeated press gives no second edge.
  if (held_.insert(key).second) down_.insert(key);
}
void Input::ReleaseKey(const std::string& key) {
  if (held_.erase(key)) up_.insert(key);
}
void Input::PressMouse(int b) {
  if (b < 0 || b >= 3) return;
  // Tested before the held flag is set; afterwards a repeat would look like a new press.
  if (!mouseHeld_[b]) mouseDown_[b] = true;
  mouseHeld_[b] = true;
}
void Input::ReleaseMouse(int b) {
  if (b >= 0 && b < 3) mouseHeld_[b] = false;
}
void Input::SetAxis(const std::string& axis, float v) {
  axes_[axis] = v;
}
void Input::AddAxis(const std::string& axis, float d) {
  axes_[axis] += d;
}
void Input::ReleaseAll() {
  for (const auto& k : held_) up_.insert(k);
  held_.clear();
  for (bool& m : mouseHeld_) m = false;
}

void Input::HearOnly(std::string_view kept) {
  const auto drop = [kept](std::unordered_set<std::string>& keys) {
    for (auto it = keys.begin(); it != keys.end();)
      it = *it == kept ? std::next(it) : keys.erase(it);
  };
  // `kept` keeps its edges too. A dropped key counts as up, so its next PressKey gives a fresh
  // press edge.
  drop(held_);
  drop(down_);
  drop(up_);
  for (int b = 0; b < 3; ++b) mouseHeld_[b] = mouseDown_[b] = false;
  for (auto& [name, value] : axes_) value = 0;
}

}  // namespace yw
