/*
 * Implements the host calls over JNI. Calls and field reads go through WithActivity, which finds
 * the thread's environment, opens a local frame, fetches the activity and clears whatever
 * exception the body leaves. Messages travel the other way: Java calls the bound native
 * SendMessage, which posts to the host stored in gSink. Text crosses in both directions as UTF-16,
 * converted by the two functions in the middle.
 */
#include "platform/host/JniHost.h"

#if YW_HAVE_JNI
#include <atomic>

namespace yw {

namespace {

// Shared by the whole process, because the native callback receives no host pointer. Atomic
// because Java may call in on one thread while another binds or destroys a host.
std::atomic<JniHost*> gSink{nullptr};

// Clears a pending Java exception; true when there was one.
bool Threw(JNIEnv* env) {
  // Very few JNI functions may be called while an exception is pending, so callers use this after
  // each step that can throw.
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

std::string ToUtf8(JNIEnv* env, jstring s) {
  // The length is fetched separately because the characters are not guaranteed to end in a zero.
  const jsize n = env->GetStringLength(s);
  const jchar* chars = env->GetStringChars(s, nullptr);
  if (!chars) return {};
  std::string out = Utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(n));
  env->ReleaseStringChars(s, chars);
  return out;
}

// Goes through UTF-16 because NewStringUTF expects JNI's modified UTF-8, which encodes characters
// above U+FFFF and the zero character differently from std::string text.
jstring ToJava(JNIEnv* env, const std::string& text) {
  const std::u16string u = Utf8ToUtf16(text);
  return env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
}

// The native side of SendMessage(object, operation, argument), from any thread.
void JNICALL SendMessage(JNIEnv* env, jclass, jstring object, jstring operation, jstring argument) {
  JniHost* host = gSink.load();
  // A null object or operation drops the message, while a null argument is posted as empty text.
  if (!host || !object || !operation) return;
  host->messages().Post(
      {ToUtf8(env, object), ToUtf8(env, operation), argument ? ToUtf8(env, argument) : ""});
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The default covers a byte that starts no valid sequence: it yields one U+FFFD and advances
    // one byte, so decoding resumes at the very next byte.
    char32_t cp = 0xFFFD;
    size_t len = 1;
    // Tests the bound before reading, so a sequence cut off by the end of the text falls back to
    // the default.
    auto cont = [&](size_t k) {
      return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && c >= 0xC2 && cont(1)) {
      // Lead bytes C0 and C1 are excluded above because they could only spell values below 0x80.
      // Example: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
      cp = (c & 0x1Fu) << 6 | (s[i + 1] & 0x3F);
      len = 2;
    } else if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
      cp = (c & 0x0Fu) << 12 | (s[i + 1] & 0x3Fu) << 6 | (s[i + 2] & 0x3F);
      len = 3;
      // Refuses values that fit in fewer bytes and values in the surrogate range; the three bytes
      // together then become one U+FFFD. A valid case: E2 82 AC gives 0x2000 | 0x80 | 0x2C =
      // 0x20AC.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
      cp = (c & 0x07u) << 18 | (s[i + 1] & 0x3Fu) << 12 | (s[i + 2] & 0x3Fu) << 6 |
           (s[i + 3] & 0x3F);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    i += len;
    if (cp >= 0x10000) {
      // Splits the value into a surrogate pair. U+1F600 leaves 0xF600, whose high ten bits 0x3D
      // give D83D and whose low ten bits 0x200 give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(const char16_t* s, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    char32_t cp = s[i];
    // A high surrogate counts only when a low one follows within the length; otherwise the next
    // branch replaces it and the following unit is examined by itself.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// A failed field lookup is not reported here: activityField_ stays null and every later call
// returns false.
JniHost::JniHost(JavaVM* vm, JNIEnv* env, jclass holder, JniHostOptions options)
    : vm_(vm), options_(std::move(options)) {
  if (!env || !holder) return;
  // The reference passed in may be valid only during the caller's native call, so a global one is
  // made to last as long as the host.
  holder_ = static_cast<jclass>(env->NewGlobalRef(holder));
  activityField_ = env->GetStaticFieldID(holder_, options_.activityField.c_str(),
                                         options_.activitySignature.c_str());
  if (Threw(env)) activityField_ = nullptr;
}

JniHost::~JniHost() {
  JniHost* self = this;
  // Clears the sink only if it still points to this host, so destroying an older host does not
  // disconnect one bound later.
  gSink.compare_exchange_strong(self, nullptr);
  if (JNIEnv* env = Env(); env && holder_) env->DeleteGlobalRef(holder_);
}

JNIEnv* JniHost::Env() const {
  if (!vm_) return nullptr;
  void* env = nullptr;
  const jint r = vm_->GetEnv(&env, JNI_VERSION_1_6);
  if (r == JNI_OK) return static_cast<JNIEnv*>(env);
  // Only a detached thread can be helped by attaching; other results, such as an unsupported JNI
  // version, give no environment.
  if (r != JNI_EDETACHED) return nullptr;
#if defined(__ANDROID__)
  // Android's jni.h declares this parameter as JNIEnv**, the JDK's as void**, hence the two
  // branches.
  JNIEnv* attached = nullptr;
  if (vm_->AttachCurrentThread(&attached, nullptr) != JNI_OK) return nullptr;
  return attached;
#else
  if (vm_->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
  return static_cast<JNIEnv*>(env);
#endif
}

template <class F>
bool JniHost::WithActivity(F&& body) {
  JNIEnv* env = Env();
  if (!env || !holder_ || !activityField_) return false;
  // A failed push leaves an OutOfMemoryError pending and no frame to pop, so this path clears the
  // error and returns directly.
  if (env->PushLocalFrame(16) != JNI_OK) {
    Threw(env);
    return false;
  }
  bool ok = false;
  jobject activity = env->GetStaticObjectField(holder_, activityField_);
  if (!Threw(env) && activity) {
    jclass cls = env->GetObjectClass(activity);
    ok = cls && body(env, activity, cls) && !Threw(env);
  }
  // The checks above short-circuit: when the body returns false, or no class was obtained, an
  // exception may still be pending and must not reach the caller.
  Threw(env);
  // Frees every local reference made in the body, so a body has to copy out what it needs, as
  // ReadStaticText does with its text.
  env->PopLocalFrame(nullptr);
  return ok;
}

bool JniHost::Call(const std::string& method) {
  return WithActivity([&](JNIEnv* env, jobject activity, jclass cls) {
    // The signature is part of the lookup: a method of this name that returns a value or takes
    // parameters is not found, and the call fails.
    jmethodID m = env->GetMethodID(cls, method.c_str(), "()V");
    if (Threw(env) || !m) return false;
    env->CallVoidMethod(activity, m);
    return !Threw(env);
  });
}

bool JniHost::Call(const std::string& method, const std::string& argument) {
  return WithActivity([&](JNIEnv* env, jobject activity, jclass cls) {
    jmethodID m = env->GetMethodID(cls, method.c_str(), "(Ljava/lang/String;)V");
    if (Threw(env) || !m) return false;
    jstring arg = ToJava(env, argument);
    if (Threw(env) || !arg) return false;
    env->CallVoidMethod(activity, m, arg);
    return !Threw(env);
  });
}

bool JniHost::ReadStaticText(const std::string& field, std::string& out) {
  // Filled inside the body and copied to `out` only after the final exception check, which keeps
  // `out` unchanged on failure.
  std::string value;
  const bool ok = WithActivity([&](JNIEnv* env, jobject, jclass cls) {
    jfieldID f = env->GetStaticFieldID(cls, field.c_str(), "Ljava/lang/String;");
    if (Threw(env) || !f) return false;
    auto s = static_cast<jstring>(env->GetStaticObjectField(cls, f));
    if (Threw(env) || !s) return false;
    value = ToUtf8(env, s);
    return true;
  });
  if (ok) out = value;
  return ok;
}

bool JniHost::ReadBool(const std::string& field, bool& out) {
  bool value = false;
  const bool ok = WithActivity([&](JNIEnv* env, jobject activity, jclass cls) {
    jfieldID f = env->GetFieldID(cls, field.c_str(), "Z");
    if (Threw(env) || !f) return false;
    value = env->GetBooleanField(activity, f) == JNI_TRUE;
    return !Threw(env);
  });
  if (ok) out = value;
  return ok;
}

bool JniHost::RegisterMessageSink(JNIEnv* env, jclass cls) {
  if (!env || !cls) return false;
  JNINativeMethod m{const_cast<char*>("SendMessage"),
                    const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                    reinterpret_cast<void*>(&SendMessage)};
  if (env->RegisterNatives(cls, &m, 1) != JNI_OK) {
    Threw(env);
    return false;
  }
  // Stored only after the binding succeeded, so a failed registration leaves the previous receiver
  // in place.
  gSink.store(this);
  return true;
}

}  // namespace yw
#endif
