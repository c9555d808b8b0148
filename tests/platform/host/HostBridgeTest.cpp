/*
 * Drives the message path from host to engine, and the desktop host by itself, through their
 * public calls. In the fixture an engine is attached to a host and holds one object, "AdEmpty",
 * whose component records what reaches it; tests post to the host's queue, run a frame, then
 * compare that record or the log. The desktop host tests have no engine, so they advance time with
 * BeginFrame and drain the queue with TakeAll. The log's history and switches are shared by the
 * whole process, so tests clear or restore them around their checks.
 */
#include "platform/host/HostBridge.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/DesktopHost.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
namespace {

// Receives host messages; notes each call with the frame it ran in.
struct Receiver : Component {
  static constexpr const char* kTypeName = "Receiver";
  std::vector<std::string> got;
  void Take(std::string text) {
    // Delivery comes before the frame count moves on: a message posted after frame 1 is delivered
    // by the second RunFrame and still notes "@1".
    got.push_back(text + "@" + std::to_string(engine().time().frameCount));
  }
  void Ping() { got.push_back("ping"); }
  void Number(float) { got.push_back("number"); }
  void Two(std::string, std::string) { got.push_back("two"); }
  // Posts one more message from inside a delivery.
  void Again() {
    got.push_back("again");
    // Only the first delivery posts again. Without this condition each delivery would queue
    // another, and the record would grow by one every frame.
    if (got.size() == 1) EngineHost(engine())->messages().Post({"AdEmpty", "Again", ""});
  }
  void Resume() { engine().SetTimeScale(1); }
};

class HostBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearHistory();
    TypeRegistry& types = engine.registry();
    types.Add<Receiver>()
        .Op("Take", &Receiver::Take)
        .Op("Ping", &Receiver::Ping)
        .Op("Number", &Receiver::Number)
        .Op("Two", &Receiver::Two)
        .Op("Again", &Receiver::Again)
        .Op("Resume", &Receiver::Resume);
    AttachHost(engine, host);
    SceneObject* o = engine.CreateObject("AdEmpty");
    receiver = o->AddComponent<Receiver>();
  }
  void TearDown() override { Log::SetEcho(true); }

  Engine engine;
  DesktopHost host;
  Receiver* receiver = nullptr;
};

TEST_F(HostBridgeTest, MessagesWaitForTheStartOfTheNextFrame) {
  engine.RunFrame(0.02f);  // frame 1
  host.messages().Post({"AdEmpty", "Take", "a"});
  // Ping has no parameter, so the message's text is dropped and the call still goes through.
  host.messages().Post({"AdEmpty", "Ping", "ignored"});
  host.messages().Post({"AdEmpty", "Take", "b"});
  EXPECT_TRUE(receiver->got.empty());
  engine.RunFrame(0.02f);  // frame 2 delivers them before anything runs
  EXPECT_EQ(receiver->got, (std::vector<std::string>{"a@1", "ping", "b@1"}));
  EXPECT_EQ(host.messages().size(), 0u);
}

TEST_F(HostBridgeTest, MessagesFromOtherThreadsArriveOnTheMainThreadInOrder) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < 50; ++i)
        host.messages().Post({"AdEmpty", "Take", std::to_string(t) + "." + std::to_string(i)});
    });
  // All posts must be in the queue before the frame starts, or fewer than 4 * 50 = 200 messages
  // could be delivered by the single RunFrame.
  for (auto& th : threads) th.join();
  engine.RunFrame(0.02f);
  ASSERT_EQ(receiver->got.size(), 200u);
  // Each thread's messages keep their order.
  std::vector<int> next(4, 0);
  for (const auto& g : receiver->got) {
    // For a text starting "2.17@", g[0] gives thread 2, and '@' at index 4 gives substr(2, 2) =
    // "17". This relies on thread numbers of one digit.
    const int t = g[0] - '0';
    // Counts per thread, since messages of different threads may interleave in any way.
    EXPECT_EQ(g.substr(2, g.find('@') - 2), std::to_string(next[t]++));
  }
}

TEST_F(HostBridgeTest, BadMessagesWriteOneLineEachAndChangeNothing) {
  // Each case pairs a message with a piece of the log line it must cause. A method with two
  // parameters is reported just like a missing one, and a float parameter is refused even for
  // "1.5", in a line naming type and operation.
  struct Case {
    HostMessage m;
    const char* says;
  } cases[] = {
      {{"Nobody", "Take", "x"}, "no shown object \"Nobody\""},
      {{"", "Take", "x"}, "no shown object \"\""},
      {{"AdEmpty", "Vanish", "x"}, "has no operation Vanish"},
      {{"AdEmpty", "Two", "x"}, "has no operation Two"},
      {{"AdEmpty", "Number", "1.5"}, "Receiver.Number"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the size of 1 below counts this message's line alone.
    Log::ClearHistory();
    host.messages().Post(c.m);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(receiver->got.empty()) << c.says;
    ASSERT_EQ(Log::History().size(), 1u) << c.says;
    EXPECT_NE(Log::History()[0].find(c.says), std::string::npos) << Log::History()[0];
  }
}

TEST_F(HostBridgeTest, AHiddenReceiverGetsNothing) {
  // Hiding the object gives the same log line as a name that does not exist.
  receiver->object().SetShown(false);
  host.messages().Post({"AdEmpty", "Take", "x"});
  engine.RunFrame(0.02f);
  EXPECT_TRUE(receiver->got.empty());
  EXPECT_TRUE(Log::Contains("no shown object"));
}

TEST_F(HostBridgeTest, AMessagePostedWhileDeliveringWaitsForTheNextFrame) {
  host.messages().Post({"AdEmpty", "Again", ""});
  engine.RunFrame(0.02f);
  EXPECT_EQ(receiver->got.size(), 1u);
  engine.RunFrame(0.02f);
  EXPECT_EQ(receiver->got.size(), 2u);
}

TEST_F(HostBridgeTest, AMessageThatResumesTimeCountsForItsOwnFrame) {
  // With scale 0 a frame of 0.5 s adds nothing to the game time. Resume is delivered before the
  // next frame's time is added, so that whole frame counts: 0 + 0.5 * 1 = 0.5.
  engine.SetTimeScale(0);
  engine.RunFrame(0.5f);
  EXPECT_EQ(engine.time().time, 0);
  host.messages().Post({"AdEmpty", "Resume", ""});
  engine.RunFrame(0.5f);
  EXPECT_DOUBLE_EQ(engine.time().time, 0.5);
}

// --- The desktop host ---------------------------------------------------------

TEST(DesktopHostTest, AnswersEveryRewardRequestAsItsModeSays) {
  Log::SetEcho(false);
  struct Case {
    DesktopAds ads;
    // Zero means that Call itself queues the answer. Six frames of 0.5 s mean that the default
    // video ends once 3 s have been fed in.
    float framesToAnswer;  // frames of 0.5 s real time before the answer is queued
    const char* answer;
  } cases[] = {{DesktopAds::None, 0, "fail: no ads on this computer"},
               {DesktopAds::Fail, 0, "fail: the video could not be shown"},
               {DesktopAds::Simulate, 6, "Reward"}};
  for (const auto& c : cases) {
    DesktopHostOptions o;
    o.ads = c.ads;
    DesktopHost host(o);
    EXPECT_TRUE(host.Call("ADShowReward", "宝箱激励"));
    int frames = 0;
    // The limit of 100 frames ends the loop when no answer ever comes; the frame count check then
    // fails instead of the test hanging.
    while (host.messages().size() == 0 && frames < 100) {
      host.BeginFrame(0.5f);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesToAnswer);
    auto got = host.messages().TakeAll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].object, "AdEmpty");
    EXPECT_EQ(got[0].operation, "ReceiveRewardFromAndroid");
    EXPECT_EQ(got[0].argument, c.answer);
  }
}

TEST(DesktopHostTest, SimulatedVideosPlayOneAfterAnotherEachWithItsAnswer) {
  Log::SetEcho(false);
  DesktopHostOptions o;
  o.ads = DesktopAds::Simulate;
  o.videoSeconds = 1;
  DesktopHost host(o);
  host.Call("ADShowReward", "Reward");
  host.BeginFrame(0.5f);
  host.Call("ADShowReward", "Reward");
  // The count includes the video now playing: one with 0.5 s left and one not yet started.
  EXPECT_EQ(host.videosWaiting(), 2u);
  EXPECT_FLOAT_EQ(host.videoSecondsLeft(), 0.5f);
  host.BeginFrame(0.5f);  // the first ends; the second starts from its full length
  EXPECT_EQ(host.messages().TakeAll().size(), 1u);
  EXPECT_FLOAT_EQ(host.videoSecondsLeft(), 1.0f);
  host.BeginFrame(10.0f);  // a long frame still ends one video only
  EXPECT_EQ(host.messages().TakeAll().size(), 1u);
  // A negative value means that no video is playing, so the next frame has nothing to answer.
  EXPECT_LT(host.videoSecondsLeft(), 0);
  host.BeginFrame(10.0f);
  EXPECT_EQ(host.messages().size(), 0u);
}

TEST(DesktopHostTest, FieldsMethodsAndTheCallLog) {
  Log::SetEcho(false);
  Log::ClearHistory();
  DesktopHostOptions o;
  o.platformName = "OPPO";
  o.enableAD = false;
  DesktopHost host(o);
  std::string name = "unchanged";
  // Names must match in full and in case. A failed read returns false and leaves the caller's
  // variable alone, so callers can put a default in it first.
  EXPECT_FALSE(host.ReadStaticText("platform", name));
  EXPECT_EQ(name, "unchanged");
  EXPECT_TRUE(host.ReadStaticText("platformName", name));
  EXPECT_EQ(name, "OPPO");
  EXPECT_EQ(host.messages().size(), 0u);  // no ads: never reported available
  bool on = true;
  EXPECT_FALSE(host.ReadBool("enableAD", on));
  EXPECT_TRUE(on);
  EXPECT_TRUE(host.ReadBool("EnableAD", on));
  EXPECT_FALSE(on);

  EXPECT_TRUE(host.Call("ADShowChaPing"));
  EXPECT_FALSE(host.Call("ADShowChaPing", "x"));  // takes no text
  EXPECT_FALSE(host.Call("ShowEverything"));
  // Refused calls are counted too: one without text plus one with "x" makes 2, while asking for
  // the text "x" finds 1.
  EXPECT_EQ(host.CallCount("ADShowChaPing"), 2);
  EXPECT_EQ(host.CallCount("ADShowChaPing", std::string("x")), 1);
  EXPECT_TRUE(Log::Contains("host: ADShowChaPing()"));
  EXPECT_TRUE(Log::Contains("host: ShowEverything() - no such method"));
  // The host's own lines are written whatever the game's log switch says.
  Log::SetEnabled(false);
  host.Call("OpenAD");
  // Switched back on because the setting would otherwise carry over into later tests.
  Log::SetEnabled(true);
  EXPECT_TRUE(Log::Contains("host: OpenAD()"));
}

TEST(DesktopHostTest, WithAdsTheFirstPlatformReadReportsThemAvailable) {
  DesktopHostOptions o;
  o.ads = DesktopAds::Fail;
  o.rewardReceiver = "Facade";
  DesktopHost host(o);
  std::string name;
  // The read itself queues the message, addressed to the configured receiver. This holds even in
  // Fail mode, where reward requests are answered with a failure.
  host.ReadStaticText("platformName", name);
  const auto got = host.messages().TakeAll();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].object, "Facade");
  EXPECT_EQ(got[0].operation, "SetAdTagToTrue");
}

TEST(DesktopHostTest, ParsesItsModes) {
  DesktopAds a = DesktopAds::Fail;
  EXPECT_TRUE(ParseDesktopAds("simulate", a));
  EXPECT_EQ(a, DesktopAds::Simulate);
  // Mode names are case-sensitive, and a refused text leaves the previous value in place.
  EXPECT_FALSE(ParseDesktopAds("Simulate", a));
  EXPECT_FALSE(ParseDesktopAds("", a));
  EXPECT_EQ(a, DesktopAds::Simulate);
}

TEST(LogTest, KeepOnOutlastsTheGamesSwitch) {
  Log::SetEcho(false);
  Log::ClearHistory();
  // While keep-on is set, SetEnabled(false) does not silence Write. Once it is lifted the switch
  // works again, though Error is written regardless.
  Log::SetKeepOn(true);
  Log::SetEnabled(false);
  Log::Write("still here");
  Log::SetKeepOn(false);
  Log::SetEnabled(false);
  Log::Write("gone");
  Log::Error("errors always");
  Log::SetEnabled(true);
  EXPECT_TRUE(Log::Contains("still here"));
  EXPECT_FALSE(Log::Contains("gone"));
  EXPECT_TRUE(Log::Contains("errors always"));
}

}  // namespace
}  // namespace yw
