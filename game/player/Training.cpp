/*
 * Shows tutorial pages inside one shared panel and hides them again. Gameplay enters through
 * Prompt, which finds the component and calls OpenTutor; that turns the page on, records it in the
 * store and holds the panel back while something covers it. LateUpdate then hides or restores the
 * panel, using steppedAside_ to tell a waiting panel from a closed one.
 */
#include "game/player/Training.h"

#include "game/StoredKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace yw {

namespace {
constexpr int kPageWelcome = 0;
constexpr int kPageBagAway = 8;       // the bag is dropped or thrown into the truck
constexpr int kPageAfterBagAway = 9;  // follows page 8 when it is closed
}  // namespace

void Training::Register(TypeRegistry& r) {
  r.Add<Training>()
      .Field("ParentTraining", &Training::ParentTraining, Required)
      .Field("Tutors", &Training::Tutors)
      .Field("GiveWayTo", &Training::GiveWayTo)
      .Op("OpenTutor", &Training::OpenTutor)
      .Op("CloseTutor", &Training::CloseTutor)
      .Validate([](const Training& t) -> std::string {
        if (t.Tutors.size() < static_cast<size_t>(keys::kTutorPages))
          return "Tutors: has " + std::to_string(t.Tutors.size()) + " pages, needs " +
                 std::to_string(keys::kTutorPages) + " (pages 0.." +
                 std::to_string(keys::kTutorPages - 1) + ")";
        for (size_t i = 0; i < t.Tutors.size(); ++i)
          if (!t.Tutors[i]) return "Tutors: page " + std::to_string(i) + " names no object";
        return {};
      });
}

void Training::Start() {
  if (!stored::Get(engine().store(), keys::Tut)) OpenTutor(kPageWelcome);
}

void Training::OpenTutor(int num) {
  if (num < 0 || num >= static_cast<int>(Tutors.size())) {
    Log::Write("Training: no tutorial page " + std::to_string(num) + " (pages 0.." +
               std::to_string(static_cast<int>(Tutors.size()) - 1) + ")");
    return;
  }
  SettingsStore* store = engine().store();
  const keys::FlagKey key = keys::Bl(num);
  if (stored::Get(store, key)) return;
  // The page is turned on even when the panel has to wait, so the panel comes back with this page
  // on it.
  SetShown(Tutors[static_cast<size_t>(num)], true);
  if (steppedAside_ || Covered())
    steppedAside_ = true;  // shown once the covering panel closes
  else
    SetShown(ParentTraining, true);
  stored::Set(store, key, true);
}

bool Training::Covered() const {
  for (const auto& panel : GiveWayTo)
    if (const SceneObject* p = panel.get(); p && p->shownInHierarchy()) return true;
  return false;
}

void Training::LateUpdate() {
  const bool covered = Covered();
  // Only a panel that is itself shown gets marked as waiting; a tutorial already closed must not
  // pop up when the covering panel goes away.
  if (SceneObject* panel = ParentTraining.get();
      covered && !steppedAside_ && panel && panel->shownSelf()) {
    panel->SetShown(false);
    steppedAside_ = true;
  } else if (!covered && steppedAside_) {
    steppedAside_ = false;
    SetShown(ParentTraining, true);
  }
}

void Training::Prompt(Engine& engine, int page) {
  if (page < 0 || stored::Get(engine.store(), keys::Tut)) return;
  SceneObject* player = engine.Find("Player");
  Training* training = player ? player->GetComponent<Training>() : nullptr;
  if (!training) {
    Log::Write("tutorial prompt " + std::to_string(page) +
               " not shown: no Training on an object named \"Player\"");
    return;
  }
  training->OpenTutor(page);
}

void Training::CloseTutor() {
  SceneObject* bagPage =
      static_cast<int>(Tutors.size()) > kPageBagAway ? Tutors[kPageBagAway].get() : nullptr;
  // Read before the loop below hides the pages; afterwards page 8 would look hidden every time.
  const bool bagPageShown = bagPage && bagPage->shownSelf();
  for (auto& page : Tutors) SetShown(page, false);
  SetShown(ParentTraining, false);
  // Cleared before page 9 opens: left set, it would hold that page back, or let LateUpdate bring
  // back an empty panel.
  steppedAside_ = false;
  if (bagPageShown) OpenTutor(kPageAfterBagAway);
}

}  // namespace yw
