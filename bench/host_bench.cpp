// Host bridge costs: one call through the desktop host, and delivering a
// frame's worth of queued host messages.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HostBridge.h"
#include "platform/host/JniHost.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
namespace {

struct Sink : Component {
  static constexpr const char* kTypeName = "Sink";
  size_t bytes = 0;
  void Take(std::string text) { bytes += text.size(); }
};

void BM_DesktopHostCall(benchmark::State& state) {
  Log::SetEcho(false);
  DesktopHost host;
  for (auto _ : state) benchmark::DoNotOptimize(host.Call("ADShowChaPing"));
}
BENCHMARK(BM_DesktopHostCall);

// 1,000 messages posted, then one frame that delivers them all.
void BM_DeliverThousandHostMessages(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  engine.registry().Add<Sink>().Op("Take", &Sink::Take);
  DesktopHost host;
  AttachHost(engine, host);
  for (int i = 0; i < 50; ++i) engine.CreateObject("Other" + std::to_string(i));
  Sink* sink = engine.CreateObject("AdEmpty")->AddComponent<Sink>();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 1000; ++i) host.messages().Post({"AdEmpty", "Take", "Reward"});
    state.ResumeTiming();
    engine.RunFrame(1.0f / 60.0f);
  }
  benchmark::DoNotOptimize(sink->bytes);
}
BENCHMARK(BM_DeliverThousandHostMessages)->Unit(benchmark::kMicrosecond);

#if YW_HAVE_JNI && defined(YW_BENCH_JAVA_CLASSES)
// One call through the JNI host into the embedded VM's activity, which
// records it (as a real activity would start its ad).
void BM_JniHostCall(benchmark::State& state) {
  static JavaVM* vm = nullptr;
  static JNIEnv* env = nullptr;
  if (!vm) {
    std::string cp = std::string("-Djava.class.path=") + YW_BENCH_JAVA_CLASSES;
    JavaVMOption options[] = {{const_cast<char*>(cp.c_str()), nullptr},
                              {const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    void* e = nullptr;
    if (JNI_CreateJavaVM(&vm, &e, &args) != JNI_OK) {
      state.SkipWithError("no Java VM");
      return;
    }
    env = static_cast<JNIEnv*>(e);
  }
  jclass cls = env->FindClass("yardwork/test/HostActivity");
  jfieldID holder = env->GetStaticFieldID(cls, "currentActivity", "Ljava/lang/Object;");
  jobject activity = env->AllocObject(cls);
  env->SetStaticObjectField(cls, holder, activity);
  JniHost host(vm, env, cls, JniHostOptions{"currentActivity", "Ljava/lang/Object;"});
  jmethodID take = env->GetStaticMethodID(cls, "TakeCalls", "()Ljava/lang/String;");
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(host.Call("ADShowReward", "Reward"));
    if (++n % 4096 == 0) {  // keep the activity's record short
      state.PauseTiming();
      env->DeleteLocalRef(env->CallStaticObjectMethod(cls, take));
      state.ResumeTiming();
    }
  }
  env->DeleteLocalRef(env->CallStaticObjectMethod(cls, take));
  env->DeleteLocalRef(activity);
  env->DeleteLocalRef(cls);
}
BENCHMARK(BM_JniHostCall);
#endif

}  // namespace
}  // namespace yw
