#pragma once
// Delayed calls by name and waiting routines, owned by components.
// Delayed calls end when their owner is removed; routines also end when their
// owner is hidden. Both run at step 4 of the frame, in the order they became due.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace yw {

struct GameTime;

class Scheduler {
 public:
  // Calls fn after `delay` seconds (game time, or real time), then every
  // `repeat` seconds when repeat > 0.
  void Invoke(Component* owner, const std::string& name, float delay, std::function<void()> fn,
              bool realTime = false, float repeat = 0);
  void CancelInvoke(Component* owner, const std::string& name);  // empty name: all of owner's
  bool IsInvoking(Component* owner, const std::string& name) const;

  // Starts a routine: it runs at once up to its first wait.
  void StartRoutine(Component* owner, Routine routine, const GameTime& now);
  void StopRoutines(Component* owner);
  size_t routineCount() const { return routines_.size(); }

  // Runs what is due (called once per frame by the engine).
  void RunDue(const GameTime& now);
  void Clear();

 private:
  struct Call {
    Handle<Component> owner;
    Component* ownerKey;
    std::string name;
    double due;
    bool realTime;
    double repeat;
    std::function<void()> fn;
    bool cancelled = false;
  };
  struct Running {
    Handle<Component> owner;
    Component* ownerKey;
    Routine routine;
  };
  void Arm(Routine::promise_type& p, const GameTime& now);
  bool Due(const RoutineWake& w, const GameTime& now) const;
  // Resumes once; returns false when the routine has finished.
  bool Step(Running& r, const GameTime& now);

  std::vector<Call> calls_;
  std::vector<Call>* dueNow_ = nullptr;  // the calls RunDue is running, while it runs them
  std::vector<Running> routines_;
};

}  // namespace yw
