#if YW_HAVE_WINDOW_CORE
#include "app/window/core/UiLayout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/session/GameSession.h"
#include "game/player/SleepPlayer.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "tests/app/ShippedGame.h"

namespace yw {
namespace {

using test::ShippedGame;
using test::TestFolder;

void ExpectRect(const UiRect& r, Vec2 min, Vec2 max) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f);
  EXPECT_NEAR(r.min.y, min.y, 1e-3f);
  EXPECT_NEAR(r.max.x, max.x, 1e-3f);
  EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

TEST(UiLayout, AnchorsFollowTheWindowEdgesAndSizesScaleByTheSmallerRatioNotBelowALegibleMinimum) {
  Widget topRight;  // a money panel: anchored and pivoted top-right, 20 px in
  topRight.anchor = topRight.pivot = Vec2(1, 0);
  topRight.offset = Vec2(-20, 18);
  topRight.size = Vec2(200, 50);
  Widget centre;  // a dialog in the middle
  centre.size = Vec2(640, 360);
  Widget bottomLeft;
  bottomLeft.anchor = bottomLeft.pivot = Vec2(0, 1);
  bottomLeft.offset = Vec2(20, -20);
  bottomLeft.size = Vec2(100, 40);

  struct Case {
    Vec2 window;
    float scale;
    UiRect topRight, centre, bottomLeft;
  } cases[] = {
      {{1280, 720}, 1, {{1060, 18}, {1260, 68}}, {{320, 180}, {960, 540}}, {{20, 660}, {120, 700}}},
      {{2560, 1440},
       2,
       {{2120, 36}, {2520, 136}},
       {{640, 360}, {1920, 1080}},
       {{40, 1320}, {240, 1400}}},
      // Wider than the reference: the height decides, the panel stays at the right edge.
      {{1920, 720},
       1,
       {{1700, 18}, {1900, 68}},
       {{640, 180}, {1280, 540}},
       {{20, 660}, {120, 700}}},
      // Taller (a narrow window): the width decides, down to the legible minimum.
      {{960, 720},
       0.75f,
       {{795, 13.5f}, {945, 51}},
       {{240, 225}, {720, 495}},
       {{15, 675}, {90, 705}}},
      {{640, 720},
       0.6f,
       {{508, 10.8f}, {628, 40.8f}},
       {{128, 252}, {512, 468}},
       {{12, 684}, {72, 708}}},
      // A low, wide window: texts keep the legible minimum instead of shrinking away.
      {{1280, 400},
       0.6f,
       {{1148, 10.8f}, {1268, 40.8f}},
       {{448, 92}, {832, 308}},
       {{12, 364}, {72, 388}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
    const UiScaler s{c.window};
    EXPECT_FLOAT_EQ(s.scale(), c.scale);
    ExpectRect(s.Place(topRight), c.topRight.min, c.topRight.max);
    ExpectRect(s.Place(centre), c.centre.min, c.centre.max);
    ExpectRect(s.Place(bottomLeft), c.bottomLeft.min, c.bottomLeft.max);
  }
  EXPECT_GT(UiScaler{Vec2(0, 0)}.scale(), 0);  // a minimised window never divides by zero
}

TEST(UiLayout, FillsCoverTheirShareFromTheLeftTheBottomOrClockwiseFromTheTop) {
  const UiRect r{{100, 50}, {300, 150}};
  Vec2 uv0, uv1;
  UiRect part = LinearFillPart(r, FillImage::Horizontal, 0.25f, uv0, uv1);
  ExpectRect(part, {100, 50}, {150, 150});
  EXPECT_FLOAT_EQ(uv1.x, 0.25f);
  part = LinearFillPart(r, FillImage::Vertical, 0.25f, uv0, uv1);
  ExpectRect(part, {100, 125}, {300, 150});
  EXPECT_FLOAT_EQ(uv0.y, 0.75f);
  part = LinearFillPart(r, FillImage::Horizontal, 7, uv0, uv1);  // out of range: full
  ExpectRect(part, r.min, r.max);

  auto onEdge = [&](const Vec2& p) {
    const bool x = std::fabs(p.x - r.min.x) < 1e-3f || std::fabs(p.x - r.max.x) < 1e-3f;
    const bool y = std::fabs(p.y - r.min.y) < 1e-3f || std::fabs(p.y - r.max.y) < 1e-3f;
    return x || y;
  };
  std::vector<Vec2> rim = RadialFillRim(r, 0.25f);
  ASSERT_GE(rim.size(), 3u);
  for (const Vec2& p : rim) EXPECT_TRUE(onEdge(p)) << p.x << "," << p.y;
  ExpectRect({rim.front(), rim.front()}, {200, 50}, {200, 50});  // top centre
  ExpectRect({rim.back(), rim.back()}, {300, 100}, {300, 100});  // a quarter: right middle
  bool corner = false;
  for (const Vec2& p : rim) corner |= glm::distance(p, Vec2(300, 50)) < 1e-3f;
  EXPECT_TRUE(corner) << "the fan must reach the top-right corner";
  for (const Vec2& p : rim) EXPECT_GE(p.x, 200 - 1e-3f);  // nothing left of centre yet

  rim = RadialFillRim(r, 1);
  EXPECT_LT(glm::distance(rim.front(), rim.back()), 1e-3f);  // a full turn closes
  EXPECT_EQ(RadialFillRim(r, 0.5f).back().y, 150);           // half: bottom centre
}

class UiTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEcho(false); }
  template <class W>
  W* Add(const std::string& name, SceneObject* parent, Vec2 min, Vec2 size, int order = 0) {
    SceneObject* o = engine.CreateObject(name, parent);
    auto* w = o->AddComponent<W>();
    w->anchor = w->pivot = Vec2(0, 0);
    w->offset = min;
    w->size = size;
    w->order = order;
    return w;
  }
  std::vector<UiItem> Items() {
    std::vector<UiItem> items;
    CollectUi(engine, UiScaler{}, items);
    return items;
  }
  Engine engine;
};

TEST_F(UiTreeTest, WidgetsDrawParentsFirstThenSiblingsByOrderAndHiddenOnesNot) {
  SceneObject* hud = engine.CreateObject("HUD");
  auto* top = Add<Image>("Top", hud, {0, 0}, {10, 10}, 5);
  auto* panel = Add<Image>("Panel", hud, {0, 0}, {10, 10}, 1);
  auto* label = Add<Text>("Label", &panel->object(), {0, 0}, {10, 10});
  auto* hidden = Add<Image>("Hidden", hud, {0, 0}, {10, 10}, 2);
  hidden->object().SetShown(false);
  auto* off = Add<Image>("Off", hud, {0, 0}, {10, 10}, 3);
  off->SetEnabled(false);
  const auto items = Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].widget, panel);
  EXPECT_EQ(items[1].widget, label);
  EXPECT_EQ(items[2].widget, top);
}

// The walk skips subtrees that carry no widget, by a count each object keeps
// of the widgets on it and below it. Whatever moves, the count and what the
// walk finds agree with a full search of the world.
TEST_F(UiTreeTest, TheWalkFindsWidgetsWhereverTheyMoveAndForgetsRemovedOnes) {
  SceneObject* hud = engine.CreateObject("HUD");
  SceneObject* yard = engine.CreateObject("Yard");
  SceneObject* shed = engine.CreateObject("Shed", engine.CreateObject("Fence", yard));
  for (int i = 0; i < 20; ++i) engine.CreateObject("Tuft" + std::to_string(i), yard);
  auto* panel = Add<Image>("Panel", hud, {0, 0}, {10, 10});
  Add<Text>("Label", &panel->object(), {0, 0}, {10, 10});
  auto check = [&](const std::string& after) {
    // Interface components on and below each object, counted the slow way.
    std::function<int(const SceneObject&)> count = [&](const SceneObject& o) {
      int n = 0;
      for (const auto& c : o.components()) n += !c->removed() && c->isInterface();
      for (const SceneObject* k : o.children()) n += count(*k);
      EXPECT_EQ(o.interfaceBelow(), n) << o.Path() << " after " << after;
      return n;
    };
    std::vector<const Widget*> want;
    std::function<void(const SceneObject&)> search = [&](const SceneObject& o) {
      if (!o.shownInHierarchy() || o.removed()) return;
      for (const auto& c : o.components())
        if (auto* w = dynamic_cast<const Widget*>(c.get()); w && !c->removed() && c->enabled())
          want.push_back(w);
      for (const SceneObject* k : o.children()) search(*k);
    };
    for (const SceneObject* r : engine.roots()) {
      count(*r);
      search(*r);
    }
    std::vector<const Widget*> got;
    for (const UiItem& i : Items()) got.push_back(i.widget);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "after " << after;
  };
  check("building");
  auto* sign = shed->AddComponent<Image>();
  check("adding a widget deep in the yard");
  panel->object().SetParent(shed);
  check("moving the panel into the yard");
  shed->SetParent(hud);
  check("moving the shed and all it carries under the HUD");
  SceneObject* copy = engine.Instantiate(*hud, nullptr);
  check("copying the HUD");
  engine.Destroy(sign);
  engine.RunFrame(0.02f);
  check("removing a widget");
  engine.Destroy(&panel->object());
  engine.Destroy(copy);
  engine.RunFrame(0.02f);
  check("removing objects with widgets");
  EXPECT_EQ(yard->interfaceBelow(), 0);
}

TEST_F(UiTreeTest, TheTopmostInteractableButtonTakesTheClickAndPanelsCoverWhatIsBelow) {
  SceneObject* hud = engine.CreateObject("HUD");
  auto* take = Add<Button>("Take", hud, {100, 100}, {200, 80});
  auto* icon = Add<Image>("Icon", &take->object(), {110, 110}, {40, 40});
  auto* greyed = Add<Button>("Greyed", hud, {500, 100}, {100, 50}, 1);
  greyed->interactable = false;
  Add<Button>("Under", hud, {500, 100}, {100, 50}, 0);
  auto* clear = Add<Image>("Clear", hud, {0, 400}, {1280, 320}, 2);
  clear->color.a = 0;  // an empty frame lets clicks through
  Add<Button>("Sleep", hud, {600, 600}, {100, 50}, 1);
  (void)icon;

  auto items = Items();
  EXPECT_EQ(ButtonAt(items, {150, 140}), take);
  EXPECT_EQ(ButtonAt(items, {120, 120}), take) << "an icon on a button presses the button";
  EXPECT_EQ(ButtonAt(items, {550, 120}), nullptr) << "a greyed-out button covers the one below";
  EXPECT_EQ(ButtonAt(items, {650, 620})->object().name(), "Sleep");
  EXPECT_EQ(ButtonAt(items, {20, 20}), nullptr);
  EXPECT_FALSE(PanelWantsPointer(items, {1280, 720}))
      << "HUD buttons alone do not free the pointer";

  auto* dialog = Add<Image>("Dialog", hud, {320, 180}, {640, 360}, 9);
  Add<Button>("Ok", &dialog->object(), {560, 440}, {160, 60});
  items = Items();
  EXPECT_EQ(ButtonAt(items, {150, 140}), take);  // outside the dialog
  EXPECT_EQ(ButtonAt(items, {400, 200}), nullptr) << "the dialog catches clicks on itself";
  EXPECT_EQ(ButtonAt(items, {600, 460})->object().name(), "Ok");
  EXPECT_TRUE(PanelWantsPointer(items, {1280, 720}));
  dialog->object().SetShown(false);
  EXPECT_FALSE(PanelWantsPointer(Items(), {1280, 720}));
}

TEST_F(UiTreeTest, SmallPanelsWithAButtonWantThePointerAndTheTopOneButtonAnswersEnter) {
  SceneObject* hud = engine.CreateObject("HUD");
  // HUD strips and hint bars without buttons, and lone HUD buttons, are no panels.
  Add<Image>("Strip", hud, {12, 12}, {540, 112});
  Add<Image>("Hint", hud, {380, 400}, {520, 36});
  Add<Button>("Shop", hud, {1140, 88}, {120, 60});
  EXPECT_TRUE(PanelsWithButtons(Items(), {1280, 720}).empty());
  EXPECT_EQ(TopPanelOnlyButton(Items(), {1280, 720}), nullptr);

  // A tutorial page (14 % of the window) with its one close button.
  auto* page = Add<Image>("Page", hud, {310, 140}, {660, 200}, 5);
  auto* gotIt = Add<Button>("GotIt", hud, {828, 286}, {128, 42}, 6);
  auto panels = PanelsWithButtons(Items(), {1280, 720});
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].picture, page);
  EXPECT_EQ(panels[0].buttons, std::vector<Button*>{gotIt});
  EXPECT_TRUE(PanelWantsPointer(Items(), {1280, 720}));
  EXPECT_EQ(TopPanelOnlyButton(Items(), {1280, 720}), gotIt);

  // A greyed-out button does not count; a see-through frame is no panel.
  gotIt->interactable = false;
  EXPECT_FALSE(PanelWantsPointer(Items(), {1280, 720}));
  gotIt->interactable = true;
  page->color.a = 0.55f;  // as see-through as the HUD's strips
  EXPECT_FALSE(PanelWantsPointer(Items(), {1280, 720}));
  page->color.a = 1;

  // A dialog with two buttons on top: Enter answers nothing, the pointer stays free.
  auto* dialog = Add<Image>("Dialog", hud, {340, 200}, {600, 320}, 9);
  Add<Button>("Yes", &dialog->object(), {400, 420}, {160, 60});
  Add<Button>("No", &dialog->object(), {720, 420}, {160, 60});
  panels = PanelsWithButtons(Items(), {1280, 720});
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(panels.back().picture, dialog);
  EXPECT_EQ(TopPanelOnlyButton(Items(), {1280, 720}), nullptr);
  dialog->object().SetShown(false);
  EXPECT_EQ(TopPanelOnlyButton(Items(), {1280, 720}), gotIt);

  // An icon inside a button is part of the button, not a panel of its own.
  auto* big = Add<Button>("Big", hud, {0, 400}, {600, 300}, 1);
  Add<Image>("Icon", &big->object(), {0, 400}, {600, 300});
  Add<Button>("Inner", hud, {100, 500}, {100, 50}, 2);
  page->object().SetShown(false);
  gotIt->object().SetShown(false);
  EXPECT_FALSE(PanelWantsPointer(Items(), {1280, 720}));
}

// A 500 px view onto 1250 px of lines: the bar's size is 0.4, so 750 px are
// hidden and the handle (200 px) travels 300 px of its 500 px track.
TEST(UiScroll, TheHandleTheTextsOffsetAndMovesAgreeOnWhatIsHidden) {
  Scrollbar bar;
  bar.barSize = 0.4f;
  const UiRect track{{1000, 100}, {1012, 600}};
  struct Case {
    float value;
    float handleTop;  // of the 200 px handle
    float offset;     // lines moved up
  } cases[] = {{1, 100, 0}, {0.5f, 250, 375}, {0, 400, 750}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    bar.value = c.value;
    const UiRect h = ScrollbarHandle(track, bar);
    EXPECT_NEAR(h.min.y, c.handleTop, 1e-3f);
    EXPECT_NEAR(h.size().y, 200, 1e-3f);
    EXPECT_NEAR(ScrolledOffset(bar.value, 1250, 500), c.offset, 1e-3f);
    // Grabbing the handle anywhere and letting go where it is keeps the value.
    for (float grab : {0.0f, 0.3f, 1.0f})
      EXPECT_NEAR(ScrollbarValueAt(track, bar, {1006, h.min.y + grab * 200}, grab), c.value, 1e-4f);
  }
  // A press on the track centres the handle there; past the ends it stops.
  bar.value = 1;
  EXPECT_NEAR(ScrollbarValueAt(track, bar, {1006, 350}, 0.5f), 0.5f, 1e-4f);
  EXPECT_EQ(ScrollbarValueAt(track, bar, {1006, 2000}, 0.5f), 0);
  EXPECT_EQ(ScrollbarValueAt(track, bar, {1006, -50}, 0.5f), 1);

  // Moving the lines up by 375 px from the top is half way; past the end stops.
  EXPECT_NEAR(ScrollbarAfterMove(bar, 375, 500), 0.5f, 1e-4f);
  EXPECT_EQ(ScrollbarAfterMove(bar, -60, 500), 1) << "nothing above the first line";
  bar.value = 0.1f;
  EXPECT_EQ(ScrollbarAfterMove(bar, 200, 500), 0) << "nothing below the last line";
  // Everything fits: the text stays where it is, whatever moves.
  bar.barSize = 1;
  bar.value = 1;
  EXPECT_EQ(ScrollbarAfterMove(bar, 300, 500), 1);
  EXPECT_EQ(ScrolledOffset(0, 300, 500), 0);
  EXPECT_EQ(ScrollbarValueAt(track, bar, {1006, 500}, 0.5f), 1);
}

TEST_F(UiTreeTest, TheWheelOrAPressScrollsATextOrItsBarUnlessSomethingCoversThem) {
  SceneObject* page = engine.CreateObject("Page");
  Add<Image>("Card", page, {100, 50}, {1000, 600}, 0);
  auto* bar = Add<Scrollbar>("Bar", page, {1050, 100}, {12, 500}, 1);
  auto* text = Add<Text>("Content", page, {150, 100}, {860, 500}, 1);
  auto* caption = Add<Text>("Caption", page, {150, 60}, {860, 30}, 1);
  auto* back = Add<Button>("Back", page, {500, 560}, {200, 50}, 2);
  (void)caption;
  (void)back;
  EXPECT_EQ(ScrollAt(Items(), {500, 300}).bar, nullptr) << "a text without a bar scrolls nothing";
  text->scrollbar = Handle<Scrollbar>(bar);

  ScrollHit hit = ScrollAt(Items(), {500, 300});
  EXPECT_EQ(hit.bar, bar);
  EXPECT_TRUE(hit.onText);
  EXPECT_NEAR(hit.rect.size().y, 500, 1e-3f);
  hit = ScrollAt(Items(), {1055, 300});
  EXPECT_EQ(hit.bar, bar);
  EXPECT_FALSE(hit.onText);
  EXPECT_EQ(ScrollAt(Items(), {500, 70}).bar, nullptr) << "a plain caption over the card";
  EXPECT_EQ(ScrollAt(Items(), {600, 580}).bar, nullptr) << "the button takes the press";

  auto* dialog = Add<Image>("Dialog", page, {300, 200}, {400, 200}, 5);
  EXPECT_EQ(ScrollAt(Items(), {500, 300}).bar, nullptr) << "a picture drawn over the text";
  dialog->object().SetShown(false);
  bar->vertical = false;
  EXPECT_EQ(ScrollAt(Items(), {500, 300}).bar, nullptr) << "texts scroll only up and down";
}

// A scene's real interface, as the window lays it out.
class SceneUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    dir = std::make_unique<TestFolder>(
        std::string("scene_ui_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void Start(const std::string& scene) {
    SessionOptions o = ShippedGame(scene, *dir);
    o.lockstep = true;
    session = std::make_unique<GameSession>(o);
    std::string err;
    ASSERT_TRUE(session->Start(err)) << err;
  }
  // The paths of what draws after `path`'s own widget and lies outside its tree.
  std::vector<std::string> DrawnOver(const std::string& path) {
    const auto items = Items();
    size_t at = items.size();
    for (size_t i = 0; i < items.size(); ++i)
      if (&items[i].widget->object() == Find(path)) at = i;
    EXPECT_LT(at, items.size()) << path << " is not drawn";
    std::vector<std::string> over;
    const std::string tree = path.substr(0, path.rfind('/') + 1);
    for (size_t i = at + 1; i < items.size(); ++i)
      if (items[i].widget->object().Path().rfind(tree, 0) != 0)
        over.push_back(items[i].widget->object().Path());
    return over;
  }
  void TearDown() override {
    if (session) session->Shutdown();
    session.reset();
    dir.reset();
    Log::SetEcho(true);
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) session->Frame(1.0f / 60);
  }
  std::vector<UiItem> Items() {
    std::vector<UiItem> items;
    CollectUi(session->engine(), UiScaler{}, items);
    return items;
  }
  SceneObject* Find(const std::string& path) { return session->engine().FindByPath(path); }
  // The button a click at the centre of `path`'s rectangle presses.
  Button* ClickAt(const std::string& path) {
    SceneObject* o = Find(path);
    if (!o || !o->GetComponent<Widget>()) {
      ADD_FAILURE() << "no widget at " << path;
      return nullptr;
    }
    const UiRect r = UiScaler{}.Place(*o->GetComponent<Widget>());
    return ButtonAt(Items(), (r.min + r.max) * 0.5f);
  }
  Button* ButtonOf(const std::string& path) {
    SceneObject* o = Find(path);
    return o ? o->GetComponent<Button>() : nullptr;
  }
  std::unique_ptr<TestFolder> dir;
  std::unique_ptr<GameSession> session;
};

// The reward chest opens as the yard starts; the pause panel (and the facade's
// reward dialog, which waits for the player with the game running) must not
// cover the pause card or take its clicks.
TEST_F(SceneUiTest, ThePauseCardDrawsAboveTheOpenChestAndTheRewardDialogAndTakesTheClicks) {
  Start("GameScene");
  Run(1);
  ASSERT_TRUE(Find("AdModule/ChestPanel_H")->shownInHierarchy());
  EXPECT_EQ(ClickAt("AdModule/ChestPanel_H/OpenButton"),
            ButtonOf("AdModule/ChestPanel_H/OpenButton"));
  Find("AdEmpty/CustomCanvas/Panel/RewardDialog")->SetShown(true);

  EXPECT_EQ(session->engine().registry().Call(Find("GameFlow"), "Pause", "OnPauseGame", Json(0)),
            "");
  ASSERT_TRUE(Find("GameFlow/PausePanel")->shownInHierarchy());
  EXPECT_EQ(DrawnOver("GameFlow/PausePanel/Card"), std::vector<std::string>{});
  for (const char* b : {"GameFlow/PausePanel/Resume", "GameFlow/PausePanel/Menu",
                        "GameFlow/PausePanel/Settings/Music/Off"})
    EXPECT_EQ(ClickAt(b), ButtonOf(b)) << b;
  for (const char* b :
       {"AdModule/ChestPanel_H/OpenButton", "AdEmpty/CustomCanvas/Panel/RewardDialog/Button_Yes"})
    EXPECT_EQ(ClickAt(b), nullptr) << b << " takes a click through the pause panel";

  ButtonOf("GameFlow/PausePanel/Resume")->Click();
  session->Frame(1.0f / 60);
  EXPECT_FALSE(Find("GameFlow/PausePanel")->shownInHierarchy());
  const char* yes = "AdEmpty/CustomCanvas/Panel/RewardDialog/Button_Yes";
  EXPECT_EQ(ClickAt(yes), ButtonOf(yes));
  Find("AdEmpty/CustomCanvas/Panel/RewardDialog")->SetShown(false);
  EXPECT_EQ(ClickAt("AdModule/ChestPanel_H/OpenButton"),
            ButtonOf("AdModule/ChestPanel_H/OpenButton"));
}

// The menus' settings panel covers the menu: its card draws over the menu's
// buttons, which take no click while it is open.
TEST_F(SceneUiTest, TheMenusSettingsPanelDrawsAboveTheMenuAndTakesTheClicks) {
  for (const char* scene : {"MainMenu", "MenuScene"}) {
    SCOPED_TRACE(scene);
    Start(scene);
    Run(0.2f);
    ASSERT_NE(ClickAt("MenuCanvas/SettingsButton"), nullptr);
    ButtonOf("MenuCanvas/SettingsButton")->Click();
    session->Frame(1.0f / 60);
    ASSERT_TRUE(Find("MenuCanvas/SettingsPanel")->shownInHierarchy());
    EXPECT_EQ(DrawnOver("MenuCanvas/SettingsPanel/Card"), std::vector<std::string>{});
    for (const char* b : {"MenuCanvas/Play", "MenuCanvas/Quit", "MenuCanvas/MusicOff"})
      EXPECT_EQ(ClickAt(b), nullptr) << b << " takes a click through the settings panel";
    for (const char* b :
         {"MenuCanvas/SettingsPanel/Settings/Music/Off", "MenuCanvas/SettingsPanel/Done"})
      EXPECT_EQ(ClickAt(b), ButtonOf(b)) << b;
    session->Shutdown();
  }
}

// A money gain ("+300" from the chest, "+1000" for a level) rises beside the
// money and must never cross the pause button or the money panel on its way.
TEST_F(SceneUiTest, AMoneyGainRisesClearOfThePauseButtonAndTheMoneyPanel) {
  Start("GameScene");
  Run(1);
  auto* progress = Find("Player")->GetComponent<SleepPlayer>();
  ASSERT_NE(progress, nullptr);
  progress->Money += 1000;
  const UiScaler scaler;
  const UiRect pause = scaler.Place(*Find("GameFlow/PauseButton")->GetComponent<Widget>());
  const UiRect money = scaler.Place(*Find("HUD/MoneyPanel")->GetComponent<Widget>());
  const auto overlaps = [](const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  };
  int shownFrames = 0;
  for (int i = 0; i < 90; ++i) {
    session->Frame(1.0f / 60);
    SceneObject* gain = Find("HUD/Feedback/MoneyGain");
    if (!gain->shownInHierarchy()) continue;
    ++shownFrames;
    const UiRect r = scaler.Place(*gain->GetComponent<Widget>());
    EXPECT_FALSE(overlaps(r, pause)) << "frame " << i << ": over the pause button";
    EXPECT_FALSE(overlaps(r, money)) << "frame " << i << ": over the money panel";
  }
  EXPECT_GT(shownFrames, 30);
}

// The can's water gauge shows whenever the can is held, also while the truck
// notice, a take button or a tool button does: it must lie clear of every
// other widget of the HUD and the tool buttons, shown now or not.
TEST_F(SceneUiTest, TheWaterGaugeLiesClearOfTheHudAndTheToolButtons) {
  Start("GameScene");
  const UiScaler scaler;
  const auto overlaps = [](const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  };
  std::vector<std::pair<std::string, UiRect>> others;
  std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
    if (o->Path().rfind("Controls/ToolButtons/LeikaWaterFull", 0) == 0) return;
    for (const auto& c : o->components())
      if (auto* w = dynamic_cast<const Widget*>(c.get()))
        others.push_back({o->Path(), scaler.Place(*w)});
    for (SceneObject* k : o->children()) walk(k);
  };
  walk(Find("HUD"));
  walk(Find("Controls"));
  ASSERT_GT(others.size(), 20u);
  for (const char* gauge : {"Controls/ToolButtons/LeikaWaterFull",
                            "Controls/ToolButtons/LeikaWaterFull/WaterCaption"}) {
    const UiRect r = scaler.Place(*Find(gauge)->GetComponent<Widget>());
    for (const auto& [path, rect] : others)
      EXPECT_FALSE(overlaps(r, rect)) << gauge << " overlaps " << path;
  }
}

// A locked shop card is dimmed, and its lock's texts take the place of the
// price and the buy button: what they overlap of the card's own texts must
// lie wholly under an opaque plate of the lock, not show through beside them.
TEST_F(SceneUiTest, ALockedShopCardsTextsDoNotShowThroughItsLockTexts) {
  Start("GameScene");
  const UiScaler scaler;
  const auto rectOf = [&](SceneObject* o) { return scaler.Place(*o->GetComponent<Widget>()); };
  const auto overlaps = [](const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  };
  const auto inside = [](const UiRect& a, const UiRect& b) {
    return a.min.x >= b.min.x && a.max.x <= b.max.x && a.min.y >= b.min.y && a.max.y <= b.max.y;
  };
  int locks = 0;
  for (SceneObject* card : Find("Shop/Panel")->children()) {
    SceneObject* lock = card->FindChild("Lock");
    if (!lock) continue;
    ++locks;
    std::vector<UiRect> plates, lockTexts;
    for (SceneObject* k : lock->children()) {
      if (auto* img = k->GetComponent<Image>(); img && img->color.a >= 1)
        plates.push_back(rectOf(k));
      if (k->GetComponent<Text>()) lockTexts.push_back(rectOf(k));
    }
    for (SceneObject* k : card->children()) {
      if (k == lock) continue;
      const Widget* w = k->GetComponent<Text>();
      if (!w) w = k->GetComponent<Button>();  // a button's label is a text too
      if (!w) continue;
      const UiRect r = scaler.Place(*w);
      for (const UiRect& t : lockTexts) {
        if (!overlaps(r, t)) continue;
        bool covered = false;
        for (const UiRect& plate : plates) covered |= inside(r, plate);
        EXPECT_TRUE(covered) << k->Path() << " shows through its lock's text";
      }
    }
  }
  EXPECT_EQ(locks, 9);
}

// Every picture the yard's interface names (the shop's item pictures) is
// shipped under assets/images; a missing one would draw as a bare colour.
TEST_F(SceneUiTest, EveryPictureTheYardNamesIsShipped) {
  Start("GameScene");
  const std::filesystem::path images =
      std::filesystem::path(YW_TEST_DATA) / ".." / "assets" / "images";
  int named = 0;
  std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
    for (const auto& c : o->components())
      if (auto* img = dynamic_cast<const Image*>(c.get()); img && !img->sprite.empty()) {
        ++named;
        const auto file = images / img->sprite;
        EXPECT_TRUE(std::filesystem::is_regular_file(file) ||
                    std::filesystem::is_regular_file(file.string() + ".png"))
            << o->Path() << " names the missing picture \"" << img->sprite << "\"";
      }
    for (SceneObject* k : o->children()) walk(k);
  };
  for (SceneObject* r : session->engine().roots()) walk(r);
  EXPECT_GE(named, 11);
}

// The crosshair sits in the middle of the screen: while a panel drawn there
// is open (the chest at the yard's start, the bed's panel) it is hidden, and
// it comes back when the panel closes.
TEST_F(SceneUiTest, TheCrosshairHidesWhileAPanelCoversTheMiddleOfTheScreen) {
  Start("GameScene");
  Run(1);
  SceneObject* crosshair = Find("HUD/Feedback/Crosshair");
  ASSERT_NE(crosshair, nullptr);
  ASSERT_TRUE(Find("AdModule/ChestPanel_H")->shownInHierarchy());
  EXPECT_FALSE(crosshair->shownInHierarchy()) << "over the chest";
  Find("AdModule/ChestPanel_H")->SetShown(false);
  Run(0.1f);
  EXPECT_TRUE(crosshair->shownInHierarchy());
  Find("House/SleepPanel")->SetShown(true);
  Run(0.1f);
  EXPECT_FALSE(crosshair->shownInHierarchy()) << "over the bed's panel";
  Find("House/SleepPanel")->SetShown(false);
  Run(0.1f);
  EXPECT_TRUE(crosshair->shownInHierarchy());
}

TEST(UiText, CodePointsOfUtf8TextSkipBrokenBytes) {
  std::vector<uint32_t> cps;
  AppendCodePoints("A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8C\xB3", cps);  // A é 中 🌳
  EXPECT_EQ(cps, (std::vector<uint32_t>{'A', 0xE9, 0x4E2D, 0x1F333}));
  cps.clear();
  AppendCodePoints("\x80x\xE4\xB8", cps);  // a stray continuation, a cut-off sequence
  EXPECT_EQ(cps, (std::vector<uint32_t>{'x'}));
}

// The title picture and the loading screens are busy paintings: the loading
// caption and its bar must sit on a dark strip drawn beneath them, or the
// caption is lost among the flowers.
TEST_F(SceneUiTest, LoadingCaptionsAndBarsSitOnADarkStrip) {
  struct Case {
    const char* scene;
    const char* caption;
    const char* bar;
  } cases[] = {
      {"StartScene", "StartCanvas/Loading", "StartCanvas/Bar"},
      {"LoadingLevels", "LoadingCanvas/Caption", "LoadingCanvas/Bar"},
      {"LoadingGame", "LoadingCanvas/Caption", "LoadingCanvas/Bar"},
      {"LoadingDemo", "LoadingCanvas/Caption", "LoadingCanvas/Bar"},
  };
  const auto inside = [](const UiRect& in, const UiRect& out) {
    return in.min.x >= out.min.x && in.max.x <= out.max.x && in.min.y >= out.min.y &&
           in.max.y <= out.max.y;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Start(c.scene);
    const auto items = Items();
    for (const char* path : {c.caption, c.bar}) {
      const SceneObject* o = Find(path);
      ASSERT_NE(o, nullptr) << path;
      bool onStrip = false;
      for (const UiItem& item : items) {
        if (&item.widget->object() == o) break;  // only what draws beneath it
        const auto* image = dynamic_cast<const Image*>(item.widget);
        const bool wholeScreen = item.rect.min.x <= 0 && item.rect.min.y <= 0 &&
                                 item.rect.max.x >= 1280 && item.rect.max.y >= 720;
        if (image && !wholeScreen && image->sprite.empty() && image->color.a >= 0.4f &&
            image->color.r + image->color.g + image->color.b < 0.6f &&
            inside(UiScaler{}.Place(*o->GetComponent<Widget>()), item.rect))
          onStrip = true;
      }
      EXPECT_TRUE(onStrip) << path << " has no dark strip beneath it";
    }
    session->Shutdown();
  }
}

TEST(UiText, ChineseClosingMarksHangAtTheLineEndInsteadOfStartingTheNext) {
  struct Case {
    const char* text;
    size_t length;
  } cases[] = {
      {"\xE3\x80\x82\xE9\x82\xA3", 3},  // 。 before 那
      {"\xEF\xBC\x8C", 3},              // ，
      {"\xE3\x80\x8B", 3},              // 》
      {"\xEF\xBC\x89", 3},              // ）
      {"\xE9\x82\xA3", 0},              // 那: a character may start a line
      {"\xE3\x80\x8A", 0},              // 《: an opening mark too
      {".", 0},
      {"\xE3\x80", 0},  // cut off
  };
  for (const Case& c : cases) {
    const std::string t = c.text;
    EXPECT_EQ(ClosingMarkLength(t.data(), t.data() + t.size()), c.length) << t;
  }
}

}  // namespace
}  // namespace yw
#endif
