/*
 * Hands one registry to the static Register function of nine cleaning components in turn. Nothing
 * here discovers types, so a new component needs both its include and its call added by hand.
 */
#include "game/cleaning/CleaningTypes.h"

#include "game/cleaning/CanvasMusorScore.h"
#include "game/cleaning/GR.h"
#include "game/cleaning/Grabli.h"
#include "game/cleaning/Kust.h"
#include "game/cleaning/Meshok.h"
#include "game/cleaning/MusorDetach.h"
#include "game/cleaning/Musorovoz.h"
#include "game/cleaning/ResacTrigger.h"
#include "game/cleaning/destroys.h"

namespace yw {

void RegisterCleaningTypes(TypeRegistry& r) {
  GR::Register(r);
  Kust::Register(r);
  ResacTrigger::Register(r);
  CanvasMusorScore::Register(r);
  destroys::Register(r);
  MusorDetach::Register(r);
  Grabli::Register(r);
  Meshok::Register(r);
  Musorovoz::Register(r);
}

}  // namespace yw
