#pragma once
// The privacy information panel, one for the whole run: created with the first
// scene that holds it, it survives every scene change; a later copy removes
// its whole object.
//
// Page one ("ExtraInfoPanel") lists three texts, one button each
// ("btnPermissionList", "btnPersonalInfo", "btnInfoList"); a list button loads
// its text resource into the second page ("ShowInfoPanel") and shows it in
// place of the first. Closing the second page empties its text, resets its
// scrollbar and goes back to the first; closing the first hides the panel.
// A scene's privacy button calls ShowExtraInfoPanel.
#include <string>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Button;
class Text;
class Scrollbar;

class ExtraInfoModule : public Component {
 public:
  static constexpr const char* kTypeName = "ExtraInfoModule";
  static void Register(TypeRegistry& r);

  Handle<Button> btnCloseExtraInfoPanel;
  Handle<Button> btnCloseShowInfoPanel;
  Handle<Text> txtContent;
  Handle<Scrollbar> sbContentScrollbar;

  // The registered module, or null before one is created.
  static ExtraInfoModule* Instance();
  // The text resource path behind a list button's name, or "" for another name.
  static std::string TextPathFor(const std::string& buttonName);

  void ShowExtraInfoPanel();
  void CloseExtraInfoPanel();
  void OpenShowInfoPanel(std::string buttonName);
  void CloseShowInfoPanel();
  void SetContentString(std::string content);

  SceneObject* extraInfoPanel() const { return extraInfoPanel_.get(); }
  SceneObject* showInfoPanel() const { return showInfoPanel_.get(); }

  void OnCreated() override;
  void OnRemoved() override;

 private:
  Handle<SceneObject> extraInfoPanel_, showInfoPanel_;
};

}  // namespace yw
