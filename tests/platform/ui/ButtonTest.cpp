/*
 * Checks a button's click handlers from scene JSON through to their effect. The fixture registers
 * a counting component whose operations the handlers call by name, and writes a small scene to a
 * temporary directory for each load. One test feeds malformed handlers and matches the logged
 * error, then runs valid ones. The other has a handler destroy the button in the middle of its own
 * click and checks that the remaining work still runs.
 */
#include "platform/ui/Button.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/UiTypes.h"

namespace yw {
namespace {

struct Counter : Component {
  static constexpr const char* kTypeName = "ButtonTestCounter";
  int total = 0;
  void Add(int n) { total += n; }
  void Reset() { total = 0; }
  void DropGo() { engine().Destroy(engine().Find("Go")); }
};

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    RegisterUiTypes(engine.registry());
    engine.registry()
        .Add<Counter>()
        .Op("Add", &Counter::Add)
        .Op("Reset", &Counter::Reset)
        .Op("DropGo", &Counter::DropGo);
    // The process id keeps test processes running at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() / ("yw_button_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    loader = std::make_unique<SceneFileLoader>(dir.string());
    engine.SetSceneLoader(loader.get());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Loads a scene whose button "Go" has the given click handler; "" or the logged error.
  std::string Load(const std::string& handler) {
    // The handler text is pasted inside the onClick array, so it may hold several comma-separated
    // entries. The temporary stream closes at the end of this statement, which puts the file on
    // disk before LoadScene reads it.
    std::ofstream(dir / "scenes/T.json") << R"({"objects": [
        {"name": "Tally", "components": [{"type": "ButtonTestCounter"}]},
        {"name": "Go", "components": [{"type": "Button", "onClick": [)" +
                                                handler + "]}]}]}";
    // Without this, an error from an earlier load could be returned as this one's.
    Log::ClearHistory();
    if (engine.LoadScene("T")) return "";
    // The "?" keeps a failure that logged nothing distinct from the empty string that means
    // success.
    return Log::History().empty() ? "?" : Log::History().back();
  }

  Engine engine;
  std::filesystem::path dir;
  std::unique_ptr<SceneFileLoader> loader;
};

TEST_F(ButtonTest, ClickArgumentsAreCheckedWhenTheSceneLoads) {
  struct Case {
    const char* handler;
    const char* error;
  } cases[] = {
      {R"({"target": "Tally", "call": "ButtonTestCounter.Add", "arg": "three"})",
       "Go: Button.onClick: entry 0: \"ButtonTestCounter.Add\": argument: expected an integer"},
      {R"({"target": "Tally", "call": "ButtonTestCounter.Add", "arg": 1.5})",
       "expected an integer"},
      {R"({"target": "Tally", "call": "ButtonTestCounter.Add"})", "needs an \"arg\""},
      {R"({"target": "Tally", "call": "ButtonTestCounter.Reset", "arg": 2})", "takes no \"arg\""},
      {R"({"target": null, "call": "ButtonTestCounter.Reset"})", "needs a \"target\" object"},
  };
  for (const auto& c : cases) {
    const std::string err = Load(c.handler);
    EXPECT_NE(err.find(c.error), std::string::npos) << c.handler << ": got \"" << err << "\"";
    EXPECT_NE(err.find("T.json"), std::string::npos) << err;
  }
  ASSERT_EQ(Load(R"({"target": "Tally", "call": "ButtonTestCounter.Add", "arg": 3},
                   {"target": "Tally", "call": "ButtonTestCounter.Add", "arg": 4})"),
            "");
  // Both entries run in one click: 3 + 4 = 7.
  engine.Find("Go")->GetComponent<Button>()->Click();
  EXPECT_EQ(engine.Find("Tally")->GetComponent<Counter>()->total, 7);
}

TEST_F(ButtonTest, AHandlerMayRemoveTheButtonItClicked) {
  // Outside a frame (a click from the window or the runner) removal is immediate.
  ASSERT_EQ(Load(R"({"target": "Tally", "call": "ButtonTestCounter.DropGo"},
                   {"target": "Tally", "call": "ButtonTestCounter.Add", "arg": 2})"),
            "");
  auto* button = engine.Find("Go")->GetComponent<Button>();
  // Taken before the click, because the button pointer must not be used once DropGo has run.
  Handle<SceneObject> go(&button->object());
  button->AddListener([this] { engine.Find("Tally")->GetComponent<Counter>()->Add(10); });
  button->Click();
  EXPECT_FALSE(go);
  // 2 from the entry after DropGo plus 10 from the listener, so neither was skipped.
  EXPECT_EQ(engine.Find("Tally")->GetComponent<Counter>()->total, 12);
}

}  // namespace
}  // namespace yw
