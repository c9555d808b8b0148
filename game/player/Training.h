#pragma once
// Tutorial prompts: fourteen pages (0..13), each shown at most once in the
// life of the installation ("bl" + page records that). Gameplay code opens a
// page when the player first does what it explains, and only while "tut"
// reads 0; the panel's close button hides every page.
#include <vector>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Training : public Component {
 public:
  static constexpr const char* kTypeName = "Training";
  static void Register(TypeRegistry& r);

  Handle<SceneObject> ParentTraining;       // the panel that holds the pages
  std::vector<Handle<SceneObject>> Tutors;  // entry n is page n; at least 14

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
};

}  // namespace yw
