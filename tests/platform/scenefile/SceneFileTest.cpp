/*
 * Checks how a JSON scene text becomes live objects and components, and that a scene which cannot
 * be built leaves the running one as it was. The fixture registers a test component with the
 * engine's registry and gives the engine a loader that reads from a temporary folder. Load()
 * writes a text as scene T, loads it and turns the outcome into a string to compare. Tests that
 * need templates or a second scene write those files first, and background loads are driven by
 * running frames.
 */
#include "platform/scenefile/SceneFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/Log.h"

namespace yw {
namespace {

// Has fields of the kinds the tests fill from JSON: numbers, a bool, text, a vector, a colour,
// lists and handles. Both handles are written as object paths in the file; for twin the loader
// binds the Gauge found on that object, not the object itself.
struct Gauge : Component {
  static constexpr const char* kTypeName = "Gauge";
  int count = 0;
  float level = 0;
  bool on = false;
  std::string label;
  Vec3 offset{0};
  Color tint{1, 1, 1, 1};
  std::vector<int> steps;
  Handle<SceneObject> needle;  // required
  Handle<Gauge> twin;
  // Registered with the Sound mark, which label lacks, so only the strings in this list count as
  // sound files.
  std::vector<std::string> chimes;  // sound files
  void Bump(int n) { count += n; }
};

// Says its label in every Update; one with `spawn` set makes a Tick (or an
// EarlyTick) on its object in its Start.
std::vector<std::string> gTicks;
// The flag makes two separate component types from one body, so each registers under its own name
// and can have its own place in the frame order.
template <bool kEarly>
struct TickOf : Component {
  static constexpr const char* kTypeName = kEarly ? "EarlyTick" : "Tick";
  std::string label, spawn;
  void Start() override;
  void Update() override { gTicks.push_back(label); }
};
using Tick = TickOf<false>;
using EarlyTick = TickOf<true>;
// Defined below the aliases because it makes components of both types. The new component's own
// spawn stays empty, so the chain ends after one step.
template <bool kEarly>
void TickOf<kEarly>::Start() {
  if (spawn == "Tick") object().AddComponent<Tick>()->label = label + ".made";
  if (spawn == "EarlyTick") object().AddComponent<EarlyTick>()->label = label + ".made";
}

class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // Gauge has to be registered before the first Load, or its scenes would be refused for an
    // unknown component type.
    reg.Add<Gauge>()
        .Field("count", &Gauge::count)
        .Field("level", &Gauge::level)
        .Field("on", &Gauge::on)
        .Field("label", &Gauge::label)
        .Field("offset", &Gauge::offset)
        .Field("tint", &Gauge::tint)
        .Field("steps", &Gauge::steps)
        .Field("needle", &Gauge::needle, Required)
        .Field("twin", &Gauge::twin)
        .Field("chimes", &Gauge::chimes, Sound)
        .Op("Bump", &Gauge::Bump)
        .Validate([](const Gauge& g) {
          // Starting at 1 lets an empty list and a single step pass. Steps [3,3] fail because 3 <=
          // 3, and the text comes out in the load error as "A: Gauge.steps: must rise". An empty
          // string means the component is accepted.
          for (size_t i = 1; i < g.steps.size(); ++i)
            if (g.steps[i] <= g.steps[i - 1]) return std::string("steps: must rise");
          return std::string();
        });
    // The process id keeps test processes running side by side apart; tests within one process
    // reuse the name, since TearDown removes the folder.
    dir = std::filesystem::temp_directory_path() / ("yw_scenefile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    loader = std::make_unique<SceneFileLoader>(dir.string());
    engine.SetSceneLoader(loader.get());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  // Loads a scene text; returns "" on success or the logged error.
  std::string Load(const std::string& text) {
    Write("scenes/T.json", text);
    // Clearing first makes the last history entry belong to this load. A refusal that logged
    // nothing returns "?", so it cannot pass for the "" of a success.
    Log::ClearHistory();
    if (engine.LoadScene("T")) return "";
    return Log::History().empty() ? "?" : Log::History().back();
  }

  Engine engine;
  // Bound to the engine's own registry, so it has to be declared after the engine.
  TypeRegistry& reg = engine.registry();
  std::filesystem::path dir;
  std::unique_ptr<SceneFileLoader> loader;
};

// The first Gauge's twin names an object listed after it, so references can be bound only once the
// objects exist. The second Gauge gives just the needle, the one required field.
const char* kGood = R"({"objects": [
  {"name": "Dial", "tag": "Meter", "position": [1, 2, 3], "rotation": [0, 90, 0],
   "children": [{"name": "Needle"}],
   "components": [{"type": "Gauge", "count": 3, "level": 0.5, "on": true, "label": "hi",
                   "offset": [0, 1, 0], "steps": [1, 2, 5], "needle": "Dial/Needle",
                   "twin": "Other"}]},
  {"name": "Other", "shown": false,
   "components": [{"type": "Gauge", "needle": "Dial"}]}
]})";

TEST_F(SceneFileTest, LoadsObjectsFieldsAndReferences) {
  ASSERT_EQ(Load(kGood), "");
  SceneObject* dial = engine.Find("Dial");
  ASSERT_NE(dial, nullptr);
  EXPECT_EQ(dial->tag(), "Meter");
  EXPECT_NEAR(dial->position().y, 2, 1e-6);
  EXPECT_NEAR(dial->localEulerAngles().y, 90, 1e-3);
  auto* g = dial->GetComponent<Gauge>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->count, 3);
  EXPECT_EQ(g->label, "hi");
  EXPECT_EQ(g->steps, (std::vector<int>{1, 2, 5}));
  // "Dial/Needle" is a path from the scene's root, even though the component holding it sits on
  // Dial.
  EXPECT_EQ(g->needle.get(), dial->FindChild("Needle"));
  ASSERT_TRUE(g->twin);
  EXPECT_EQ(g->twin->object().name(), "Other");
  EXPECT_EQ(engine.Find("Other"), nullptr);  // hidden: not found by name
  EXPECT_NE(engine.FindByPath("Other"), nullptr);
  EXPECT_EQ(engine.activeScene(), "T");
}

TEST_F(SceneFileTest, BrokenFilesAreRefusedWholeWithFileObjectAndField) {
  // The brackets are balanced, so the text is refused for its depth and not for its syntax.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // The large numbers sit at different limits. 1e300 fits a double but not a float, so the field
  // refuses it, while 1e400 fits neither and is reported with its own text. 18446744073709551615
  // is 2^64 - 1: it fits only an unsigned 64-bit integer and would turn into -1 if cast to a
  // signed one.
  struct Case {
    const char* what;
    // The colour "#-10000" has six characters after the #, so a check of the length alone would
    // let its sign through.
    std::string text;
    std::string error;  // expected part of the message
  } cases[] = {
      {"not JSON", "{\"objects\": [", "not valid JSON"},
      {"too deep", "{\"objects\": " + deep + "}", "nested deeper than 64"},
      {"unknown component", R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
       "A: Nope: unknown component type"},
      {"unknown field",
       R"({"objects":[{"name":"A","components":[{"type":"Gauge","needle":"A","nope":1}]}]})",
       "A: Gauge.nope: unknown field"},
      {"wrong type",
       R"({"objects":[{"name":"A","components":[{"type":"Gauge","needle":"A","count":"3"}]}]})",
       "A: Gauge.count: expected an integer"},
      {"int out of range",
       R"({"objects":[{"name":"A","components":[{"type":"Gauge","needle":"A","count":3000000000}]}]})",
       "A: Gauge.count: integer out of range"},
      {"int past the largest signed 64-bit",
       R"({"objects":[{"name":"A","components":[{"type":"Gauge","needle":"A","count":18446744073709551615}]}]})",
       "A: Gauge.count: integer out of range"},
      {"bool past the largest signed 64-bit",
       R"({"objects":[{"name":"A","components":[{"type":"Gauge","needle":"A","on":18446744073709551615}]}]})",
       "A: Gauge.on: expected true or false"},
      {"colour with a sign",
       R"({"objects":[{"name":"A","components":[{"type":"Gauge","needle":"A","tint":"#-10000"}]}]})",
       "A: Gauge.tint: expected a colour"},
      {"float out of range",
       R"({"objects":[{"name":"A","components":[{"type":"Gauge","needle":"A","level":1e300}]}]})",
       "A: Gauge.level: number out of range"},
      {"fraction for an int",
       R"({"objects":[{"name":"A","components":[{"type":"Gauge","needle":"A","count":1.5}]}]})",
       "Gauge.count: expected an integer"},
      {"vec3 of two",
       R"({"objects":[{"name":"A","components":[{"type":"Gauge","needle":"A","offset":[1,2]}]}]})",
       "Gauge.offset: expected an array of 3 numbers"},
      {"missing required",
       R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Gauge"}]}]}]})",
       "A/B: Gauge.needle: required reference is empty"},
      {"dangling reference",
       R"({"objects":[{"name":"A","components":[{"type":"Gauge","needle":"A/Gone"}]}]})",
       "Gauge.needle: no object at \"A/Gone\""},
      {"component check",
       R"({"objects":[{"name":"A","components":[{"type":"Gauge","needle":"A","steps":[3,3]}]}]})",
       "A: Gauge.steps: must rise"},
      {"bad position", R"({"objects":[{"name":"A","position":"up"}]})", "A: position"},
      {"no name", R"({"objects":[{"tag":"x"}]})", "every object needs a non-empty name"},
      {"unknown object key", R"({"objects":[{"name":"A","colour":1}]})", "unknown key \"colour\""},
      {"missing template", R"({"objects":[{"template":"Absent"}]})", "template \"Absent\""},
      {"persistent child",
       R"({"objects":[{"name":"A","children":[{"name":"B","persistent":true}]}]})",
       "A/B: persistent: only a root object can be persistent"},
      {"bad layer", R"({"objects":[{"name":"A","layer":40}]})", "A: layer: layer must be 0..31"},
      {"top level not an object", "[1, 2]", "the top level must be a JSON object, not array"},
      {"unknown top-level key", R"({"objects": [], "colour": 1})",
       "unknown top-level key \"colour\""},
      {"objects not an array", R"({"objects": {"name": "A"}})", "objects: expected an array"},
      {"templates not an object", R"({"templates": [1]})", "templates: expected an object"},
      {"number past the double range in a field",
       "{\"objects\":[{\"name\":\"A\",\n\"components\":[{\"type\":\"Gauge\",\"level\":1e400}]}]}",
       "A: Gauge.level: number 1e400 is out of range (line 2)"},
      {"negative number past the double range in a position",
       R"({"objects":[{"name":"A","children":[{"name":"B","position":[0,-1e400,0]}]}]})",
       "A/B: position[1]: number -1e400 is out of range"},
      {"number past the double range before the object's name",
       R"({"objects":[{"scale":[1e999,1,1],"name":"A"}]})", "?: scale[0]: number 1e999"},
      {"number past the double range in an inline template",
       R"({"templates":{"Bag":{"name":"Bag","layer":1e400}}})", "Bag: layer: number 1e400"},
  };
  ASSERT_EQ(Load(kGood), "");  // a good scene is running when the broken ones are tried
  // The count catches leftovers of any name and at any depth, which the lookups by name further
  // down would miss.
  const size_t objects = engine.objectCount();
  for (const auto& c : cases) {
    const std::string err = Load(c.text);
    EXPECT_EQ(engine.objectCount(), objects) << c.what << ": a half-built object was left over";
    EXPECT_NE(err.find(c.error), std::string::npos) << c.what << ": got \"" << err << "\"";
    // The file must be named as well, since the expected parts in the table mostly start at the
    // object.
    EXPECT_NE(err.find("T.json"), std::string::npos) << c.what << ": file not named";
    // Nothing half-loaded: the previous scene is still the one running.
    EXPECT_NE(engine.Find("Dial"), nullptr) << c.what;
    EXPECT_EQ(engine.FindByPath("A"), nullptr) << c.what;
  }
}

TEST_F(SceneFileTest, TemplatesThatMultiplyAreRefusedAtTheObjectBoundNamingTheTemplate) {
  // Each level holds eight copies of the next: 8^10 objects if nothing stopped it.
  for (int i = 0; i < 10; ++i) {
    // Builds the list of eight copies of the next level, with a comma before each but the first.
    // L9 drops its list and gets no children, because there is no L10 file.
    std::string kids;
    for (int k = 0; k < 8; ++k)
      kids += std::string(k ? "," : "") + R"({"template":"L)" + std::to_string(i + 1) + "\"}";
    Write("templates/L" + std::to_string(i) + ".json",
          R"({"name":"N","children":[)" + (i < 9 ? kids : "") + "]}");
  }
  ASSERT_EQ(Load(kGood), "");
  const size_t objects = engine.objectCount();
  const std::string err = Load(R"({"objects":[{"template":"L0"}]})");
  // The expected text stops after "L", so the test does not depend on which level is being copied
  // when the bound is reached.
  EXPECT_NE(err.find("more than 50000 objects in one scene load (while copying template \"L"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("templates/L"), std::string::npos) << err;
  EXPECT_EQ(engine.objectCount(), objects);
  // Below the bound the same templates load.
  EXPECT_EQ(Load(R"({"objects":[{"template":"L6"}]})"), "");
  // L6 has three levels below it, L7 to L9, which gives 1 + 8 + 64 + 512 = 585 objects. The exact
  // total also shows that nothing of the Dial scene is left.
  EXPECT_EQ(engine.objectCount(), 1u + 8 + 64 + 512);
}

TEST_F(SceneFileTest, AFolderOrFifoWhereAFileShouldBeIsRefusedWithoutWaiting) {
  std::filesystem::create_directories(dir / "templates/Dir.json");
  // A plain open of a FIFO for reading waits until someone opens it for writing, and nobody does
  // here. The loader has to find out the file's type before it could block, or the test would
  // hang.
  ASSERT_EQ(mkfifo((dir / "templates/Pipe.json").c_str(), 0600), 0);
  for (const char* name : {"Dir", "Pipe"}) {
    const std::string err = Load(std::string(R"({"objects":[{"template":")") + name + "\"}]}");
    EXPECT_NE(err.find(std::string(name) + ".json: not a regular file"), std::string::npos) << err;
  }
}

TEST_F(SceneFileTest, TemplateFileNumberPastTheDoubleRangeNamesTheTemplate) {
  // The number sits in the template's file and not in T.json, so the error has to lead with the
  // template's path and then name its object and field.
  Write("templates/Big.json",
        R"({"name": "Big", "components": [{"type": "Gauge", "count": 1e400}]})");
  const std::string err = Load(R"({"objects":[{"template":"Big"}]})");
  EXPECT_NE(err.find("templates/Big.json: Big: Gauge.count: number 1e400 is out of range"),
            std::string::npos)
      << err;
}

TEST_F(SceneFileTest, TemplatesIncludeRelativeReferencesAndHiddenCopies) {
  // A path without a slash in front starts at the template's own object, so each copy finds its
  // own Knot. "/Keeper" starts at the scene's root and gives every copy the same object.
  Write("templates/Bag.json", R"({"name": "Bag", "tag": "Meshok",
      "children": [{"name": "Knot"}],
      "components": [{"type": "Gauge", "needle": "Knot", "twin": "/Keeper"}]})");
  // Bag is used in two ways here: "template:Bag" keeps a hidden one for later copying, and the
  // second object is a visible copy whose name and position replace those of the template.
  ASSERT_EQ(Load(R"({"objects": [
      {"name": "Keeper", "components": [{"type": "Gauge", "needle": "template:Bag"}]},
      {"template": "Bag", "name": "Bag1", "position": [5, 0, 0]}
  ]})"),
            "");
  SceneObject* bag = engine.Find("Bag1");
  ASSERT_NE(bag, nullptr);
  EXPECT_NEAR(bag->position().x, 5, 1e-6);
  auto* g = bag->GetComponent<Gauge>();
  EXPECT_EQ(g->needle.get(), bag->FindChild("Knot"));
  EXPECT_EQ(&g->twin->object(), engine.Find("Keeper"));
  // The template kept for copying is hidden and not counted by tag.
  auto* keeper = engine.Find("Keeper")->GetComponent<Gauge>();
  ASSERT_TRUE(keeper->needle);
  EXPECT_FALSE(keeper->needle->shownInHierarchy());
  // Only Bag1 counts, although the hidden template carries the same tag.
  EXPECT_EQ(engine.CountWithTag("Meshok"), 1u);
  // Copying the hidden template must give a shown object that counts by tag, with its needle bound
  // to its own Knot and not to the template's.
  SceneObject* copy = engine.Instantiate(*keeper->needle);
  EXPECT_TRUE(copy->shownInHierarchy());
  EXPECT_EQ(engine.CountWithTag("Meshok"), 2u);
  EXPECT_EQ(copy->GetComponent<Gauge>()->needle.get(), copy->FindChild("Knot"));
}

TEST_F(SceneFileTest, AsyncLoadReportsProgressThenSwitches) {
  ASSERT_EQ(Load(kGood), "");
  Write("scenes/Next.json", R"({"objects": [{"name": "Fresh"}]})");
  auto op = engine.LoadSceneAsync("Next");
  // Holds however fast the worker reads, because no frame has run yet to make the switch.
  EXPECT_FALSE(op->isDone());
  // Reading runs on a worker thread: give it real time.
  for (int i = 0; i < 5000 && !op->isDone(); ++i) {
    EXPECT_GE(op->progress(), 0.0f);
    EXPECT_LE(op->progress(), 1.0f);
    engine.RunFrame(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_NE(engine.Find("Fresh"), nullptr);
  // The new scene replaces the old one; the two are not merged.
  EXPECT_EQ(engine.Find("Dial"), nullptr);
  EXPECT_EQ(engine.activeScene(), "Next");
}

// Preparing a scene names every sound file its Sound fields hold, in its
// objects, its own templates and the template files it uses (also those a
// reference copies), before anything is built; a background load does it on
// its worker thread. A template file that does not parse is still reported
// by the build.
TEST_F(SceneFileTest, PreparingASceneHandsOnEverySoundItNamesOnTheLoadingThread) {
  std::vector<std::string> names;
  std::thread::id on;
  // The callback fills these locals from the worker during a background load, so the test reads
  // them only once the operation is done.
  loader->SetSoundPreload(reg.SoundFields(), [&](const std::vector<std::string>& n) {
    names.insert(names.end(), n.begin(), n.end());
    on = std::this_thread::get_id();
  });
  // Bell is reached only through a chain: Keeper's needle refers to Horn, and Horn has Bell as a
  // child. ding.wav is found only if both steps are followed.
  Write("templates/Bell.json", R"({"name": "Bell", "children": [{"name": "Clapper",
      "components": [{"type": "Gauge", "needle": "/Keeper", "chimes": ["ding.wav"]}]}]})");
  Write("templates/Horn.json", R"({"name": "Horn", "children": [{"template": "Bell"}],
      "components": [{"type": "Gauge", "needle": ".", "chimes": ["honk.wav"]}]})");
  // No object uses the inline template Chime, yet its sound is expected too. The label ends in
  // .wav but is a plain text field, so it must not be reported.
  Write("scenes/Yard.json", R"({"templates": {"Chime": {"name": "Chime",
        "components": [{"type": "Gauge", "needle": ".", "chimes": ["chime.wav"]}]}},
      "objects": [
      {"name": "Keeper", "components": [{"type": "Gauge", "needle": "template:Horn",
                                         "label": "not_a_sound.wav", "chimes": ["a.wav", "b.wav"]}],
       "children": [{"name": "Inner", "components": [{"type": "Gauge", "needle": "/Keeper",
                                                      "chimes": ["a.wav", "c.wav"]}]}]}
  ]})");
  ASSERT_TRUE(engine.LoadScene("Yard"));
  // Sorting leaves the order of the report open. a.wav is named by both Keeper and Inner but
  // expected once, so a repeated name must be handed on a single time.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "b.wav", "c.wav", "chime.wav", "ding.wav",
                                             "honk.wav"}));
  // A direct load prepares the scene on the thread that calls it.
  EXPECT_EQ(on, std::this_thread::get_id());
  // Templates kept for copying hang under the root "__templates", and nested ones keep their place
  // below it.
  ASSERT_NE(engine.FindByPath("__templates/Horn/Bell/Clapper"), nullptr);

  names.clear();
  Write("scenes/Next.json", R"({"objects": [{"name": "Post",
      "components": [{"type": "Gauge", "needle": "Post", "chimes": ["late.wav"]}]}]})");
  auto op = engine.LoadSceneAsync("Next");
  for (int i = 0; i < 5000 && !op->isDone(); ++i) {
    engine.RunFrame(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(op->isDone());
  // Sounds of the scene loaded before must not be reported again.
  EXPECT_EQ(names, std::vector<std::string>{"late.wav"});
  EXPECT_NE(on, std::this_thread::get_id());

  // The broken file is used by Horn and not by the scene itself, so the error must name the nested
  // file.
  Write("templates/Bell.json", "{ broken");
  EXPECT_NE(Load(R"({"objects": [{"template": "Horn", "name": "H"}]})").find("Bell.json"),
            std::string::npos);
}

// A scene's components take their places in the frame order as it loads;
// those made afterwards (before the first frame, or by a Start in it) still
// come after the scene's own of the same place, and declared places still
// come first.
TEST_F(SceneFileTest, ComponentsMadeAfterTheLoadJoinTheFrameOrderBehindTheScenes) {
  reg.Add<Tick>().Field("label", &Tick::label).Field("spawn", &Tick::spawn);
  reg.Add<EarlyTick>().Field("label", &EarlyTick::label).Field("spawn", &EarlyTick::spawn);
  // Gives EarlyTick a declared place. Tick has none and therefore comes after it, whatever the
  // order in the scene file.
  reg.DeclareFrameOrder({"EarlyTick"});
  ASSERT_EQ(Load(R"({"objects": [
      {"name": "A", "components": [{"type": "Tick", "label": "a", "spawn": "Tick"},
                                   {"type": "Tick", "label": "b", "spawn": "EarlyTick"}]},
      {"name": "B", "components": [{"type": "EarlyTick", "label": "e"}]}]})"),
            "");
  // Made after the load but before the first frame, so it belongs behind the scene's a and b and
  // ahead of what a Start makes.
  engine.CreateObject("C")->AddComponent<Tick>()->label = "between";
  gTicks.clear();
  engine.RunFrame(0.01f);
  // The EarlyTicks lead: e from the scene, then b.made. The Ticks follow in the order they were
  // made: a and b by the load, between before the frame and a.made during it. Both .made labels
  // appear in this first frame because the Starts that make them run before the Updates.
  EXPECT_EQ(gTicks, (std::vector<std::string>{"e", "b.made", "a", "b", "between", "a.made"}));
  gTicks.clear();
  engine.RunFrame(0.01f);
  // The second frame must give the same list: the order stays as it is once the new components
  // have joined.
  EXPECT_EQ(gTicks, (std::vector<std::string>{"e", "b.made", "a", "b", "between", "a.made"}));
}

TEST_F(SceneFileTest, ClearingTheEngineDropsSceneChangesStillToCome) {
  ASSERT_EQ(Load(kGood), "");
  Write("scenes/Next.json", R"({"objects": [{"name": "Fresh"}]})");
  auto op = engine.LoadSceneAsync("Next");
  engine.Clear();  // quitting while the next scene is read
  // Clear() has to finish the operation at once and as failed, so that code waiting on it does not
  // wait for a scene that never comes.
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  // Gives a late result from the worker the chance to show up; the checks below prove that none is
  // applied.
  for (int i = 0; i < 5; ++i) engine.RunFrame(0.01f);
  EXPECT_EQ(engine.Find("Fresh"), nullptr);
  EXPECT_EQ(engine.activeScene(), "");
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(SceneFileTest, PersistentObjectsSurviveSceneChanges) {
  // A template kept for copying is marked persistent too: it still goes with its scene.
  Write("templates/Banner.json", R"({"name": "Banner", "persistent": true})");
  ASSERT_EQ(Load(R"({"objects": [{"name": "Ads", "persistent": true}, {"name": "Local",
      "components": [{"type": "Gauge", "needle": "template:Banner"}]}]})"),
            "");
  Write("scenes/Next.json", R"({"objects": [{"name": "Fresh"}]})");
  ASSERT_TRUE(engine.LoadScene("Next"));
  // Next does not list Ads, so the one found here can only be the object that outlived the change.
  EXPECT_NE(engine.Find("Ads"), nullptr);
  EXPECT_EQ(engine.Find("Local"), nullptr);
  EXPECT_EQ(engine.FindByPath("__templates"), nullptr);
}

}  // namespace
}  // namespace yw
