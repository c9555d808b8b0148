#include "app/window/core/UiTextCache.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

namespace yw {

namespace {

// Texts not drawn for this many frames are forgotten.
constexpr uint64_t kForgetAfter = 600;

}  // namespace

bool UiTextCache::Key::operator==(const Key& o) const {
  return text == o.text && font == o.font && px == o.px &&
         std::memcmp(box, o.box, sizeof box) == 0 && align == o.align && color == o.color &&
         shadow == o.shadow && shadowOffset == o.shadowOffset;
}

size_t UiTextCache::KeyHash::operator()(const Key& k) const {
  size_t h = std::hash<std::string>()(k.text);
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(std::hash<const void*>()(k.font));
  for (float f : k.box) mix(std::hash<float>()(f));
  mix(std::hash<float>()(k.px));
  mix(static_cast<size_t>(k.color) << 32 | k.shadow);
  mix(static_cast<size_t>(k.align));
  return h;
}

void UiTextCache::BeginFrame() {
  ++frame_;
  if (frame_ % kForgetAfter) return;
  for (auto it = entries_.begin(); it != entries_.end();)
    it = frame_ - it->second.lastFrame > kForgetAfter ? entries_.erase(it) : std::next(it);
}

const UiTextCache::Slot* UiTextCache::Find(const Key& key, bool& wanted) {
  wanted = false;
  auto [it, fresh] = entries_.try_emplace(key);
  Entry& e = it->second;
  const bool lastFrame = !fresh && e.lastFrame + 1 >= frame_;
  e.lastFrame = frame_;
  if (e.placed) return &e.slot;
  wanted = lastFrame;
  return nullptr;
}

const UiTextCache::Slot* UiTextCache::Place(const Key& key, int w, int h, int screenX, int screenY,
                                            float height) {
  auto it = entries_.find(key);
  if (it == entries_.end() || w <= 0 || h <= 0 || w > width_ || h > height_) return nullptr;
  // What was placed before the texture filled up this frame is still drawn
  // from it this frame: nothing may go over it until the next.
  if (fullFrame_ == frame_) return nullptr;
  if (shelfX_ + w > width_) {  // the next shelf
    shelfY_ += shelfH_;
    shelfX_ = shelfH_ = 0;
  }
  if (shelfY_ + h > height_) {
    Reset();
    return nullptr;
  }
  Entry& e = it->second;
  e.placed = true;
  e.slot = Slot{shelfX_, shelfY_, w, h, screenX, screenY, height};
  shelfX_ += w;
  shelfH_ = std::max(shelfH_, h);
  return &e.slot;
}

void UiTextCache::Reset() {
  ++resets_;
  fullFrame_ = frame_;
  for (auto& [key, e] : entries_) e.placed = false;
  shelfX_ = shelfY_ = shelfH_ = 0;
}

}  // namespace yw
