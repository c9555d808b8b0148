#pragma once
// Handles: references to scene objects and components that read as none once
// the target has been removed, so nothing ever dangles.
#include <memory>

namespace yw {

class Tracked;
struct LifeSlot {
  Tracked* target = nullptr;
};

// Base of everything a handle can point at. Removal (not only destruction)
// clears the slot, so handles go none at the moment of removal.
class Tracked {
 public:
  Tracked() : slot_(std::make_shared<LifeSlot>(LifeSlot{this})) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { slot_->target = nullptr; }
  const std::shared_ptr<LifeSlot>& lifeSlot() const { return slot_; }

 protected:
  void ReleaseHandles() { slot_->target = nullptr; }

 private:
  std::shared_ptr<LifeSlot> slot_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) {
    if (target) slot_ = static_cast<const Tracked*>(target)->lifeSlot();
  }
  template <class U>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

  T* get() const { return slot_ && slot_->target ? static_cast<T*>(slot_->target) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { slot_.reset(); }

 private:
  std::shared_ptr<LifeSlot> slot_;
};

}  // namespace yw
