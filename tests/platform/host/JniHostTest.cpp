// The JNI host against a real, embedded Java VM and the small activity class
// compiled with the tests (tests/platform/host/java). The VM runs with
// -Xcheck:jni, whose warnings (a pending exception left unchecked, local
// references piling up) are caught and must stay absent.
#if YW_HAVE_JNI && defined(YW_TEST_JAVA_CLASSES)
#include "platform/host/JniHost.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/host/HostBridge.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
namespace {

// Guards gVmOutput, since the VM may print from threads of its own while a test reads.
std::mutex gOutMutex;
std::string gVmOutput;  // everything the VM printed

// The VM calls this in place of vfprintf. At most 1023 characters of each call are kept, but the
// full formatted length is returned, as vfprintf would.
jint JNICALL CaptureVmOutput(FILE*, const char* format, va_list args) {
  char buf[1024];
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  std::lock_guard<std::mutex> lock(gOutMutex);
  gVmOutput += buf;
  return n;
}

std::string VmOutput() {
  std::lock_guard<std::mutex> lock(gOutMutex);
  return gVmOutput;
}

// One VM per process, made on first use and kept (a VM cannot be made twice).
JavaVM* Vm(JNIEnv** mainEnv) {
  // The env belongs to the thread that makes the first call, because a JNIEnv is valid only on its
  // own thread. Fixture code that uses it must therefore stay on that thread.
  static JavaVM* vm = nullptr;
  static JNIEnv* env = nullptr;
  if (!vm) {
    std::string cp = std::string("-Djava.class.path=") + YW_TEST_JAVA_CLASSES;
    // The first option points into cp, which must live until the VM is created. -Xrs reduces the
    // VM's use of operating system signals, and "vfprintf" passes its hook as a function pointer.
    JavaVMOption options[] = {
        {const_cast<char*>(cp.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&CaptureVmOutput)}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    // Must equal the length of options; a smaller number would drop the last entry, the output
    // hook, and warnings would go unseen.
    args.nOptions = 4;
    args.options = options;
    void* e = nullptr;
    // On failure *mainEnv is not set, so callers check the returned VM before using the env.
    if (JNI_CreateJavaVM(&vm, &e, &args) != JNI_OK) return nullptr;
    env = static_cast<JNIEnv*>(e);
  }
  *mainEnv = env;
  return vm;
}

struct Receiver : Component {
  static constexpr const char* kTypeName = "Receiver";
  std::vector<std::string> got;
  void ReceiveRewardFromAndroid(std::string text) { got.push_back(text); }
};

// Runs each test inside its own JNI local frame against the one shared VM. The current activity
// and the recorded calls live in static Java state that outlasts a test, so SetUp sets the first
// and drains the second.
class JniHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = Vm(&env);
    ASSERT_NE(vm, nullptr) << "no Java VM";
    // Local references made from here on are freed together by PopLocalFrame. This thread never
    // returns to Java, which would otherwise free them, so they would pile up from test to test.
    env->PushLocalFrame(32);
    activityClass = env->FindClass("yardwork/test/HostActivity");
    ASSERT_NE(activityClass, nullptr);
    bareClass = env->FindClass("yardwork/test/BareActivity");
    ASSERT_NE(bareClass, nullptr);
    // The field is typed as Object, so that activities of unrelated classes can be put in it.
    holderField = env->GetStaticFieldID(activityClass, "currentActivity", "Ljava/lang/Object;");
    SetActivity(activityClass);
    host = std::make_unique<JniHost>(vm, env, activityClass,
                                     JniHostOptions{"currentActivity", "Ljava/lang/Object;"});
    ASSERT_TRUE(host->RegisterMessageSink(env, activityClass));
    TakeCalls();
  }
  void TearDown() override {
    // Destroyed before the output is checked, so that warnings caused by its destructor are caught
    // as well.
    host.reset();
    env->PopLocalFrame(nullptr);
    // The output is never cleared, so one warning also fails every later fixture test; look at the
    // first that failed.
    EXPECT_EQ(VmOutput().find("WARNING"), std::string::npos) << VmOutput();
  }
  // Makes a new activity of `cls` (null: none) the current one.
  void SetActivity(jclass cls) {
    jobject a = nullptr;
    // AllocObject makes the object without running a constructor.
    if (cls) a = env->AllocObject(cls);
    env->SetStaticObjectField(activityClass, holderField, a);
    // The static field now holds the object, so the local reference is not needed to keep it
    // alive.
    if (a) env->DeleteLocalRef(a);
  }
  // Returns the calls recorded since the last time, joined by '|', and empties the record. Each
  // check therefore sees only what came after the previous one.
  std::string TakeCalls() {
    jmethodID take = env->GetStaticMethodID(activityClass, "TakeCalls", "()Ljava/lang/String;");
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(activityClass, take));
    // A pending exception must be cleared before further JNI calls. The text returned here matches
    // no expected record, so the comparison in the test fails visibly.
    if (env->ExceptionCheck() || !s) {
      env->ExceptionClear();
      return "(TakeCalls failed)";
    }
    // Read as UTF-16 because JNI's own UTF-8 form encodes characters such as 🎁 differently from
    // the literals in these tests. The characters need not end in a zero, so the length is passed
    // along.
    const jchar* c = env->GetStringChars(s, nullptr);
    std::string out = Utf16ToUtf8(reinterpret_cast<const char16_t*>(c), env->GetStringLength(s));
    env->ReleaseStringChars(s, c);
    env->DeleteLocalRef(s);
    return out;
  }

  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jclass activityClass = nullptr, bareClass = nullptr;
  jfieldID holderField = nullptr;
  std::unique_ptr<JniHost> host;
};

TEST_F(JniHostTest, CallsReachTheActivityByNameWithTheirText) {
  EXPECT_TRUE(host->Call("ADShowReward", "宝箱激励"));
  // This character lies outside the basic plane and takes two UTF-16 units, so it tests surrogate
  // pairs on the way into Java.
  EXPECT_TRUE(host->Call("ADShowReward", "Reward 🎁"));
  EXPECT_TRUE(host->Call("ADShowChaPing"));
  EXPECT_EQ(TakeCalls(), "ADShowReward(宝箱激励)|ADShowReward(Reward 🎁)|ADShowChaPing()");
}

TEST_F(JniHostTest, FailedCallsAreSwallowedAndLeaveNoExceptionBehind) {
  struct Case {
    const char* method;
    const char* text;  // null: no argument
    // What TakeCalls must return afterwards. ADShowBanner is recorded although the call fails,
    // because the method is entered before it throws; the others never reach a method.
    const char* recorded;
  } cases[] = {{"ADShowBanner", nullptr, "ADShowBanner()"},  // throws inside the host
               {"ADShowNative", nullptr, ""},                // returns int: not a host method
               {"OpenAD", nullptr, ""},                      // missing
               {"ADShowChaPing", "x", ""},                   // takes no text
               {"ADShowReward", nullptr, ""},                // takes a text
               {"", nullptr, ""},
               {"no such(method", "x", ""}};
  for (const auto& c : cases) {
    EXPECT_FALSE(c.text ? host->Call(c.method, c.text) : host->Call(c.method)) << c.method;
    // Checked before TakeCalls, which calls into Java and must not do so with an exception
    // pending.
    EXPECT_FALSE(env->ExceptionCheck()) << c.method;
    EXPECT_EQ(TakeCalls(), c.recorded) << c.method;
  }
  // The next call works as ever.
  EXPECT_TRUE(host->Call("ADShowChaPing"));
  EXPECT_EQ(TakeCalls(), "ADShowChaPing()");
}

TEST_F(JniHostTest, FieldsAreReadOrLeftAsTheyWere) {
  // Both start with values that differ from the activity's, so a read that did nothing would show.
  std::string name = "VIVO";
  bool enabled = true;
  EXPECT_TRUE(host->ReadStaticText("platformName", name));
  EXPECT_EQ(name, "OPPO");
  EXPECT_TRUE(host->ReadBool("EnableAD", enabled));
  EXPECT_FALSE(enabled);
  // A field of the right name but another type is refused, and name keeps the "OPPO" read above.
  EXPECT_FALSE(host->ReadStaticText("EnableAD", name));  // not a text
  EXPECT_FALSE(host->ReadBool("platformName", enabled));
  EXPECT_EQ(name, "OPPO");
  // An activity without the fields: nothing changes.
  SetActivity(bareClass);
  name = "MI";
  enabled = true;
  EXPECT_FALSE(host->ReadStaticText("platformName", name));
  EXPECT_FALSE(host->ReadBool("EnableAD", enabled));  // an int of that name
  EXPECT_EQ(name, "MI");
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JniHostTest, TheActivityIsTakenAfreshForEveryCall) {
  // The same host sees no activity, then one without the method, then a full one. Only the last
  // call succeeds, which shows that neither an activity nor an earlier failure is remembered.
  SetActivity(nullptr);
  EXPECT_FALSE(host->Call("ADShowChaPing"));
  std::string name = "VIVO";
  EXPECT_FALSE(host->ReadStaticText("platformName", name));
  SetActivity(bareClass);
  EXPECT_FALSE(host->Call("ADShowChaPing"));
  SetActivity(activityClass);
  EXPECT_TRUE(host->Call("ADShowChaPing"));
  EXPECT_EQ(TakeCalls(), "ADShowChaPing()");
}

// A local reference keeps its object alive: if the host kept one to the
// activity after a call, the activity would outlive every other reference.
TEST_F(JniHostTest, CallsKeepNoReferenceToTheActivity) {
  jobject activity = env->AllocObject(activityClass);
  env->SetStaticObjectField(activityClass, holderField, activity);
  jclass weakClass = env->FindClass("java/lang/ref/WeakReference");
  jobject weak = env->NewObject(
      weakClass, env->GetMethodID(weakClass, "<init>", "(Ljava/lang/Object;)V"), activity);
  jmethodID get = env->GetMethodID(weakClass, "get", "()Ljava/lang/Object;");
  jclass system = env->FindClass("java/lang/System");
  jmethodID gc = env->GetStaticMethodID(system, "gc", "()V");
  auto alive = [&] {
    // System.gc() is only a request, so it is made several times before looking.
    for (int i = 0; i < 3; ++i) {
      env->CallStaticVoidMethod(system, gc);
      EXPECT_FALSE(env->ExceptionCheck());
    }
    jobject o = env->CallObjectMethod(weak, get);
    EXPECT_FALSE(env->ExceptionCheck());
    const bool there = o != nullptr;
    // get() returns a new strong reference; if it stayed, the second alive() would find the object
    // held by the first.
    if (o) env->DeleteLocalRef(o);
    return there;
  };
  // Repeats successes, throws and missing names, 7 calls a round and 1400 in all, so that even one
  // local reference left per call would far exceed the frame's 32.
  for (int i = 0; i < 200; ++i) {
    host->Call("ADShowReward", "Reward");
    host->Call("ADShowChaPing");
    host->Call("ADShowBanner");  // throws
    host->Call("OpenAD");        // missing
    std::string s;
    bool b;
    host->ReadStaticText("platformName", s);
    host->ReadBool("EnableAD", b);
    host->ReadBool("missing", b);
  }
  TakeCalls();
  // With the field emptied, the local reference named activity is the only one the test still
  // holds besides the weak one.
  env->SetStaticObjectField(activityClass, holderField, nullptr);
  EXPECT_TRUE(alive());  // the test's own reference still holds it
  env->DeleteLocalRef(activity);
  EXPECT_FALSE(alive());  // nothing of the host's does
  EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JniHostTest, AThreadNotAttachedToTheVmCanCall) {
  bool ok = false;
  // A new native thread has no JNIEnv, so the host has to obtain one through the VM. Joining at
  // once makes ok safe to read and the call complete before TakeCalls.
  std::thread([&] { ok = host->Call("ADShowReward", "from a thread"); }).join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(TakeCalls(), "ADShowReward(from a thread)");
}

TEST_F(JniHostTest, MessagesSentFromAJavaThreadArriveAtTheNextFrame) {
  Engine engine;
  engine.registry().Add<Receiver>().Op("ReceiveRewardFromAndroid",
                                       &Receiver::ReceiveRewardFromAndroid);
  AttachHost(engine, *host);
  Receiver* r = engine.CreateObject("AdEmpty")->AddComponent<Receiver>();
  jmethodID reply = env->GetStaticMethodID(activityClass, "ReplyFromAnotherThread",
                                           "(Ljava/lang/String;)Ljava/lang/Thread;");
  jstring text = env->NewStringUTF("Reward");
  jobject thread = env->CallStaticObjectMethod(activityClass, reply, text);
  ASSERT_FALSE(env->ExceptionCheck());
  ASSERT_NE(thread, nullptr);
  jmethodID join = env->GetMethodID(env->GetObjectClass(thread), "join", "()V");
  // Waits for the Java thread to finish, so its message is already queued and the count of exactly
  // 1 does not depend on timing.
  env->CallVoidMethod(thread, join);
  ASSERT_FALSE(env->ExceptionCheck());
  EXPECT_EQ(host->messages().size(), 1u);
  // Arrival from Java only fills the queue; the component is reached when this thread runs a
  // frame.
  EXPECT_TRUE(r->got.empty());
  engine.RunFrame(0.02f);
  EXPECT_EQ(r->got, std::vector<std::string>{"Reward"});
}

TEST(Utf16Test, RoundTripsAndReplacesIllFormedBytes) {
  for (const std::string s : {"", "Reward", "宝箱激励", "🎁 ok", "\x7f"}) {
    const std::u16string u = Utf8ToUtf16(s);
    EXPECT_EQ(Utf16ToUtf8(u.data(), u.size()), s);
  }
  // 0xFF never occurs in UTF-8, and 0xC0 0x80 is an overlong form. Each of the three bytes becomes
  // its own U+FFFD, and the letters around them survive.
  const std::u16string bad = Utf8ToUtf16("a\xff\xc0\x80z");
  EXPECT_EQ(Utf16ToUtf8(bad.data(), bad.size()), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz");
  // 0xD800 must be followed by a low surrogate. Since 'y' is not one, the lone unit becomes U+FFFD
  // and 'y' is kept.
  const char16_t lone[] = {u'x', 0xD800, u'y'};
  EXPECT_EQ(Utf16ToUtf8(lone, 3), "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace yw
#endif
