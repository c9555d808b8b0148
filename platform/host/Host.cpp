/*
 * A mutex-guarded vector in which posting appends and taking swaps the whole batch out, so the
 * lock is not held while messages run.
 */
#include "platform/host/Host.h"

namespace yw {

void HostMessageQueue::Post(HostMessage message) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.push_back(std::move(message));
}

std::vector<HostMessage> HostMessageQueue::TakeAll() {
  std::vector<HostMessage> out;
  std::lock_guard<std::mutex> lock(mutex_);
  out.swap(pending_);
  return out;
}

size_t HostMessageQueue::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.size();
}

}  // namespace yw
