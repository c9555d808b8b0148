// The held-item controller in a small yard built in code: a player with its
// camera, the racks, a loose bag, the mower, a bush, a swing, the truck and
// the bed's trigger placed round the player, and a real physics world for
// the ray and the trigger.
#include "game/player/ControllItems.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/GameTypes.h"
#include "game/ambience/SetVarOrvelSky.h"
#include "game/cleaning/Kust.h"
#include "game/player/GetVar.h"
#include "game/player/SleepPlayer.h"
#include "game/player/Training.h"
#include "game/shop/SaveAndLoadGame.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/store/SettingsStore.h"

namespace yw {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class ControllItemsTest : public ::testing::Test {
 public:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearHistory();
    RegisterAllTypes(engine.registry());
    engine.SetService<SettingsStore>(&store);
    world = std::make_unique<PhysicsWorld>(engine);
    Build();
  }

  SceneObject* Obj(const std::string& name, SceneObject* parent = nullptr, const Vec3& pos = {},
                   const std::string& tag = "", bool shown = true) {
    SceneObject* o = engine.CreateObject(name, parent);
    o->SetLocalPosition(pos);
    if (!tag.empty()) o->SetTag(tag);
    o->SetShown(shown);
    return o;
  }
  BoxCollider* Box(SceneObject* o, float size = 0.5f, bool trigger = false) {
    auto* b = o->AddComponent<BoxCollider>();
    b->size = Vec3(size);
    b->isTrigger = trigger;
    return b;
  }
  // Targets stand 2 m from the camera, each on its own bearing.
  SceneObject* Target(const std::string& name, const std::string& tag, int slot) {
    const float a = glm::radians(-90.0f + 22.5f * static_cast<float>(slot));
    SceneObject* o = Obj(name, nullptr, Vec3(2 * std::sin(a), 1.6f, 2 * std::cos(a)), tag);
    Box(o);
    return o;
  }

  void Build() {
    // Ground for the player to stand on; without it the body falls every
    // frame and carries the held bag and mower with it.
    Box(Obj("Ground", nullptr, Vec3(0, -0.5f, 0)))->size = Vec3(60, 1, 60);
    player = Obj("Player");
    player->AddComponent<CharacterBody>();
    fpc = player->AddComponent<FirstPersonController>();
    sleep = player->AddComponent<SleepPlayer>();
    training = player->AddComponent<Training>();
    SceneObject* tutorial = Obj("Tutorial", nullptr, {}, "", false);
    training->ParentTraining = tutorial;
    for (int i = 0; i < 14; ++i)
      training->Tutors.push_back(Obj("Page" + std::to_string(i), tutorial, {}, "", false));
    body = Obj("Body", player);
    camera = Obj("Camera", body, Vec3(0, 1.6f, 0));
    mount = Obj("Mount", player, Vec3(0, 0.4f, 1.4f));

    SceneObject* controls = Obj("Controls");
    auto ui = [&](const char* n) { return Obj(n, controls, {}, "", false); };

    // In-hand models under a holder that the controller moves onto the camera.
    hands = Obj("Hands", nullptr, Vec3(0, 0, 0));
    SceneObject* scissors = Obj("Scissors", hands, Vec3(0.3f, -0.3f, 0.6f));
    auto* anim = scissors->AddComponent<AnimationPlayer>();
    AnimationClip cut;
    cut.name = "Cut";
    cut.length = 0.5f;
    anim->clips.push_back(cut);
    scissors->AddComponent<AudioSource>()->playOnAwake = false;
    SceneObject* bagTemplate = Obj("BagTemplate", nullptr, {}, "Meshok", false);
    Box(bagTemplate);

    c = player->AddComponent<ControllItems>();
    c->HandsRoot = hands;
    c->Nozhici = scissors;
    c->AnimtionNoz = anim;
    c->Grabli = Obj("Rake", hands, {}, "", false);
    c->Lopata = Obj("Shovel", hands, {}, "", false);
    c->Leika = Obj("Can", hands, {}, "", false);
    c->Meshok = Obj("Bag", hands, Vec3(0, -1.0f, 0.8f), "", false);
    c->MeshokPrefab = bagTemplate;
    c->ButVzat = ui("ButVzat");
    c->ButOtpus = ui("ButOtpus");
    c->ButMus = ui("ButMus");
    c->ButtonRes = ui("ButtonRes");
    c->ButLopata = ui("ButLopata");
    c->ButtonLeika = ui("ButtonLeika");
    c->LeikaWaterFull = ui("LeikaWaterFull");
    c->ButtonSet = ui("ButtonSet");
    c->ButtonCancel = ui("ButtonCancel");
    c->TextTake = ui("TextTake");
    c->TextZan = ui("TextZan");
    c->TextCutKust = ui("TextCutKust");
    c->TextSleep = ui("TextSleep");
    c->ParentSleep = ui("ParentSleep");
    c->RaycastTransform = camera;
    c->PlayerChild = body;
    c->ParentKosilka = mount;
    SceneObject* clockObj = Obj("OrvelController");
    clock = clockObj->AddComponent<SetVarOrvelSky>();
    c->setVarOrvelSky = clock;

    table = Target("Table", "Table", 0);
    c->NozniciTable = Obj("ScissorsOnTable", table, Vec3(0, 0.3f, 0), "", false);
    rakeRack = Target("RakeRack", "Grabli", 1);
    c->GrabliTable = Obj("RakeOnRack", rakeRack);
    shovelRack = Target("ShovelRack", "Shovel", 2);
    c->LopataTable = Obj("ShovelOnRack", shovelRack);
    canRack = Target("CanRack", "Leika", 3);
    c->LeikaTable = Obj("CanOnRack", canRack);
    looseBag = Target("LooseBag", "Meshok", 4);
    mower = Target("Mower", "Kosilka", 5);
    c->Kosilka = mower;
    c->BoxColliderKosilka = mower->GetComponent<BoxCollider>();
    truck = Target("Truck", "Musorovoz", 6);
    truck->GetComponent<BoxCollider>()->isTrigger = true;
    wall = Target("Wall", "", 7);

    bush = Target("Bush", "ParentGrass", 8);
    bush->GetComponent<BoxCollider>()->SetEnabled(false);
    kust = bush->AddComponent<Kust>();
    overgrowth = Obj("Overgrowth", bush, {}, "grass");
    Box(overgrowth, 0.6f);

    swing = Target("Swing", "Swing", 9);
    auto* swingAnim = swing->AddComponent<AnimationPlayer>();
    AnimationClip ride, idle;
    ride.name = "Ride";
    ride.loop = true;
    idle.name = "Idle";
    swingAnim->clips = {ride, idle};
    swingVar = swing->AddComponent<GetVar>();
    swingVar->CameraSwing = Obj("SwingCamera", swing, Vec3(0, 1, -1), "", false);
    swingVar->ClipSwing = "Ride";
    swingVar->ClipIdle = "Idle";

    bed = Obj("Bed", nullptr, Vec3(0, 1, -20), "SaveTrig");
    Box(bed, 3, true);

    c->SwingCheskObject = Obj("SwingPreview", nullptr, Vec3(0, 0, -40), "", false);
    c->BochkaObject = Obj("BarrelPreview", nullptr, Vec3(0, 0, -40), "", false);
  }

  void Frame(std::initializer_list<const char*> keys = {}, float dt = kDt) {
    engine.input().BeginFrame();
    for (const char* k : keys) engine.input().PressKey(k);
    engine.RunFrame(dt);
    for (const char* k : keys) engine.input().ReleaseKey(k);
  }
  void Frames(float seconds) {
    for (float t = 0; t < seconds; t += kDt) Frame();
  }
  // Looks at a target and runs one frame: the ray of that frame sets the prompts.
  void Aim(SceneObject* target) {
    camera->LookAt(target->position());
    Frame();
  }
  void AimAtSky() {
    camera->LookAt(camera->position() + Vec3(0, 10, 1));
    Frame();
  }
  // Empties the hands as a scene with another starting item would.
  void StartEmptyHanded() {
    c->InHands = "None";
    c->NozniciTable->SetShown(true);
    Frame();
  }
  void InBed(bool in) {
    player->SetPosition(in ? bed->position() - Vec3(0, 1, 0) : Vec3(0));
    Frame();
  }
  bool Shown(const Handle<SceneObject>& h) const { return IsShown(h); }
  bool PageOpened(int n) const { return store.GetInt("bl" + std::to_string(n)) == 1; }

  SettingsStore store;
  Engine engine;
  TypeRegistry& reg = engine.registry();
  std::unique_ptr<PhysicsWorld> world;
  SceneObject *player, *body, *camera, *mount, *hands;
  SceneObject *table, *rakeRack, *shovelRack, *canRack, *looseBag, *mower, *truck, *wall;
  SceneObject *bush, *overgrowth, *swing, *bed;
  FirstPersonController* fpc;
  SleepPlayer* sleep;
  Training* training;
  SetVarOrvelSky* clock;
  Kust* kust;
  GetVar* swingVar;
  ControllItems* c;
};

TEST_F(ControllItemsTest, EachToolIsTakenAndPutBackAtItsOwnRackAndNoOther) {
  struct Case {
    SceneObject* ControllItemsTest::*rack;
    const char* hand;
    Handle<SceneObject> ControllItems::*inHand;
    Handle<SceneObject> ControllItems::*onRack;
    std::vector<Handle<SceneObject> ControllItems::*> extras;  // shown while held
    int takePrompt, putBackPrompt;                             // -1: none
  };
  const Case cases[] = {
      {&ControllItemsTest::table,
       "Noznici",
       &ControllItems::Nozhici,
       &ControllItems::NozniciTable,
       {},
       -1,
       2},
      {&ControllItemsTest::rakeRack,
       "Grabli",
       &ControllItems::Grabli,
       &ControllItems::GrabliTable,
       {},
       5,
       6},
      {&ControllItemsTest::shovelRack,
       "Shovel",
       &ControllItems::Lopata,
       &ControllItems::LopataTable,
       {&ControllItems::ButLopata},
       -1,
       -1},
      {&ControllItemsTest::canRack,
       "Leika",
       &ControllItems::Leika,
       &ControllItems::LeikaTable,
       {&ControllItems::ButtonLeika, &ControllItems::LeikaWaterFull},
       -1,
       -1},
  };
  StartEmptyHanded();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    const Case& other = cases[(i + 1) % std::size(cases)];
    SCOPED_TRACE(k.hand);
    Aim(this->*k.rack);
    EXPECT_TRUE(Shown(c->ButVzat));
    EXPECT_TRUE(Shown(c->TextTake));
    Frame({"F"});
    EXPECT_EQ(c->InHands, k.hand);
    EXPECT_TRUE(Shown(c->*k.inHand));
    EXPECT_FALSE(Shown(c->*k.onRack));
    for (auto extra : k.extras) EXPECT_TRUE(Shown(c->*extra));
    if (k.takePrompt >= 0) {
      EXPECT_TRUE(PageOpened(k.takePrompt));
    }
    EXPECT_FALSE(Shown(c->TextTake));  // the aimed rack holds what is in hand
    // The load check runs before the keys, so the frame after the take is the
    // first without jumping. Only the rake among the tools forbids it.
    Frame();
    EXPECT_EQ(fpc->jumpForce, std::string(k.hand) == "Grabli" ? 0.0f : 5.0f);

    // Another tool's rack: the hint says the hands are busy, F does nothing.
    Aim(this->*other.rack);
    EXPECT_TRUE(Shown(c->TextZan));
    Frame({"F"});
    EXPECT_EQ(c->InHands, k.hand);
    EXPECT_TRUE(Shown(c->*k.inHand));
    EXPECT_TRUE(Shown(c->*other.onRack));
    EXPECT_FALSE(Shown(c->*other.inHand));

    Aim(this->*k.rack);
    Frame({"F"});
    EXPECT_EQ(c->InHands, "None");
    EXPECT_FALSE(Shown(c->*k.inHand));
    EXPECT_TRUE(Shown(c->*k.onRack));
    for (auto extra : k.extras) EXPECT_FALSE(Shown(c->*extra));
    if (k.putBackPrompt >= 0) {
      EXPECT_TRUE(PageOpened(k.putBackPrompt));
    }
    EXPECT_EQ(fpc->jumpForce, 5.0f);
  }
}

TEST_F(ControllItemsTest, FreshGameScissorsGoBackOnTheTableAndPrompt2OpensOnce) {
  Frame();
  ASSERT_EQ(c->InHands, "Noznici");
  EXPECT_TRUE(Shown(c->Nozhici));
  Aim(table);
  EXPECT_TRUE(Shown(c->ButVzat));
  EXPECT_FALSE(Shown(c->TextTake));
  Frame({"F"});
  EXPECT_EQ(c->InHands, "None");
  EXPECT_TRUE(Shown(c->NozniciTable));
  EXPECT_TRUE(training->Tutors[2]->shownSelf());
  training->CloseTutor();
  Frame({"F"});  // take them again
  Frame({"F"});  // and put them back a second time
  EXPECT_EQ(c->InHands, "None");
  EXPECT_FALSE(training->Tutors[2]->shownSelf());
}

// One prompt at a time: busy hands show only "hands full", no take button.
TEST_F(ControllItemsTest, BusyHandsShowOnlyTextZanAndTakeDoesNothing) {
  Aim(rakeRack);  // the scissors are in hand
  EXPECT_TRUE(Shown(c->TextZan));
  EXPECT_FALSE(Shown(c->TextTake));
  EXPECT_FALSE(Shown(c->ButVzat));
  Frame({"F"});
  EXPECT_EQ(c->InHands, "Noznici");
  EXPECT_TRUE(Shown(c->GrabliTable));
  EXPECT_FALSE(Shown(c->Grabli));
  AimAtSky();
  EXPECT_FALSE(Shown(c->TextZan));
  EXPECT_FALSE(Shown(c->ButVzat));
}

TEST_F(ControllItemsTest, TiredPlayerCanOnlyPutTheRakeOrScissorsBack) {
  struct Case {
    SceneObject* ControllItemsTest::*target;
    const char* hand;
    bool textSleep, takeButton;
  };
  const Case cases[] = {
      {&ControllItemsTest::looseBag, "None", true, false},
      {&ControllItemsTest::mower, "None", true, false},
      {&ControllItemsTest::table, "None", true, false},
      {&ControllItemsTest::table, "Noznici", false, true},
      {&ControllItemsTest::rakeRack, "None", true, false},
      {&ControllItemsTest::rakeRack, "Grabli", false, true},
      {&ControllItemsTest::shovelRack, "None", false, false},
      {&ControllItemsTest::swing, "None", false, true},  // riding rests: it can be boarded
  };
  Frame();
  sleep->Sleep = 70;  // exactly at the limit counts as tired
  for (const Case& k : cases) {
    SCOPED_TRACE((this->*k.target)->name() + " with " + k.hand);
    c->InHands = k.hand;
    AimAtSky();
    Aim(this->*k.target);
    EXPECT_EQ(Shown(c->TextSleep), k.textSleep);
    EXPECT_EQ(Shown(c->ButVzat), k.takeButton);
    EXPECT_FALSE(Shown(c->TextTake));
  }
  // With the button hidden, F takes nothing.
  c->InHands = "None";
  Aim(looseBag);
  Frame({"F"});
  EXPECT_EQ(c->InHands, "None");
  EXPECT_FALSE(looseBag->removed());
}

TEST_F(ControllItemsTest, BagGoesIntoTheTruckForTwoOrIsDroppedAsANewLooseBag) {
  StartEmptyHanded();
  Aim(looseBag);
  const Handle<SceneObject> taken(looseBag);
  Frame({"F"});
  EXPECT_EQ(c->InHands, "Meshok");
  EXPECT_TRUE(Shown(c->Meshok));
  EXPECT_TRUE(Shown(c->ButOtpus));
  EXPECT_FALSE(taken);  // the loose bag is gone
  EXPECT_TRUE(PageOpened(7));
  Frame();
  EXPECT_EQ(fpc->jumpForce, 0.0f);

  Aim(truck);
  EXPECT_TRUE(Shown(c->ButMus));
  const int score = sleep->Score;
  c->OnButMus();  // the button
  EXPECT_EQ(sleep->Score, score + 2);
  EXPECT_EQ(c->InHands, "None");
  EXPECT_FALSE(Shown(c->Meshok));
  EXPECT_FALSE(Shown(c->ButOtpus));
  EXPECT_EQ(fpc->jumpForce, 5.0f);
  EXPECT_TRUE(PageOpened(8));
  Frame();
  EXPECT_FALSE(Shown(c->ButMus));
  EXPECT_EQ(engine.CountWithTag("Meshok"), 0u);

  // A second bag, dropped this time.
  c->InHands = "Meshok";
  c->Meshok->SetShown(true);
  c->ButOtpus->SetShown(true);
  Frame();
  const Vec3 held = c->Meshok->position();
  Frame({"G"});
  EXPECT_EQ(c->InHands, "None");
  EXPECT_EQ(sleep->Score, score + 2);
  ASSERT_EQ(engine.CountWithTag("Meshok"), 1u);
  const Vec3 dropped = engine.FindWithTag("Meshok")->position();
  EXPECT_NEAR(glm::distance(dropped, held), 0.0f, 1e-4f);
  EXPECT_TRUE(Log::Contains("手上有Meshok"));
  EXPECT_EQ(fpc->jumpForce, 5.0f);
}

// The take button may still be up from a bag aimed at earlier while the ray
// has since moved to something else; taking must not remove that instead.
TEST_F(ControllItemsTest, TakeNeverRemovesAnythingButALooseBag) {
  StartEmptyHanded();
  Aim(looseBag);
  ASSERT_TRUE(Shown(c->ButVzat));
  sleep->Sleep = 80;
  Aim(swing);  // tired, the take prompt follows the ray on to the swing
  ASSERT_TRUE(Shown(c->ButVzat));
  ASSERT_EQ(c->ThisRay, "Swing");
  Frame({"F"});
  EXPECT_TRUE(c->IsSwing);
  EXPECT_FALSE(swing->removed());
  EXPECT_FALSE(looseBag->removed());
  EXPECT_EQ(c->InHands, "None");
}

TEST_F(ControllItemsTest, BushCutCompletesWhenTheClipEnds) {
  Aim(overgrowth);
  EXPECT_TRUE(Shown(c->ButtonRes));
  EXPECT_TRUE(Shown(c->TextCutKust));
  EXPECT_EQ(c->kustEmpty(), overgrowth);
  Frame({"F"});
  EXPECT_TRUE(c->goRes());
  EXPECT_TRUE(c->AnimtionNoz->IsPlaying());
  EXPECT_FALSE(kust->GoResp);
  Frames(0.6f);
  EXPECT_FALSE(c->goRes());
  EXPECT_TRUE(kust->GoResp);
  EXPECT_FALSE(overgrowth->shownSelf());
  EXPECT_EQ(sleep->Score, 1);
  EXPECT_FLOAT_EQ(sleep->Sleep, 2);
  EXPECT_TRUE(PageOpened(1));

  // Without the scissors a bush offers no cut.
  kust->GoResp = false;
  overgrowth->SetShown(true);
  kust->boxCollider->SetEnabled(true);
  StartEmptyHanded();
  Aim(overgrowth);
  EXPECT_FALSE(Shown(c->ButtonRes));
}

// While tired the prompts follow the ray: the cut button goes with the bush,
// so F at the table only puts the scissors back and cuts nothing.
TEST_F(ControllItemsTest, TiredTheCutButtonGoesWithTheBush) {
  Aim(overgrowth);
  ASSERT_TRUE(Shown(c->ButtonRes));
  sleep->Sleep = 75;
  Aim(overgrowth);
  EXPECT_FALSE(Shown(c->ButtonRes));
  EXPECT_FALSE(Shown(c->TextCutKust));
  EXPECT_TRUE(Shown(c->TextSleep));
  Aim(table);
  EXPECT_FALSE(Shown(c->ButtonRes));
  ASSERT_TRUE(Shown(c->ButVzat));
  Frame({"F"});
  EXPECT_FALSE(c->goRes());
  EXPECT_EQ(c->InHands, "None");
  EXPECT_FALSE(kust->GoResp);
  EXPECT_EQ(sleep->Score, 0);
  // Put back while tired, the table offers nothing more: a second F keeps
  // the scissors there.
  EXPECT_FALSE(Shown(c->ButVzat));
  Frame({"F"});
  EXPECT_EQ(c->InHands, "None");
  // Rested again, the hint goes at once.
  sleep->Sleep = 10;
  Frame();
  EXPECT_FALSE(Shown(c->TextSleep));
  EXPECT_TRUE(Shown(c->ButVzat));
}

// A cut on a bush already trimmed (a stale press of the cut button) must not
// pay again; a tired player is not even offered the button.
TEST_F(ControllItemsTest, ATrimmedBushIsNotCutAgainForScore) {
  bush->GetComponent<BoxCollider>()->SetEnabled(true);
  sleep->Sleep = 69;
  Aim(overgrowth);
  Frame({"F"});
  Frames(0.7f);
  ASSERT_TRUE(kust->GoResp);
  ASSERT_EQ(sleep->Score, 1);
  ASSERT_FLOAT_EQ(sleep->Sleep, 71);
  Frame();  // tired now, the ray on the bush's body
  ASSERT_EQ(c->hitObject(), bush);
  EXPECT_FALSE(Shown(c->ButtonRes));
  c->OnButRes();
  Frames(0.7f);
  EXPECT_FALSE(c->goRes());
  EXPECT_EQ(sleep->Score, 1);
  EXPECT_FLOAT_EQ(sleep->Sleep, 71);
  EXPECT_TRUE(Log::Contains("bush cut: \"Bush\" is already trimmed; nothing cut"));
}

// The throw-in button follows the truck in view: looking away, or the truck
// leaving (its collider off), takes it down.
TEST_F(ControllItemsTest, ThrowInButtonOnlyWhileTheTruckIsInView) {
  StartEmptyHanded();
  Aim(looseBag);
  Frame({"F"});
  ASSERT_EQ(c->InHands, "Meshok");
  auto* truckBox = truck->GetComponent<BoxCollider>();
  Aim(truck);
  ASSERT_TRUE(Shown(c->ButMus));
  Aim(wall);
  EXPECT_FALSE(Shown(c->ButMus));
  Aim(truck);
  ASSERT_TRUE(Shown(c->ButMus));
  truckBox->SetEnabled(false);  // the truck drives off
  wall->SetPosition(camera->position() + (truck->position() - camera->position()) * 1.3f);
  Frame();
  ASSERT_EQ(c->hitObject(), wall);
  EXPECT_FALSE(Shown(c->ButMus));
  // Tired at the truck the bag still goes in (it is nothing new taken), and
  // the take button is never up beside it, so F throws the bag in.
  truckBox->SetEnabled(true);
  Frame();
  ASSERT_TRUE(Shown(c->ButMus));
  sleep->Sleep = 80;
  Frame();
  EXPECT_TRUE(Shown(c->ButMus));
  EXPECT_FALSE(Shown(c->ButVzat));
  Frame({"F"});
  EXPECT_EQ(c->InHands, "None");
  EXPECT_EQ(sleep->Score, 2);
  Frame();
  EXPECT_FALSE(Shown(c->ButMus));
}

// Riding one swing and looking at another: getting off leaves the ridden one.
TEST_F(ControllItemsTest, GettingOffLeavesTheSwingThatWasRidden) {
  SceneObject* other = Target("Swing2", "Swing", 10);
  auto* otherAnim = other->AddComponent<AnimationPlayer>();
  otherAnim->clips = swing->GetComponent<AnimationPlayer>()->clips;
  otherAnim->clip = "Idle";
  auto* otherVar = other->AddComponent<GetVar>();
  otherVar->CameraSwing = Obj("Swing2Camera", other, Vec3(0, 1, -1), "", false);
  otherVar->ClipSwing = "Ride";
  otherVar->ClipIdle = "Idle";

  Aim(swing);
  Frame({"F"});
  ASSERT_TRUE(c->IsSwing);
  Aim(other);
  EXPECT_EQ(c->kachelEmpry(), swing);
  Frame({"G"});
  EXPECT_FALSE(c->IsSwing);
  EXPECT_FALSE(Shown(swingVar->CameraSwing));
  EXPECT_EQ(swing->GetComponent<AnimationPlayer>()->clip, "Idle");
  EXPECT_FALSE(Shown(otherVar->CameraSwing));
  // Off the swing, the ray picks the next swing again.
  Aim(other);
  EXPECT_EQ(c->kachelEmpry(), other);
}

// Nothing is taken from the swing: getting off needs empty hands or the
// scissors, and a bag or the mower taken while riding would keep the player
// on it for good (G drops or releases it and takes the release button away).
TEST_F(ControllItemsTest, NothingIsTakenWhileRiding) {
  StartEmptyHanded();
  Aim(swing);
  Frame({"F"});
  ASSERT_TRUE(c->IsSwing);
  for (SceneObject* target : {mower, looseBag, rakeRack, table}) {
    SCOPED_TRACE(target->name());
    Aim(target);
    EXPECT_FALSE(Shown(c->ButVzat));
    c->ButtonVzat();  // the button, were it up
    EXPECT_EQ(c->InHands, "None");
  }
  EXPECT_FALSE(looseBag->removed());
  EXPECT_EQ(mower->parent(), nullptr);
  // Tired with the scissors, the table offers no put-back from the swing.
  c->InHands = "Noznici";
  sleep->Sleep = 80;
  Aim(table);
  EXPECT_FALSE(Shown(c->ButVzat));
  Frame({"G"});
  EXPECT_FALSE(c->IsSwing);
  EXPECT_TRUE(body->shownSelf());
}

TEST_F(ControllItemsTest, SwingRideRestsThePlayer) {
  Aim(swing);  // scissors in hand may board
  EXPECT_TRUE(Shown(c->ButVzat));
  Frame({"F"});
  EXPECT_TRUE(c->IsSwing);
  EXPECT_TRUE(Shown(swingVar->CameraSwing));
  EXPECT_FALSE(body->shownSelf());
  EXPECT_FALSE(fpc->movementEnabled);  // no walking off unseen while riding
  EXPECT_TRUE(Shown(c->ButOtpus));
  auto* anim = swing->GetComponent<AnimationPlayer>();
  EXPECT_EQ(anim->clip, "Ride");
  EXPECT_TRUE(anim->IsPlaying());

  sleep->Sleep = 10;
  Frames(1.0f);
  EXPECT_NEAR(sleep->Sleep, 9.8f, 0.01f);
  EXPECT_FALSE(Shown(c->ButVzat));  // no boarding twice

  Frame({"G"});
  EXPECT_FALSE(c->IsSwing);
  EXPECT_TRUE(body->shownSelf());
  EXPECT_TRUE(fpc->movementEnabled);
  EXPECT_FALSE(Shown(swingVar->CameraSwing));
  EXPECT_EQ(anim->clip, "Idle");
  EXPECT_FALSE(Shown(c->ButOtpus));
  EXPECT_TRUE(Log::Contains("受伤没东西或者有Noznici"));

  // Rested fatigue does not fall below zero on a swing.
  sleep->Sleep = 0;
  c->ButtonVzat();
  Frames(0.5f);
  EXPECT_EQ(sleep->Sleep, 0.0f);
  c->ButtonOtpustit();

  // With the rake in hand the swing offers nothing.
  c->InHands = "Grabli";
  AimAtSky();
  Aim(swing);
  EXPECT_FALSE(Shown(c->ButVzat));
}

TEST_F(ControllItemsTest, ReleasedMowerIsUnparentedWithItsColliderOn) {
  StartEmptyHanded();
  Aim(mower);
  Frame({"F"});
  EXPECT_EQ(c->InHands, "Kosilka");
  EXPECT_EQ(mower->parent(), mount);
  EXPECT_EQ(mower->localPosition(), Vec3(0));
  EXPECT_FALSE(c->BoxColliderKosilka->enabled());
  EXPECT_TRUE(Shown(c->ButOtpus));
  EXPECT_TRUE(PageOpened(3));
  Frame();
  EXPECT_EQ(fpc->jumpForce, 0.0f);

  const Vec3 where = mower->position();
  Frame({"G"});
  EXPECT_EQ(mower->parent(), nullptr);
  EXPECT_NEAR(glm::distance(mower->position(), where), 0.0f, 1e-4f);
  EXPECT_TRUE(c->BoxColliderKosilka->enabled());
  EXPECT_EQ(fpc->jumpForce, 5.0f);
  EXPECT_EQ(c->InHands, "None");
  EXPECT_FALSE(Shown(c->ButOtpus));
  EXPECT_TRUE(PageOpened(4));
  EXPECT_TRUE(Log::Contains("手上有Kosilka"));
}

TEST_F(ControllItemsTest, PreviewsOtherThanTheBarrelFreezeThePrompts) {
  StartEmptyHanded();
  AimAtSky();  // every prompt hidden
  EXPECT_FALSE(Shown(c->ButtonSet));
  c->SwingCheskObject->SetShown(true);
  Aim(table);
  EXPECT_TRUE(Shown(c->ButtonSet));
  EXPECT_TRUE(Shown(c->ButtonCancel));
  EXPECT_FALSE(Shown(c->ButVzat));
  EXPECT_FALSE(Shown(c->TextTake));

  // Key H cancels through the shop, which this yard does not have.
  Frame({"H"});
  EXPECT_TRUE(
      Log::Contains("ShopControll.OnCancelBuy not called: the player object has no "
                    "ShopControll"));

  c->SwingCheskObject->SetShown(false);
  c->BochkaObject->SetShown(true);
  Aim(table);
  EXPECT_TRUE(Shown(c->ButtonCancel));
  EXPECT_TRUE(Shown(c->ButVzat));
  EXPECT_TRUE(Shown(c->TextTake));

  c->BochkaObject->SetShown(false);
  Frame();
  EXPECT_FALSE(Shown(c->ButtonSet));
  EXPECT_FALSE(Shown(c->ButtonCancel));
}

TEST_F(ControllItemsTest, AfterASavedStartTheBedPanelOpensOnlyOnceThePlayerHasLeftIt) {
  store.SetInt("YesSave", 1);
  InBed(true);  // the saved yard puts the player back in bed
  Frame();
  Frame();
  EXPECT_FALSE(Shown(c->ParentSleep));
  EXPECT_FALSE(Log::Contains("弹出保存游戏进度界面"));
  InBed(false);
  EXPECT_EQ(c->sbArmed(), 1);
  InBed(true);
  EXPECT_TRUE(Shown(c->ParentSleep));
  EXPECT_TRUE(Log::Contains("弹出保存游戏进度界面"));
  EXPECT_TRUE(Log::Contains("ControllItems: no ad facade (AdEmpty) in this run; no interstitial"));
  InBed(false);
  EXPECT_FALSE(Shown(c->ParentSleep));
}

TEST_F(ControllItemsTest, WithoutASavedYardTheFirstEntryOpensTheBedPanel) {
  Frame();
  EXPECT_EQ(c->sbArmed(), 1);
  InBed(true);
  EXPECT_TRUE(Shown(c->ParentSleep));
  // Other trigger volumes are ignored.
  InBed(false);
  bed->SetTag("Untagged");
  InBed(true);
  EXPECT_FALSE(Shown(c->ParentSleep));
}

TEST_F(ControllItemsTest, GoingToSleepSavesHidesThePanelAndSpeedsTheClock) {
  Frame();
  c->ParentSleep->SetShown(true);
  c->GoSleep();
  EXPECT_TRUE(Log::Contains(
      "SaveAndLoadGame.OnSaveGame not called: the object \"SAVE_LOAD_GAME\" is not in the scene"));
  EXPECT_TRUE(sleep->GoSleep);
  EXPECT_FALSE(Shown(c->ParentSleep));
  EXPECT_TRUE(clock->GoSleep);
  EXPECT_EQ(clock->SpeedTime, 120.0f);

  Obj("SAVE_LOAD_GAME")->AddComponent<SaveAndLoadGame>()->Player = player;
  EXPECT_EQ(store.GetInt("YesSave"), 0);
  c->GoSleep();
  EXPECT_EQ(store.GetInt("YesSave"), 1);
}

TEST_F(ControllItemsTest, StartMovesTheHandsOntoTheCameraAndShowsTheStartingItem) {
  c->InHands = "Grabli";
  c->Nozhici->SetShown(true);
  const Vec3 local = c->Nozhici->localPosition();
  Frame();
  EXPECT_EQ(hands->parent(), camera);
  EXPECT_EQ(c->Nozhici->localPosition(), local);
  EXPECT_TRUE(Shown(c->Grabli));
  EXPECT_FALSE(Shown(c->Nozhici));
  EXPECT_FALSE(Shown(c->GrabliTable));
}

TEST_F(ControllItemsTest, BadSettingsAreRefusedNamingTheField) {
  const TypeInfo* info = reg.Find("ControllItems");
  ASSERT_NE(info, nullptr);
  auto check = [&] {
    std::string e;
    for (const auto& v : info->validators)
      if (e.empty()) e = v(*c);
    return e;
  };
  EXPECT_EQ(check(), "");
  c->InHands = "Hammer";
  EXPECT_EQ(check().rfind("InHands:", 0), 0u) << check();
  c->InHands = "None";
  c->ClipRes = "Snip";
  EXPECT_EQ(check().rfind("ClipRes:", 0), 0u) << check();
  c->ClipRes = "Cut";
  c->Distance = 0;
  EXPECT_EQ(check().rfind("Distance:", 0), 0u) << check();

  swingVar->ClipIdle = "Rest";
  EXPECT_EQ(swingVar->Check().rfind("ClipIdle:", 0), 0u) << swingVar->Check();
}

}  // namespace
}  // namespace yw
