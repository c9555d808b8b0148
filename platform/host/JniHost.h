#pragma once
// The Android host over JNI: the phone's host activity, reached through the
// Java VM. Built wherever jni.h is found (the NDK on Android, a JDK on the
// desktop, where the tests run it against an embedded VM).
//
// - Every call obtains the current activity afresh from a static field of a
//   holder class (on Android the engine's player class keeps it there), looks
//   the method up on the activity's class by name and calls it, all inside a
//   JNI local frame that is popped before returning, so no local reference
//   outlives the call.
// - A Java exception thrown on the way (no such method or field, an error in
//   the host) is cleared and swallowed: the call returns false.
// - A thread that calls in without being attached to the VM is attached, and
//   stays attached (the game's main thread).
// - The host's messages come in through the static native method
//   `SendMessage(String object, String operation, String argument)` that
//   RegisterMessageSink binds on a Java class; Java may call it from any
//   thread, and the message waits in this host's queue for the next frame.
#if YW_HAVE_JNI
#include <jni.h>

#include <string>

#include "platform/host/Host.h"

namespace yw {

struct JniHostOptions {
  // Static field of the holder class that holds the current activity.
  std::string activityField = "currentActivity";
  std::string activitySignature = "Landroid/app/Activity;";
};

class JniHost : public Host {
 public:
  // `holder` is a class reference the caller obtained on a thread that can
  // see the app's classes (JNI_OnLoad on Android); the host keeps a global
  // reference to it.
  JniHost(JavaVM* vm, JNIEnv* env, jclass holder, JniHostOptions options = {});
  ~JniHost() override;
  JniHost(const JniHost&) = delete;
  JniHost& operator=(const JniHost&) = delete;

  const char* name() const override { return "android"; }
  bool Call(const std::string& method) override;
  bool Call(const std::string& method, const std::string& argument) override;
  bool ReadStaticText(const std::string& field, std::string& out) override;
  bool ReadBool(const std::string& field, bool& out) override;

  // Binds `static native void SendMessage(String, String, String)` of `cls`
  // to this host's queue (the last host bound receives). False when the
  // class declares no such method.
  bool RegisterMessageSink(JNIEnv* env, jclass cls);

 private:
  JNIEnv* Env() const;
  // Runs `body(env, activity, activityClass)` inside a local frame; false
  // when there is no activity or any step threw.
  template <class F>
  bool WithActivity(F&& body);

  JavaVM* vm_;
  jclass holder_ = nullptr;  // global reference
  jfieldID activityField_ = nullptr;
  JniHostOptions options_;
};

// UTF-8 to UTF-16 and back; ill-formed bytes become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const char16_t* text, size_t length);

}  // namespace yw
#endif
