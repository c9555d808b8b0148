#pragma once
// Waiting routines: C++20 coroutines that wait in game time, real time, for
// the next frame or for a condition. The engine resumes them after the frame's
// per-frame hooks; they end with their owner (removed or hidden).
//
//   Routine Blink(SceneObject* o) {
//     o->SetShown(false);
//     co_await WaitSeconds{0.5f};
//     o->SetShown(true);
//   }
#include <coroutine>
#include <exception>
#include <functional>
#include <type_traits>

namespace yw {

struct RoutineWake {
  enum class Kind { Frame, GameTime, RealTime, Until } kind = Kind::Frame;
  double at = 0;    // for GameTime / RealTime: absolute due time
  double span = 0;  // seconds asked for, turned into `at` by the scheduler
  std::function<bool()> until;
};

class Routine {
 public:
  struct promise_type {
    RoutineWake wake;
    bool started = false;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using handle_type = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(handle_type h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  handle_type handle() const { return h_; }
  bool done() const { return !h_ || h_.done(); }

 private:
  handle_type h_;
};

namespace detail {
struct WakeAwaiter {
  RoutineWake wake;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) noexcept { h.promise().wake = wake; }
  void await_resume() const noexcept {}
};
}  // namespace detail

// co_await WaitSeconds{s}: s seconds of game time (stands still at scale 0).
struct WaitSeconds {
  float seconds;
  detail::WakeAwaiter operator co_await() const {
    return {{RoutineWake::Kind::GameTime, 0, seconds, {}}};
  }
};
// co_await WaitRealtime{s}: s seconds of real time (goes on at scale 0).
struct WaitRealtime {
  float seconds;
  detail::WakeAwaiter operator co_await() const {
    return {{RoutineWake::Kind::RealTime, 0, seconds, {}}};
  }
};
// co_await NextFrame{}: resume in the next frame.
struct NextFrame {
  detail::WakeAwaiter operator co_await() const { return {{RoutineWake::Kind::Frame, 0, 0, {}}}; }
};
// A predicate WaitUntil takes: a named one (copied), or one that owns nothing
// (captures by reference, pointers, numbers). GCC 12 destroys twice a
// temporary that owns something (a lambda capturing a string or a handle by
// value, written inside the co_await), so such a predicate is named first:
//   auto loaded = [request] { return request->isDone(); };
//   co_await WaitUntil{loaded};
template <class F>
concept AwaitablePredicate = std::is_invocable_r_v<bool, F&> &&
    (std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>);

// co_await WaitUntil{pred}: resume in the first frame where pred() is true
// (at once for an empty std::function). Not an aggregate: its member is made
// in the constructor, outside the co_await, where the same GCC fault would
// destroy an aggregate's member twice.
class WaitUntil {
 public:
  template <class F>
  requires AwaitablePredicate<F> WaitUntil(F&& pred) : pred_(std::forward<F>(pred)) {}
  detail::WakeAwaiter operator co_await() const {
    return {{RoutineWake::Kind::Until, 0, 0, pred_}};
  }

 private:
  std::function<bool()> pred_;
};

}  // namespace yw
