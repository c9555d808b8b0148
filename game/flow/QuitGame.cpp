/*
 * Exposes the op "Quit", which logs the request and then asks the application to quit.
 */
#include "game/flow/QuitGame.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace yw {

void QuitGame::Register(TypeRegistry& r) {
  r.Add<QuitGame>().Op("Quit", &QuitGame::Quit);
}

void QuitGame::Quit() {
  Log::Write("QuitGame: quitting");
  engine().app().Quit();
}

}  // namespace yw
