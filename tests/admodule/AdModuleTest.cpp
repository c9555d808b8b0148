// The ad facade, the chest and the ad buttons in small scenes played through
// a GameSession with the desktop host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "admodule/ADButton.h"
#include "admodule/AdEmpty.h"
#include "admodule/AdModuleManager.h"
#include "admodule/ChestPanel.h"
#include "app/runner/Script.h"
#include "app/session/GameSession.h"
#include "platform/core/Log.h"
#include "platform/host/UrlOpener.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace yw {
namespace {

namespace fs = std::filesystem;
using Dravik::AdModule::AdModuleManager;
using Dravik::AdModule::ChestPanel;

// A facade with its two dialogs, a chest manager with both layouts, three ad
// buttons (two under parents of one name) and a stage with the facade alone.
const char* kFacade = R"({"name": "Facade", "components": [{"type": "AdEmpty",
    "Loading1": "Facade/Loading1", "Loading2": "Facade/Loading2"}],
  "children": [{"name": "Loading1", "shown": false}, {"name": "Loading2", "shown": false},
    {"name": "CustomCanvas", "children": [{"name": "Panel", "children": [
    {"name": "RewardDialog", "shown": false, "children": [
      {"name": "Text_Dialog", "components": [{"type": "Text"}]},
      {"name": "Button_No", "components": [{"type": "Button"}]},
      {"name": "Button_Yes", "components": [{"type": "Button"}]}]},
    {"name": "LoopDialog", "shown": false, "children": [
      {"name": "Button_No", "components": [{"type": "Button"}]},
      {"name": "Button_Yes", "components": [{"type": "Button"}]}]}]}]}]})";

// Builds one chest layout, hidden at first. References are full paths from the root, so for "H"
// the open button is "Chest/H/Open"; the result must therefore be placed under an object named
// "Chest".
std::string Panel(const std::string& name) {
  return R"({"name": ")" + name + R"(", "shown": false, "components": [{"type": "ChestPanel",
      "openChestButton": "Chest/)" +
         name + R"(/Open", "okButton": "Chest/)" + name + R"(/Tip/Ok",
      "progressBar": "Chest/)" +
         name + R"(/Bar", "TipRewardPanel": "Chest/)" + name + R"(/Tip"}],
    "children": [{"name": "Open", "components": [{"type": "Button"}]},
                 {"name": "Bar", "components": [{"type": "FillImage", "fillAmount": 0}]},
                 {"name": "Tip", "shown": false, "children": [
                   {"name": "RewardText", "components": [{"type": "Text"}]},
                   {"name": "Ok", "components": [{"type": "Button"}]}]}]})";
}

// Two ad buttons sit under different parents that are both named "Flowers", which lets the key
// test show that they share one key. The button on "Random" sets no adKeyType and so gets the
// default kind of key.
std::string Stage() {
  return std::string(R"({"objects": [)") + kFacade + R"(,
    {"name": "Chest", "components": [{"type": "AdModuleManager",
       "chestPanel_H": "Chest/H", "chestPanel_V": "Chest/V"}],
     "children": [)" +
         Panel("H") + "," + Panel("V") + R"(]},
    {"name": "Flowers", "children": [{"name": "Unlock", "components": [{"type": "Button"},
       {"type": "ADButton", "adKeyType": 1}]}]},
    {"name": "Shelf", "children": [{"name": "Flowers", "children": [{"name": "Unlock2",
       "components": [{"type": "Button"}, {"type": "ADButton", "adKeyType": 1}]}]}]},
    {"name": "Random", "components": [{"type": "Button"}, {"type": "ADButton"}]}
  ]})";
}

// Gives each test its own scene folder and helpers to start and step a session. A test calls Start
// before it uses engine(), facade() or the other helpers, as they reach into the running session.
// Scene files beyond the two written here must be written before Start.
class AdModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // The process id keeps test processes running side by side out of each other's folders.
    dir = fs::temp_directory_path() / ("yw_ads_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    // This scene holds the facade alone. It is the one the loop dialog test expects at scene index
    // 0.
    std::ofstream(dir / "scenes/A_First.json") << std::string(R"({"objects": [)") + kFacade + "]}";
    std::ofstream(dir / "scenes/Stage.json") << Stage();
  }
  void TearDown() override {
    // The session goes first because its store file lies in the folder removed next. The log
    // switches are shared by the whole process, and a started facade turns the log off, so they
    // are put back for the next test.
    session.reset();
    fs::remove_all(dir);
    Log::SetEnabled(true);
    Log::SetEcho(true);
  }
  void Start(DesktopAds ads = DesktopAds::None, const char* platform = "VIVO", bool editor = false,
             const std::string& scene = "Stage") {
    SessionOptions o;
    o.scene = scene;
    o.assetsDir = dir.string();
    o.storePath = (dir / "store.db").string();
    // The first Start of a test asks for a new store and later ones keep the file, so a restart
    // sees the saved values. A test that wants a new store again sets started back to false.
    o.newStore = !started;
    o.host.ads = ads;
    o.host.platformName = platform;
    // One second is 50 of the 0.02 s frames below, which is why tests run 51 to get past the end
    // of a video.
    o.host.videoSeconds = 1;
    o.host.rewardReceiver = "Facade";
    o.editor = editor;
    session = std::make_unique<GameSession>(o);
    std::string err;
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(session->Start(err)) << err;
    started = true;
    // One frame lets the scene's start-up work happen before the test looks at it.
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->Frame(0.02f);
  }
  Engine& engine() { return session->engine(); }
  AdEmpty& facade() { return *AdEmpty::Instance(); }
  SceneObject* Find(const std::string& path) { return engine().FindByPath(path); }
  int Money() { return session->store().GetInt("Money"); }
  ChestPanel* PanelH() { return Find("Chest/H")->GetComponent<ChestPanel>(); }
  // Calls the handler directly, without a hit test, so a hidden button can be clicked too; only
  // interactable can refuse. The path must name an object with a Button.
  void Click(const std::string& path) { Find(path)->GetComponent<Button>()->Click(); }

  fs::path dir;
  std::unique_ptr<GameSession> session;
  bool started = false;
};

TEST_F(AdModuleTest, TheStoreRulesDecideWhatReachesTheHost) {
  struct Case {
    const char* platform;
    int chaPing, nativeFalse;  // host calls "ADShowChaPing" / "ADShowNative" after each request
  } cases[] = {                // A store the game does not know leaves the one before (VIVO).
               {"VIVO", 1, 0},
               {"Huawei", 1, 0},
               {"MI", 1, 1},
               {"OPPO", 0, 0}};
  // The order of the cases matters: the second one expects the rules left by the first, so it must
  // stay right behind it.
  for (const auto& c : cases) {
    started = false;
    Start(DesktopAds::None, c.platform);
    DesktopHost& host = session->host();
    facade().ADShowChaPing();
    EXPECT_EQ(host.CallCount("ADShowChaPing"), c.chaPing) << c.platform;
    // OPPO turns the interstitial into a native ad.
    EXPECT_EQ(host.CallCount("ADShowNative"), std::string(c.platform) == "OPPO" ? 1 : 0);
    // Host counts add up over a session, so the native requests are measured from here. In the
    // last case the count is already 1: the false request leaves it at 1, a difference of 0, and
    // the true request makes it 2, a difference of 1.
    const int before = host.CallCount("ADShowNative");
    facade().ADShowNative(false);
    EXPECT_EQ(host.CallCount("ADShowNative") - before, c.nativeFalse) << c.platform;
    facade().ADShowNative(true);
    EXPECT_EQ(host.CallCount("ADShowNative") - before, c.nativeFalse + 1) << c.platform;
    // The class-level twins apply no rule.
    AdEmpty::ADShowChaPing_Static(engine());
    // In the last case the rule sent nothing, so this direct call brings the count from 0 to 1.
    EXPECT_EQ(host.CallCount("ADShowChaPing"), c.chaPing + 1) << c.platform;
    // Ended here because Start builds the new session before it lets go of the old one, and both
    // would use the same store file.
    session.reset();
  }
  // The chosen store outlives the session, so later tests need it set back.
  AdEmpty::SetPlatformForTest(platformName::VIVO);
}

TEST_F(AdModuleTest, ARepliedRewardIsPaidOnceAndEveryReplyRunsTheEndHandlers) {
  Start(DesktopAds::Simulate);
  ASSERT_TRUE(facade().AdTag);  // the simulating host reported ads available
  int paid = 0, ends = 0;
  std::vector<int> order;
  const int first = facade().AddRewardVideoEndHandler([&] { order.push_back(1); });
  facade().AddRewardVideoEndHandler([&] { order.push_back(2), ++ends; });
  // The action waits as pending; it runs when the exact reply arrives, not when the dialog is
  // answered.
  facade().ShowRewardPanel("是否观看广告获取金钱", [&] { ++paid; });
  EXPECT_TRUE(Find("Facade/CustomCanvas/Panel/RewardDialog")->shownSelf());
  EXPECT_EQ(Find("Facade/CustomCanvas/Panel/RewardDialog/Text_Dialog")->GetComponent<Text>()->text,
            "是否观看广告获取金钱");
  EXPECT_EQ(engine().time().timeScale, 1);  // play goes on until the player answers
  Click("Facade/CustomCanvas/Panel/RewardDialog/Button_Yes");
  EXPECT_EQ(engine().time().timeScale, 0);
  EXPECT_FALSE(Find("Facade/CustomCanvas/Panel/RewardDialog")->shownSelf());
  // 51 frames of 0.02 s make 1.02 s. The time scale is 0 meanwhile, so the video has to run on
  // real time to end at all.
  Frames(51);  // 1 s of real time: the video ends, its reply comes next frame
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(engine().time().timeScale, 1);
  // Each handler ran once, in the order added.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // A reply with nothing pending pays nothing but still ends the video.
  facade().RemoveRewardVideoEndHandler(first);
  // Only the second handler is left, so ends goes from 1 to 2.
  facade().ReceiveRewardFromAndroid("Reward");
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(ends, 2);
}

TEST_F(AdModuleTest, OnlyTheExactReplyPaysAndAnyReplyResumesPlay) {
  Start(DesktopAds::Simulate);
  int paid = 0;
  // Near misses of "Reward": other case, a trailing space, failure texts and an empty reply. Each
  // must resume play without paying.
  for (const char* reply : {"reward", "REWARD", "Reward ", "fail", "reward failed", ""}) {
    facade().ShowRewardPanel("", [&] { ++paid; });  // no dialog: stops play at once
    EXPECT_EQ(engine().time().timeScale, 0);
    facade().ReceiveRewardFromAndroid(reply);
    EXPECT_EQ(paid, 0) << reply;
    EXPECT_EQ(engine().time().timeScale, 1) << reply;
    EXPECT_TRUE(facade().rewardPending()) << reply;  // still pending
  }
  // Six rounds each set an action, yet one good reply pays 1 and not 6: a new request takes the
  // place of the pending one.
  facade().ReceiveRewardFromAndroid("Reward");
  EXPECT_EQ(paid, 1);
}

TEST_F(AdModuleTest, TheDialogFormAsksAtOnceWithoutStoppingPlay) {
  Start(DesktopAds::Simulate);
  // With the text alone there is no action to pay, and the host is asked for the video at once
  // instead of after the Yes button.
  facade().ShowRewardPanel(std::string("看完视频领取奖励"));
  EXPECT_TRUE(Find("Facade/CustomCanvas/Panel/RewardDialog")->shownSelf());
  EXPECT_EQ(session->host().CallCount("ADShowReward", std::string("Reward")), 1);
  EXPECT_EQ(engine().time().timeScale, 1);
  EXPECT_TRUE(facade().rewardPending());  // an action that does nothing
  // The simulated video lasts 1 s, so its reply has come after 1.02 s and the pending action is
  // used up.
  Frames(51);
  EXPECT_FALSE(facade().rewardPending());
}

TEST_F(AdModuleTest, ALoadingPanelShowsForFourSecondsOfRealTime) {
  Start();
  engine().SetTimeScale(0);  // real time: a stopped game does not hold it
  facade().LoadingByName("Loading2");
  EXPECT_TRUE(Find("Facade/Loading2")->shownSelf());
  EXPECT_FALSE(Find("Facade/Loading1")->shownSelf());
  // 195 frames are 3.9 s, just short of the four seconds; the ten below bring it to 4.1 s, just
  // past them.
  Frames(195);  // 3.9 s
  EXPECT_TRUE(Find("Facade/Loading2")->shownSelf());
  Frames(10);
  EXPECT_FALSE(Find("Facade/Loading2")->shownSelf());
  // The facade turned the log off when it started, so it is turned on again to catch the line
  // about the unknown name.
  Log::SetEnabled(true);
  Log::ClearHistory();
  facade().LoadingByName("Loading3");
  EXPECT_TRUE(Log::Contains("no loading panel \"Loading3\""));
}

TEST_F(AdModuleTest, ADialogMissingFromTheFacadeEndsTheOperationAtThatStep) {
  // A facade without its dialogs. AdTag is set in the scene because the host is started without
  // ads.
  std::ofstream(dir / "scenes/Bare.json") << R"({"objects": [{"name": "Facade",
      "components": [{"type": "AdEmpty", "AdTag": true}]}]})";
  Start(DesktopAds::None, "VIVO", false, "Bare");
  int paid = 0;
  facade().ShowRewardPanel("text", [&] { ++paid; });
  EXPECT_FALSE(facade().rewardPending());  // ended before the reward was set
  facade().Btn_Yes();  // stops play, then finds no dialog: no video is asked for
  EXPECT_EQ(engine().time().timeScale, 0);
  EXPECT_EQ(session->host().CallCount("ADShowReward"), 0);
  // The reply starts play again although no reward was pending.
  facade().ReceiveRewardFromAndroid("Reward");
  EXPECT_EQ(engine().time().timeScale, 1);
}

TEST_F(AdModuleTest, TheLoopDialogIsOfferedOutsideTheFirstSceneOnly) {
  Start(DesktopAds::None, "VIVO", false, "A_First");
  // The test rests on this scene being the first, so it stops here if the index differs.
  ASSERT_EQ(engine().SceneIndex(engine().activeScene()), 0);
  facade().ShowLoopDialog();
  EXPECT_FALSE(Find("Facade/CustomCanvas/Panel/LoopDialog")->shownSelf());
  EXPECT_EQ(session->host().CallCount("ADShowNative"), 0);
  // The facade survives the change; the stage's own copy removes itself.
  engine().LoadScene("Stage");
  // The scene change takes effect in a frame, not inside LoadScene.
  Frames(1);
  // The search finds the facade that came along from the first scene, so the stage's own copy did
  // not take over.
  EXPECT_EQ(engine().FindComponent<AdEmpty>(), &facade());
  facade().ShowLoopDialog();
  EXPECT_TRUE(Find("Facade/CustomCanvas/Panel/LoopDialog")->shownSelf());
  EXPECT_EQ(session->host().CallCount("ADShowNative"), 1);
  Click("Facade/CustomCanvas/Panel/LoopDialog/Button_No");
  EXPECT_FALSE(Find("Facade/CustomCanvas/Panel/LoopDialog")->shownSelf());
  // Refusing the loop dialog closes it and also asks for an interstitial.
  EXPECT_EQ(session->host().CallCount("ADShowChaPing"), 1);
}

TEST_F(AdModuleTest, ADuplicateWithTheClearSwitchClearsTheStoreAndRemovesItself) {
  Start();
  session->store().SetInt("Money", 50);
  // The copy is built out of the world and placed last, so clearStore is already true when its
  // start-up code runs.
  SceneObject* copy = engine().CreateObject("Copy", nullptr, false);
  auto c = engine().registry().Create("AdEmpty");
  static_cast<AdEmpty*>(c.get())->clearStore = true;
  copy->AddComponent(std::move(c), "AdEmpty");
  engine().Place(copy);
  Frames(1);
  // A cleared key reads as 0, the default of GetInt.
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(engine().FindByPath("Copy"), nullptr);
  EXPECT_NE(AdEmpty::Instance(), nullptr);
}

TEST_F(AdModuleTest, TheFacadeSwitchesTheDiagnosticLogOffButNotErrors) {
  // Cleared before Start so that lines from earlier tests cannot satisfy or break the checks.
  Log::ClearHistory();
  Start();
  Log::Write("a game line");
  Log::Error("an engine error");
  EXPECT_FALSE(Log::Contains("a game line"));
  EXPECT_TRUE(Log::Contains("an engine error"));
}

// --- The chest ---------------------------------------------------------------

TEST_F(AdModuleTest, HideChestPanelParsesTheHostsDelay) {
  Start();
  // A delay of 0.1 s is 5 frames of 0.02 s. Text that is no usable delay hides the panel at once
  // and leaves a log line. "1e999" is too large for a number but is not an error: it is expected
  // to end after 3000 frames, which is 60 s.
  struct Case {
    const char* para;
    int framesShown;  // physics frames of 0.02 s before it hides (0: at once)
    bool logged;
  } cases[] = {{"0.1", 5, false}, {" 0.1 ", 5, false}, {"1e-1", 5, false},    {"0", 0, false},
               {"abc", 0, true},  {"nan", 0, true},    {"inf", 0, true},      {"-1", 0, true},
               {"0x10", 0, true}, {"", 0, true},       {"1e999", 3000, false}};
  AdModuleManager& m = AdModuleManager::Instance();
  for (const auto& c : cases) {
    // Each round shows the panel anew, since the round before ended with it hidden.
    m.ShowChestPanel();
    ASSERT_TRUE(PanelH()->object().shownSelf()) << c.para;
    Log::ClearHistory();
    m.HideChestPanel(c.para);
    EXPECT_EQ(!Log::History().empty(), c.logged) << c.para;
    int shown = 0;
    // Counts the frames until the panel hides, 0 when it was hidden at once. The limit of 4000
    // lies above the longest case, so a panel that never hides fails the check instead of hanging
    // the test.
    while (PanelH()->object().shownSelf() && shown < 4000) {
      Frames(1);
      ++shown;
    }
    // A delayed call starts counting in the frame after it is made and runs
    // after the frame that reaches it.
    EXPECT_NEAR(shown, c.framesShown, 2) << c.para;
  }
}

TEST_F(AdModuleTest, SetEnableADAndTheGuard) {
  Start();
  AdModuleManager& m = AdModuleManager::Instance();
  // Case does not matter but spaces do: "true " counts as false, although the delay text of
  // HideChestPanel may have spaces around it.
  for (const auto& [text, on] : std::vector<std::pair<const char*, bool>>{{"true", true},
                                                                          {"TRUE", true},
                                                                          {"True", true},
                                                                          {"yes", false},
                                                                          {"1", false},
                                                                          {"true ", false},
                                                                          {"", false}}) {
    m.SetEnableAD(text);
    EXPECT_EQ(m.EnableAD, on) << text;
  }
  // The last text above left EnableAD false, so with this switch on the request is refused.
  m.activeByEnableAD = true;
  m.ShowChestPanel();
  EXPECT_FALSE(PanelH()->object().shownSelf());
  m.SetEnableAD("true");
  // Two delayed requests both pass the guard before either shows.
  m.showChestOnlyOnce = true;
  // The delays are 5 and 10 frames. After 8 frames the first has shown the panel and the second is
  // still waiting; 6 frames after the close, at frame 14, the second shows it again. The show-once
  // rule is thus applied when the request is made, not when the delay runs out.
  m.ShowChestPanel(0.1f);
  m.ShowChestPanel(0.2f);
  Frames(8);
  EXPECT_TRUE(PanelH()->object().shownSelf());
  PanelH()->ClosePanel();
  Frames(6);
  EXPECT_TRUE(PanelH()->object().shownSelf());
  EXPECT_EQ(session->store().GetInt("HasBeenShowChestPanel"), 1);
  PanelH()->ClosePanel();
  // The stored 1 now refuses a new request.
  m.ShowChestPanel();
  EXPECT_FALSE(PanelH()->object().shownSelf());
}

TEST_F(AdModuleTest, TheLayoutFollowsTheOrientationAndOnlyPortraitGetsThePortraitOne) {
  Start(DesktopAds::None, "VIVO", /*editor=*/true);
  AdModuleManager& m = AdModuleManager::Instance();
  // Of the values 0 to 5 only 1 picks the "V" layout; the rest, 0 included, fall to "H". Each
  // round closes its panel so the next starts from a hidden one.
  for (int o = 0; o <= 5; ++o) {
    m.debugScreenOrientation = o;
    m.ShowChestPanel();
    EXPECT_EQ(m.currentChestPanel->object().name(), o == 1 ? "V" : "H") << o;
    m.currentChestPanel->ClosePanel();
  }
  // The reward goes on the layout that fits now; the other keeps what it had.
  m.debugScreenOrientation = 1;
  // The orientation is still 1, so the text lands on "V" and the one on "H" stays empty.
  m.AddChestPanelReward([] {}, "V reward");
  EXPECT_EQ(Find("Chest/V")->GetComponent<ChestPanel>()->rewardString, "V reward");
  EXPECT_EQ(PanelH()->rewardString, "");
}

TEST_F(AdModuleTest, ARemovedPanelNoLongerHearsTheFacadesVideos) {
  Start(DesktopAds::Fail);
  AdModuleManager& m = AdModuleManager::Instance();
  m.ShowChestPanel();
  for (int i = 0; i < 11; ++i) PanelH()->OpenChest();
  Frames(40);  // the bar passes 0.25: a video is asked for, fails, fills the bar
  // Counts only the requests made with the chest's own tag.
  EXPECT_EQ(session->host().CallCount("ADShowReward", std::string("宝箱激励")), 1);
  EXPECT_TRUE(PanelH()->chestIsOpen);
  engine().Destroy(&PanelH()->object());
  // Lets the removal finish before the reply is sent.
  Frames(1);
  facade().ReceiveRewardFromAndroid("Reward");  // must not reach the removed panel
  // Getting this far is the result: a handler left behind by the panel would have run on a removed
  // object.
  SUCCEED();
}

TEST_F(AdModuleTest, ReportsShowTheChestSettingsDesignerLabels) {
  Start();
  std::ostringstream out;
  ScriptPlayer player(*session, 0.02f, out);
  std::string err;
  // "watch Chest" puts that object into the reports and "report" writes one. The whole output is
  // parsed as a single JSON document below, so the script must not print anything else.
  ASSERT_TRUE(player.LoadText("watch Chest\nreport\n", err)) << err;
  ASSERT_EQ(player.RunAll(), 0);
  // The labels lie under the watched object's path and then under the component's type name.
  const Json labels = Json::parse(out.str())["watched"]["Chest"]["labels"]["AdModuleManager"];
  EXPECT_EQ(labels["showChestOnlyOnce"]["label"], "只显示一次");
  EXPECT_EQ(labels["showChestOnlyOnce"]["hint"], "勾选后宝箱面板只会显示一次");
  EXPECT_EQ(labels["showChestOnGameStart"]["header"], "----------宝箱面板设置----------");
  EXPECT_EQ(labels["showChestCD"]["label"], "冷却时间(秒)");
  EXPECT_EQ(labels["debugAdTag"]["header"], "----------调试----------");
  EXPECT_FALSE(labels.contains("EnableAD"));  // not a designer setting
}

TEST_F(AdModuleTest, TheBareManagerDoesNothing) {
  // No session is started here, so Instance() has no scene to take a manager from, yet still
  // returns one that can be called. Adding a Start would defeat the test.
  AdModuleManager& bare = AdModuleManager::Instance();
  EXPECT_EQ(bare.ScreenOrientation(), 0);
  bare.ShowChestPanel();
  bare.ShowChestPanel(1);
  bare.HideChestPanel("x");
  bare.AddChestPanelReward([] {}, "x");
  EXPECT_FALSE(bare.currentChestPanel);
}

// --- Ad buttons and addresses -------------------------------------------------

TEST_F(AdModuleTest, AdButtonKeysAndTheChestsButtonReward) {
  Start();
  auto* shared1 = Find("Flowers/Unlock")->GetComponent<ADButton>();
  auto* shared2 = Find("Shelf/Flowers/Unlock2")->GetComponent<ADButton>();
  auto* random = Find("Random")->GetComponent<ADButton>();
  // The key is the parent's name and not its path: "Flowers" and "Shelf/Flowers" both give
  // "Flowers".
  EXPECT_EQ(shared1->key, "Flowers");
  EXPECT_EQ(shared2->key, "Flowers");
  // 32 hex digits in groups of 8, 4, 4, 4 and 12 with 4 dashes between them make 36, which puts
  // the dashes at 8, 13, 18 and 23. An ASSERT, because the loop reads that many characters.
  ASSERT_EQ(random->key.size(), 36u);
  for (size_t i = 0; i < 36; ++i) {
    const char ch = random->key[i];
    if (i == 8 || i == 13 || i == 18 || i == 23)
      EXPECT_EQ(ch, '-');
    else
      EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) << random->key;
  }
  // A Guid key is new on every creation, also on a restart with the same seed.
  const std::string first = random->key;
  // The first key was copied as a string because this frees the components. The pointers are
  // looked up again after the restart for the same reason.
  session.reset();
  Start();
  random = Find("Random")->GetComponent<ADButton>();
  shared1 = Find("Flowers/Unlock")->GetComponent<ADButton>();
  shared2 = Find("Shelf/Flowers/Unlock2")->GetComponent<ADButton>();
  EXPECT_NE(random->key, first);
  // A stored 2 leaves the buttons locked; 1 hides both that share the key.
  session->store().SetInt("Flowers", 2);
  Frames(1);
  EXPECT_TRUE(shared1->object().shownSelf());
  // No ads: a click unlocks at once.
  Click("Flowers/Unlock");
  Frames(1);
  EXPECT_FALSE(shared1->object().shownSelf());
  // The second button was not clicked; it hides because it shares the key that the click stored.
  EXPECT_FALSE(shared2->object().shownSelf());
  // The chest's button reward unlocks the first shown button of its list.
  AdModuleManager::Instance().AddChestPanelReward({shared1, random}, "unlock");
  // Runs the reward directly, without a video. The first button in the list is already hidden, so
  // the reward passes over it and unlocks the random one, storing 1 under its key.
  PanelH()->videoRewardAction();
  EXPECT_EQ(session->store().GetInt(random->key), 1);
  EXPECT_FALSE(random->object().shownSelf());
}

TEST_F(AdModuleTest, AnInputKeyMustBeSet) {
  std::ofstream(dir / "scenes/NoKey.json") << R"({"objects": [{"name": "B",
      "components": [{"type": "Button"}, {"type": "ADButton", "adKeyType": 2}]}]})";
  // Set up by hand because the fixture's Start asserts success, and here the start has to fail: an
  // adKeyType of 2 needs a key and the scene gives none.
  SessionOptions o;
  o.scene = "NoKey";
  o.assetsDir = dir.string();
  o.storePath = (dir / "store.db").string();
  session = std::make_unique<GameSession>(o);
  std::string err;
  EXPECT_FALSE(session->Start(err));
}

TEST(OpenUrlTest, OnlyWebAddressesGoToTheOpenerAsOneArgument) {
  const fs::path dir = fs::temp_directory_path() / ("yw_url_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path opener = dir / "opener.sh", out = dir / "args.txt";
  // The opener writes each argument on its own line, so the number of lines is the number of
  // arguments. It fills a .tmp file and renames it, so the wait below cannot find the file half
  // written.
  std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                        << out.string() << ".tmp\nmv " << out.string() << ".tmp " << out.string()
                        << "\n";
  fs::permissions(opener, fs::perms::owner_all);
  // The opener is one setting for the whole process, so it is put back at the end.
  SetUrlOpener(opener.string());
  std::string why;
  // Other schemes, an absent host, blanks and line breaks, a leading dash that a program could
  // read as an option, and text without a scheme. Each is refused with a reason.
  for (const char* bad :
       {"javascript:alert(1)", "file:///etc/passwd", "ftp://x.org", "https://", "http:///path",
        "https://a b.org", "https://x.org/\n", "-https://x.org", "", "www.example.org"}) {
    EXPECT_FALSE(OpenAddress(bad, why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
  // Shell words in an address stay part of the one argument.
  const std::string url = "HTTPS://example.org/a;touch%20x?q=$(id)&b=`id`|c";
  ASSERT_TRUE(OpenAddress(url, why)) << why;
  // The opener runs on its own, so its file is waited for, up to 200 times 10 ms, or 2 s. If it
  // never appears, the line count stays 0 and the check below fails.
  for (int i = 0; i < 200 && !fs::exists(out); ++i) usleep(10000);
  std::ifstream in(out);
  std::string line, all;
  int lines = 0;
  while (std::getline(in, line)) ++lines, all = line;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(all, url);
  // A good address still fails when the opener cannot be found, and the reason says so.
  SetUrlOpener((dir / "missing-opener").string());
  EXPECT_FALSE(OpenAddress("https://example.org", why));
  EXPECT_NE(why.find("no program"), std::string::npos);
  SetUrlOpener("xdg-open");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace yw
