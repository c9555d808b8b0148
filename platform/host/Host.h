#pragma once
// The bridge to the host app: on a phone the Android activity that shows the
// ads, on the desktop a stand-in for it (DesktopHost).
//
// The game calls host methods by name, with no argument or one text, and reads
// two kinds of field (a static text field of the host's class, a boolean
// field of the host). No result is read: a call that fails (no host, no such
// method or field, an error inside the host) returns false, writes nothing
// and has no effect.
//
// The host answers with messages: an operation name and one text for a scene
// object it names. It may post them from any thread; they wait in the host's
// queue and are delivered on the main thread at the start of the next frame,
// before anything of that frame runs (see HostBridge.h).
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace yw {

// A message from the host: run `operation` on the scene object `object`
// with `argument` (ignored by operations that take none).
struct HostMessage {
  std::string object;
  std::string operation;
  std::string argument;
};

// Messages posted from any thread, taken by the main thread in the order posted.
class HostMessageQueue {
 public:
  void Post(HostMessage message);
  // Everything posted so far, oldest first; the queue is empty afterwards.
  std::vector<HostMessage> TakeAll();
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<HostMessage> pending_;
};

class Host {
 public:
  virtual ~Host() = default;

  // "desktop", "android": for log lines.
  virtual const char* name() const = 0;

  // Calls a host method that takes nothing, or one text. False when the call
  // failed; the failure has no effect and writes nothing.
  virtual bool Call(const std::string& method) = 0;
  virtual bool Call(const std::string& method, const std::string& argument) = 0;

  // Reads a static text field of the host's class. False (out unchanged)
  // when it cannot be read.
  virtual bool ReadStaticText(const std::string& field, std::string& out) = 0;
  // Reads a boolean field of the host. False (out unchanged) when it cannot be read.
  virtual bool ReadBool(const std::string& field, bool& out) = 0;

  // Called on the main thread at the start of every frame, before the queued
  // messages are delivered, with the frame's real seconds. Hosts that answer
  // on their own (the desktop host's simulated video) count time here.
  virtual void BeginFrame(float realSeconds) { (void)realSeconds; }

  // True while the host shows something over the whole game (a rewarded
  // video): the player's keys, buttons and mouse reach the host, not the
  // game. Escape still reaches the game, which may pause under it.
  virtual bool coversGame() const { return false; }

  // Where the host's messages wait for the main thread. Safe from any thread.
  HostMessageQueue& messages() { return messages_; }

 private:
  HostMessageQueue messages_;
};

}  // namespace yw
