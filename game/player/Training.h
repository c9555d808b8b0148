#pragma once
// Tutorial prompts: fourteen pages (0..13), each shown at most once in the
// life of the installation ("bl" + page records that). Gameplay code opens a
// page when the player first does what it explains, and only while "tut"
// reads 0; the panel's close button hides every page. While one of the
// panels it gives way to is open (the bed's panel, the shop, the pause panel)
// the tutorial panel steps aside, keeping its page, and comes back when they
// close, so it never covers their titles or buttons.
#include <vector>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Training : public Component {
 public:
  static constexpr const char* kTypeName = "Training";
  static void Register(TypeRegistry& r);

  Handle<SceneObject> ParentTraining;          // the panel that holds the pages
  std::vector<Handle<SceneObject>> Tutors;     // entry n is page n; at least 14
  std::vector<Handle<SceneObject>> GiveWayTo;  // panels the tutorial never covers

  // Shows page `num` and the panel, unless the page has been shown before.
  // Does not look at "tut": callers do.
  void OpenTutor(int num);
  // Hides every page and the panel; closing on page 8 opens page 9 at once.
  void CloseTutor();

  // How gameplay opens a page: on the Training of the object named "Player",
  // unless the tutorial is over ("tut") or `page` is -1 (none). A missing
  // Training logs a line naming the page.
  static void Prompt(Engine& engine, int page);

  void Start() override;
  void LateUpdate() override;

 private:
  bool Covered() const;
  bool steppedAside_ = false;  // the panel is hidden only while a GiveWayTo panel is open
};

}  // namespace yw
