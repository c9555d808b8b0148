/*
 * Hands the registry to the Register method of each scene-flow component, so that one call adds
 * them all. A component added to this folder needs its include above and its own line in the
 * function.
 */
#include "game/flow/FlowTypes.h"

#include "game/flow/CameraRotation.h"
#include "game/flow/DelaySceneLoader.h"
#include "game/flow/DemoView.h"
#include "game/flow/GameOver.h"
#include "game/flow/HideLoadingImage.h"
#include "game/flow/LoadGameScene.h"
#include "game/flow/LoadImage.h"
#include "game/flow/MenuAudio.h"
#include "game/flow/My.h"
#include "game/flow/Pause.h"
#include "game/flow/PauseOnEscape.h"
#include "game/flow/QuitGame.h"
#include "game/flow/TestSceneScript.h"
#include "game/flow/TimedLoader.h"
#include "game/flow/controlCameraSpeed.h"

namespace yw {

void RegisterFlowTypes(TypeRegistry& r) {
  Pause::Register(r);
  MenuAudio::Register(r);
  LoadGame::Register(r);
  LoadManager::Register(r);
  LoadMenu::Register(r);
  // This class lives in a nested namespace, and its registered name carries the prefix too:
  // "Velmora::LoadGameScene".
  Velmora::LoadGameScene::Register(r);
  DelaySceneLoader::Register(r);
  My::Register(r);
  TestSceneScript::Register(r);
  HideLoadingImage::Register(r);
  GameOver::Register(r);
  LoadImage::Register(r);
  PauseOnEscape::Register(r);
  QuitGame::Register(r);
  CameraRotation::Register(r);
  controlCameraSpeed::Register(r);
  DemoView::Register(r);
}

}  // namespace yw
