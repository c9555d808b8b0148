/*
 * Plays small scripts against a live GameSession and checks the exit code, the messages and the
 * state left in the engine. A script is loaded whole, so a malformed line stops it before the
 * first step, and then RunAll carries it out. Code 0 means that it all passed, 1 that an expect or
 * a click failed, and 2 that a line was refused or could not be carried out. Scripts run one after
 * another on the same session see what the earlier ones changed, and several tests depend on that.
 */
#include "app/runner/Script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tests/app/ShippedGame.h"

namespace yw {
namespace {

using test::ShippedGame;
using test::TestFolder;

namespace fs = std::filesystem;

// A tiny game: a player, two tagged items at different distances, a button
// wired to an animation player, and a text.
const char* kScene = R"({"objects": [
  {"name": "Player", "position": [0, 0, 0],
   "components": [{"type": "CharacterBody"}, {"type": "FirstPersonController", "camera": "Player/Camera"},
                  {"type": "MouseLook", "camera": "Player/Camera"}],
   "children": [{"name": "Camera", "position": [0, 1.6, 0]}]},
  {"name": "Near", "tag": "Musor", "position": [0, 0, 3]},
  {"name": "Far", "tag": "Musor", "position": [0, 0, 9]},
  {"name": "Label", "components": [{"type": "Text", "text": "hello"}]},
  {"name": "Spinner", "components": [{"type": "AnimationPlayer",
     "clips": [{"name": "Spin", "length": 0.5, "tracks": [{"path": ".", "property": "rotation",
                "keys": [[0, 0, 0, 0], [0.5, 0, 90, 0]]}]}], "clip": "Spin"}]},
  {"name": "Go", "components": [{"type": "Button", "label": "Go",
     "onClick": [{"target": "Spinner", "call": "AnimationPlayer.Play"}]}]},
  {"name": "Linker", "components": [{"type": "FirstPersonController", "camera": "Label"}]}
]})";

// Each test gets its own session on the tiny scene, with a folder and a store of its own. Call Run
// as often as needed: the session lives on between calls.
class ScriptPlayerTest : public ::testing::Test {
 protected:
  // The scene file has to be on disk before Start, which loads it by the name "Mini". A failed
  // ASSERT here keeps the test body from running with a session that never started.
  void SetUp() override {
    Log::SetEcho(false);
    dir = fs::temp_directory_path() / ("yw_script_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes/Mini.json") << kScene;
    SessionOptions o;
    o.scene = "Mini";
    o.assetsDir = dir.string();
    o.storePath = (dir / "store.db").string();
    o.newStore = true;
    session = std::make_unique<GameSession>(o);
    std::string err;
    ASSERT_TRUE(session->Start(err)) << err;
  }
  // The session goes first because its store file lies in the folder being removed.
  void TearDown() override {
    session.reset();
    fs::remove_all(dir);
  }
  // Plays one script with a new ScriptPlayer at 60 frames a second. A script refused on load gives
  // 2, puts the reason in loadError and leaves output alone. Otherwise output is filled whatever
  // the code, so a report can be read even when a later line fails.
  int Run(const std::string& script, std::string* output = nullptr) {
    std::ostringstream out;
    ScriptPlayer p(*session, 1.0f / 60, out);
    std::string err;
    if (!p.LoadText(script, err)) {
      loadError = err;
      return 2;
    }
    const int code = p.RunAll();
    if (output) *output = out.str();
    return code;
  }

  fs::path dir;
  std::unique_ptr<GameSession> session;
  std::string loadError;
};

// One tokenizer gives the words, the comment and the rest of the line, so a
// value's quotes, spaces and '#' mean the same to all three.
TEST(ScriptLines, WordsCommentsAndTheRestOfALineComeFromOneTokenizer) {
  // restFrom3 is the text after the first three words, exactly as written but without the comment;
  // it is empty when there are no more words. The cases show when '#' is part of a word: inside
  // quotes, glued to the end of a word, or starting a later word as in "#Musor". It opens a
  // comment at the start of a line or when a space follows it.
  struct Case {
    const char* raw;
    std::vector<std::string> words;
    const char* restFrom3;
  } cases[] = {
      {"set Label Text.text hello world  # a comment",
       {"set", "Label", "Text.text", "hello", "world"},
       "hello world"},
      {"set Label Text.text \"a \\\" # b\"",
       {"set", "Label", "Text.text", "\"a \\\" # b\""},
       "\"a \\\" # b\""},
      {"set P T.f {\"k\": \"v # w\"}",
       {"set", "P", "T.f", "{\"k\":", "\"v # w\"}"},
       "{\"k\": \"v # w\"}"},
      {"  # the whole line", {}, ""},
      {"#Tag first is a comment", {}, ""},
      {"goto #Musor 2\r", {"goto", "#Musor", "2"}, ""},
      {"expect Label Text.text == \"x\"# not a comment",
       {"expect", "Label", "Text.text", "==", "\"x\"#", "not", "a", "comment"},
       "== \"x\"# not a comment"},
  };
  for (const Case& c : cases) {
    ScriptLine l;
    std::string error;
    ASSERT_TRUE(TokenizeLine(c.raw, l, error)) << c.raw << ": " << error;
    EXPECT_EQ(l.words, c.words) << c.raw;
    // Rest must come from the raw text and not from joined words: the JSON value is split into two
    // words, yet comes back whole.
    EXPECT_EQ(l.Rest(3), c.restFrom3) << c.raw;
  }
  ScriptLine l;
  std::string error;
  EXPECT_FALSE(TokenizeLine("set Label Text.text \"open # not closed", l, error));
  EXPECT_EQ(error, "a quote is not closed");
}

TEST_F(ScriptPlayerTest, BadLinesAreRefusedWithTheirNumberBeforeAnythingRuns) {
  // Each of these is refused on load. 1e39, for example, is a fine double but is past the largest
  // float, about 3.4e38, so a position cannot hold it.
  const char* bad[] = {"frobnicate", "wait soon", "expect Label Text.text", "set Label Nope.x 1",
                       "expect Label Text.colour == 1", "call Spinner AnimationPlayer.Fly",
                       "move 1 2", "expect count Musor is 2",
                       // Numbers that fit no frame count or float, negative spans.
                       "frames 1.5", "frames 1e12", "wait -1", "wait 1e300", "hold W 1e300",
                       "goto Far 1e39", "look 1e39 0", "move 0 0 -1e39",
                       // Key names the game never reads, an open quote, a negative tolerance.
                       "key f", "hold Spcae 1", "set Label Text.text \"open",
                       "expect Label Text.fontSize ~= 10 -1"};
  for (const char* line : bad) {
    loadError.clear();
    // The comment line in front puts the bad line second, which shows that comments count in the
    // numbering.
    EXPECT_EQ(Run(std::string("# a comment\n") + line + "\n"), 2) << line;
    EXPECT_EQ(loadError.rfind("line 2:", 0), 0u) << line << " -> " << loadError;
  }
  // Numbers are strict decimals; a NUL, bytes that are not UTF-8 and values
  // past the range of a double are refused with the reason.
  const struct {
    // The line is a std::string because one case holds a NUL, where a plain C string would end.
    std::string line, error;
  } reasons[] = {
      {"wait 0x10", "\"0x10\" is not a number"},
      {"wait inf", "\"inf\" is not a number"},
      {"frames 1e2", "\"1e2\" is not a whole number of frames"},
      {"frames +5", "\"+5\" is not a whole number of frames"},
      {"wait 1e400", "\"1e400\" is out of range"},
      {std::string("wait 1\0zz", 9), "a NUL byte at column 7"},
      {"set Label Text.text \"\xff\"", "bytes that are not UTF-8 at column 22 (\"\\xFF\"\")"},
      {"set Label Text.fontSize 1e400", "the value 1e400: number 1e400 is out of range"},
      {"set Label Text.color [1, -1e400, 0]", "number -1e400 is out of range"},
      {"expect Label Text.fontSize == 1e400", "the value 1e400: number 1e400 is out of range"},
      {"expect store Money >= 1E999", "number 1E999 is out of range"},
      {"call Spinner AnimationPlayer.Play 1e400", "number 1e400 is out of range"},
  };
  for (const auto& c : reasons) {
    loadError.clear();
    EXPECT_EQ(Run("wait 0\n" + c.line + "\n"), 2) << c.line;
    EXPECT_EQ(loadError.rfind("line 2: ", 0), 0u) << c.line << " -> " << loadError;
    EXPECT_NE(loadError.find(c.error), std::string::npos) << c.line << " -> " << loadError;
  }
  // None of the scripts above played a frame, not even the valid first lines of the second group.
  EXPECT_EQ(session->engine().time().frameCount, 0);
}

TEST_F(ScriptPlayerTest, ExpectationsPassAndFailWithExitCodes) {
  // A quoted value keeps its escaped quotes and a '#' that would start a comment.
  EXPECT_EQ(Run("set Label Text.text \"a \\\" # b\"\n"
                "expect Label Text.text == \"a \\\" # b\"\n"
                "set Label Text.text hello\n"),
            0);
  // A value may be quoted or bare, and both compare as the same text. An object that does not
  // exist counts as hidden, so "expect hidden Nowhere" passes, while "expect shown Nowhere" below
  // fails.
  EXPECT_EQ(Run("expect Label Text.text == \"hello\"\n"
                "expect Label Text.text == hello\n"
                "expect Label Text.fontSize > 10\n"
                "expect count Musor == 2\n"
                "expect shown Near\n"
                "expect hidden Nowhere\n"),
            0);
  EXPECT_EQ(Run("expect Label Text.text == \"bye\"\n"), 1);
  EXPECT_EQ(Run("expect shown Nowhere\n"), 1);
  // A failed expect stops the script: the set after it never runs.
  EXPECT_EQ(Run("expect count Musor == 5\nset Label Text.text \"changed\"\n"), 1);
  // The text is still what the first script set, which proves that the "changed" line was not
  // reached.
  EXPECT_EQ(Run("expect Label Text.text == hello\n"), 0);
}

TEST_F(ScriptPlayerTest, PathsByTagReferenceFieldAndType) {
  EXPECT_EQ(Run("set #Musor Text.text x\n"), 2);  // Near has no Text: cannot be carried out
  // From z = 8 the nearest "Musor" is Far, 1 away against 5 for Near. The next script moves back
  // to the origin, so the tag has to be resolved from where the player stands at the time.
  EXPECT_EQ(Run("move 0 0 8\nwatch #Musor\nreport\n"), 0);
  std::string out;
  // Watches an object by its tag, by the reference held in another object's field, and by the type
  // of a component.
  EXPECT_EQ(Run("move 0 0 0\nwatch #Musor Linker:FirstPersonController.camera @MouseLook\nreport\n",
                &out),
            0);
  const Json j = Json::parse(out);
  EXPECT_EQ(j["watched"]["#Musor"]["position"][2], 3.0);  // nearest to the player at the origin
  // The camera field of Linker points at Label, so the report describes Label and not Linker.
  EXPECT_EQ(j["watched"]["Linker:FirstPersonController.camera"]["components"]["Text"]["text"],
            "hello");
  EXPECT_TRUE(j["watched"]["@MouseLook"]["shown"].get<bool>());
  // A reference field read through an "@Type" object.
  EXPECT_EQ(Run("expect shown @MouseLook:MouseLook.camera\n"), 0);
}

TEST_F(ScriptPlayerTest, ClickRunsSceneHandlersAndTimeAdvances) {
  EXPECT_EQ(Run("click Go\n"
                "expect Spinner AnimationPlayer.isPlaying == true\n"
                "wait 1\n"
                "expect Spinner AnimationPlayer.isPlaying == false\n"),
            0);
  // The clip lasts 0.5 s and a whole second was waited, so it has ended and the object keeps the
  // turn of the last key.
  EXPECT_NEAR(session->engine().FindByPath("Spinner")->localEulerAngles().y, 90, 1e-3);
  // A second at 1/60 s a frame is 60 frames, and the script plays one more.
  EXPECT_EQ(session->engine().time().frameCount, 61);
}

// "click" lands at the button's centre (640, 360 for "Go") and presses it
// only when a player's click there would: what is drawn over it (a widget
// 400x200 in the middle of the screen, drawn after it) decides.
TEST_F(ScriptPlayerTest, AClickPressesTheButtonOnlyWhenNothingDrawnOverItTakesThePointer) {
  Engine& engine = session->engine();
  auto* go = engine.FindByPath("Go")->GetComponent<Button>();
  auto* spinner = engine.FindByPath("Spinner")->GetComponent<AnimationPlayer>();
  SceneObject* over = nullptr;
  // Makes a widget big enough to hide the button, and remembers its object in "over" for drop to
  // destroy. It returns the widget so that a case can change it further, as the greyed-out one
  // does.
  const auto cover = [&]<class W>(W* w, float alpha) {
    over = &w->object();
    w->size = Vec2(400, 200);
    w->color.a = alpha;
    return w;
  };
  const auto drop = [&] { engine.Destroy(over); };
  struct Case {
    const char* what;
    std::function<void()> setUp, undo;
    const char* failure;  // null: the click presses "Go"
  };
  // Each case must undo what it sets up, since all of them share one scene and one button. The
  // offset of 1000 moves the centre from 640 to 1640, the position named in the message.
  const Case cases[] = {
      {"a clear frame lets the click through",
       [&] { cover(engine.CreateObject("Frame")->AddComponent<Image>(), 0); }, drop, nullptr},
      {"so does a caption", [&] { cover(engine.CreateObject("Caption")->AddComponent<Text>(), 1); },
       drop, nullptr},
      {"a panel drawn over the button takes it",
       [&] { cover(engine.CreateObject("Panel")->AddComponent<Image>(), 1); }, drop,
       "button \"Go\" is covered at (640, 360) by Image \"Panel\""},
      {"so does another button, even a greyed-out one",
       [&] {
         cover(engine.CreateObject("Other")->AddComponent<Button>(), 1)->interactable = false;
       },
       drop, "button \"Go\" is covered at (640, 360) by button \"Other\""},
      {"a greyed-out button", [&] { go->interactable = false; }, [&] { go->interactable = true; },
       "button \"Go\" is greyed out"},
      {"a button off the screen", [&] { go->offset = Vec2(1000, 0); },
       [&] { go->offset = Vec2(0); }, "button \"Go\" is off the screen at (1640, 360)"},
      {"a button without a size", [&] { go->size = Vec2(0); }, [&] { go->size = Vec2(100, 40); },
       "button \"Go\" has no size on the screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp();
    // Started after setUp so that just the click's own messages are captured. Each capture has to
    // be ended before the next one begins.
    testing::internal::CaptureStderr();  // where a failed line is written
    EXPECT_EQ(Run("click Go\n"), c.failure ? 1 : 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    if (c.failure) {
      EXPECT_NE(errors.find(c.failure), std::string::npos) << errors;
    }
    // Go's onClick plays the spinner, so a playing spinner is the proof of a press.
    EXPECT_EQ(spinner->IsPlaying(), !c.failure) << "the button is pressed only when reached";
    c.undo();
    // The clip lasts 0.5 s and a single frame follows, so without this stop a press would still
    // show in the next case and spoil its check.
    spinner->Stop();
    Run("frames 1\n");
  }
}

// In the yard: the paused game's panel and the host's video cover the open
// reward chest, and a click on its button fails naming what is over it.
TEST(ScriptClickInTheYard, TheChestTakesNoClickUnderThePausePanelOrAVideo) {
  Log::SetEcho(false);
  // Declared before the session, so it outlives it.
  const TestFolder dir("script_yard");
  SessionOptions o = ShippedGame("GameScene", dir);
  o.lockstep = true;
  // With simulated ads, the ADShowReward call further down puts up the host's video that covers
  // the chest.
  o.host.ads = DesktopAds::Simulate;
  GameSession session(o);
  std::string err;
  ASSERT_TRUE(session.Start(err)) << err;
  // Like Run in the fixture, but for this session, and it hands back what went to stderr, where
  // the reason for a failed click is written. A script that does not load is a test failure here,
  // not a code.
  const auto run = [&](const std::string& script, std::string& errors) {
    std::ostringstream out;
    ScriptPlayer p(session, 1.0f / 60, out);
    EXPECT_TRUE(p.LoadText(script, err)) << err;
    testing::internal::CaptureStderr();
    const int code = p.RunAll();
    errors = testing::internal::GetCapturedStderr();
    return code;
  };
  // The part shared by both messages: after it comes the position and the covering Image, or the
  // host's video.
  const std::string chest = "button \"AdModule/ChestPanel_H/OpenButton\" is covered";
  std::string errors;
  // Escape pauses the game, so the click that follows meets the pause panel.
  EXPECT_EQ(run("wait 0.6\nkey Escape\nclick AdModule/ChestPanel_H/OpenButton\n", errors), 1);
  EXPECT_NE(errors.find(chest + " at ("), std::string::npos) << errors;
  EXPECT_NE(errors.find("by Image \"GameFlow/PausePanel/"), std::string::npos) << errors;
  // The game is still paused from the script before. The first line checks that the refused click
  // left the chest as it was; after Resume the same click goes through.
  EXPECT_EQ(run("expect AdModule/ChestPanel_H ChestPanel.fillAmountTarget == 0\n"
                "click GameFlow/PausePanel/Resume\n"
                "click AdModule/ChestPanel_H/OpenButton\n",
                errors),
            0)
      << errors;
  // Called on the host directly, not from a script, so the video is already up when the next
  // script clicks.
  session.host().Call("ADShowReward", "Reward");
  EXPECT_EQ(run("click AdModule/ChestPanel_H/OpenButton\n", errors), 1);
  EXPECT_NE(errors.find(chest + " by the host's full-screen video"), std::string::npos) << errors;
  session.Shutdown();
}

TEST_F(ScriptPlayerTest, HostLinesPostMessagesForTheNextFrameAndCountCalls) {
  // Posted now, delivered at the start of the next frame.
  EXPECT_EQ(Run("host Spinner Play\n"
                "expect Spinner AnimationPlayer.isPlaying == false\n"
                "frames 1\n"
                "expect Spinner AnimationPlayer.isPlaying == true\n"),
            0);
  // An unknown receiver is a log line, not a broken script.
  EXPECT_EQ(Run("host \"No one\" Play some text\nframes 1\n"), 0);
  EXPECT_TRUE(Log::Contains("to \"No one\" not delivered"));
  session->host().Call("ADShowReward", "Reward");
  session->host().Call("ADShowBanner");
  // The text after the number narrows the count to calls with that argument: the one ADShowReward
  // call was made with "Reward", so it counts as 1 for that text and 0 for another.
  EXPECT_EQ(Run("expect calls ADShowReward == 1\n"
                "expect calls ADShowReward == 1 Reward\n"
                "expect calls ADShowReward == 0 \"宝箱激励\"\n"
                "expect calls ADShowBanner >= 1\n"),
            0);
  // A wrong count is a failed expectation and gives 1. The two lines after it are malformed, one
  // without a message and one without a number, and give 2.
  EXPECT_EQ(Run("expect calls ADShowBanner == 2\n"), 1);
  EXPECT_EQ(Run("host Spinner\n"), 2);
  EXPECT_EQ(Run("expect calls ADShowBanner == x\n"), 2);
}

TEST_F(ScriptPlayerTest, GotoFacesTheTargetFromTheGivenDistance) {
  EXPECT_EQ(Run("goto Far 2\n"), 0);
  SceneObject* player = session->Player();
  // The distance is measured from the player's own position, not from the camera.
  EXPECT_NEAR(glm::length(player->position() - Vec3(0, 0, 9)), 2, 1e-3);
  SceneObject* cam = player->FindChild("Camera");
  // The aim is measured from the camera, which sits 1.6 above the player's origin. A dot product
  // over 0.999 means that it looks within about 2.6 degrees of the target.
  const Vec3 toTarget = glm::normalize(Vec3(0, 0, 9) - cam->position());
  EXPECT_GT(glm::dot(cam->forward(), toTarget), 0.999f);
}

TEST_F(ScriptPlayerTest, StoreSurvivesRestartAndReportsListEveryKey) {
  // Written through the session and not by the script, so the value has to pass through the store
  // to be there after "restart". A key that was never set compares as 0.
  session->store().SetInt("Money", 42);
  std::string out;
  EXPECT_EQ(
      Run("frames 1\nrestart\nexpect store Money == 42\nexpect store Absent == 0\nreport\n", &out),
      0);
  EXPECT_EQ(Json::parse(out)["store"]["Money"], 42);
}

TEST_F(ScriptPlayerTest, StoredTextThatIsNotUtf8IsReportedEscapedAndKept) {
  // Neither 0xFF nor the pair C0 AF is valid UTF-8. The value also ends in a real backslash and an
  // "x", which must not be mistaken for an escaped byte.
  const std::string key = "M\xff", value = std::string("a\xc0\xaf") + "\\x";
  session->store().SetString(key, value);
  session->store().SetString("Name", value);
  std::string out;
  EXPECT_EQ(Run("report\nexpect store Name == 1\n", &out), 1);  // the failure prints it
  const Json j = Json::parse(out);
  // Bad bytes become \xFF style text and a real backslash is doubled, so the two can be told apart
  // in the report.
  EXPECT_EQ(j["store"]["M\\xFF"], "a\\xC0\\xAF\\\\x");
  // Escaping belongs to the report alone: the store still returns the original bytes.
  EXPECT_EQ(session->store().GetString(key), value);
}

}  // namespace
}  // namespace yw
