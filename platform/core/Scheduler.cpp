#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/GameTime.h"
#include "platform/core/SceneObject.h"

namespace yw {

void Scheduler::Invoke(Component* owner, const std::string& name, float delay,
                       std::function<void()> fn, bool realTime, float repeat) {
  // Due times are filled in by RunDue's clock on the first pass; store relative for now.
  calls_.push_back(Call{Handle<Component>(owner), owner, name, -static_cast<double>(delay) - 1.0,
                        realTime, repeat, std::move(fn)});
}

void Scheduler::CancelInvoke(Component* owner, const std::string& name) {
  for (auto& c : calls_)
    if (c.ownerKey == owner && (name.empty() || c.name == name)) c.cancelled = true;
  // A call due in the pass that is running goes too, once-only calls included.
  if (dueNow_)
    for (auto& c : *dueNow_)
      if (c.ownerKey == owner && (name.empty() || c.name == name)) c.cancelled = true;
}

bool Scheduler::IsInvoking(Component* owner, const std::string& name) const {
  for (const auto& c : calls_)
    if (!c.cancelled && c.ownerKey == owner && c.name == name && c.owner) return true;
  return false;
}

void Scheduler::Arm(Routine::promise_type& p, const GameTime& now) {
  auto& w = p.wake;
  if (w.kind == RoutineWake::Kind::GameTime) w.at = now.time + w.span;
  if (w.kind == RoutineWake::Kind::RealTime) w.at = now.unscaledTime + w.span;
}

bool Scheduler::Due(const RoutineWake& w, const GameTime& now) const {
  switch (w.kind) {
    case RoutineWake::Kind::Frame:
      return true;
    case RoutineWake::Kind::GameTime:
      return now.time >= w.at - 1e-9;
    case RoutineWake::Kind::RealTime:
      return now.unscaledTime >= w.at - 1e-9;
    case RoutineWake::Kind::Until:
      return !w.until || w.until();
  }
  return true;
}

bool Scheduler::Step(Running& r, const GameTime& now) {
  auto h = r.routine.handle();
  h.resume();
  if (h.done()) return false;
  Arm(h.promise(), now);
  return true;
}

void Scheduler::StartRoutine(Component* owner, Routine routine, const GameTime& now) {
  if (routine.done()) return;
  Running r{Handle<Component>(owner), owner, std::move(routine)};
  if (Step(r, now)) routines_.push_back(std::move(r));
}

void Scheduler::StopRoutines(Component* owner) {
  std::erase_if(routines_, [&](const Running& r) { return r.ownerKey == owner; });
}

void Scheduler::RunDue(const GameTime& now) {
  // Delayed calls. New calls get their absolute due time on the first pass.
  for (auto& c : calls_)
    if (c.due < 0) c.due = (c.realTime ? now.unscaledTime : now.time) + (-c.due - 1.0);
  // Take the due ones out first: a call may schedule or cancel others.
  std::vector<Call> due;
  for (auto& c : calls_) {
    if (c.cancelled || !c.owner) continue;
    const double clock = c.realTime ? now.unscaledTime : now.time;
    if (clock >= c.due - 1e-9) due.push_back(c);
  }
  std::stable_sort(due.begin(), due.end(),
                   [](const Call& a, const Call& b) { return a.due < b.due; });
  std::erase_if(calls_, [&](const Call& c) {
    if (c.cancelled || !c.owner) return true;
    const double clock = c.realTime ? now.unscaledTime : now.time;
    return clock >= c.due - 1e-9 && c.repeat <= 0;
  });
  for (auto& c : calls_) {
    const double clock = c.realTime ? now.unscaledTime : now.time;
    if (c.repeat > 0 && clock >= c.due - 1e-9) c.due += c.repeat;
  }
  dueNow_ = &due;
  for (auto& c : due) {
    if (c.cancelled || !c.owner) continue;
    bool stillWanted = false;
    for (const auto& live : calls_)
      if (live.ownerKey == c.ownerKey && live.name == c.name && !live.cancelled) stillWanted = true;
    // A repeating call cancelled by an earlier due call in this pass is marked in calls_.
    if (c.repeat > 0 && !stillWanted) continue;
    c.fn();
  }
  dueNow_ = nullptr;

  // Routines: end those whose owner is gone or hidden, resume the due ones.
  for (size_t i = 0; i < routines_.size();) {
    auto& r = routines_[i];
    Component* owner = r.owner.get();
    if (!owner || !owner->object().shownInHierarchy()) {
      routines_.erase(routines_.begin() + static_cast<long>(i));
      continue;
    }
    if (Due(r.routine.handle().promise().wake, now)) {
      // Resuming may start new routines (push_back), so hold the routine by value.
      Running moving = std::move(r);
      routines_.erase(routines_.begin() + static_cast<long>(i));
      if (Step(moving, now)) {
        routines_.insert(routines_.begin() + static_cast<long>(i), std::move(moving));
        ++i;
      }
      continue;
    }
    ++i;
  }
}

void Scheduler::Clear() {
  calls_.clear();
  routines_.clear();
}

}  // namespace yw
