/*
 * Holds the single privacy panel object and switches it between its two pages. OnCreated decides
 * whether this copy is the one kept, finds both pages by name and wires the buttons; a list
 * button's name then travels to OpenShowInfoPanel, where kLists turns it into a resource path. The
 * text is loaded before either page is switched. gInstance is the shared state: OnCreated sets it,
 * OnRemoved clears it, and callers reach the panel through Instance.
 */
#include "admodule/ExtraInfoModule.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TextResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace yw {

namespace {
Handle<ExtraInfoModule> gInstance;

struct ListText {
  const char* button;
  const char* path;
};
constexpr ListText kLists[] = {
    {"btnPermissionList", "隐私政策清单文本/权限清单"},
    {"btnPersonalInfo", "隐私政策清单文本/个人信息收集"},
    {"btnInfoList", "隐私政策清单文本/第三方共享个人信息清单"},
};

// The first object called `name` anywhere below `root`.
SceneObject* FindBelow(SceneObject* root, const std::string& name) {
  if (!root) return nullptr;
  // Depth first: a match inside an earlier child wins over a later sibling of that child.
  for (SceneObject* c : root->children()) {
    if (c->name() == name) return c;
    if (SceneObject* f = FindBelow(c, name)) return f;
  }
  return nullptr;
}
}  // namespace

void ExtraInfoModule::Register(TypeRegistry& r) {
  r.Add<ExtraInfoModule>()
      .Field("btnCloseExtraInfoPanel", &ExtraInfoModule::btnCloseExtraInfoPanel)
      .Field("btnCloseShowInfoPanel", &ExtraInfoModule::btnCloseShowInfoPanel)
      .Field("txtContent", &ExtraInfoModule::txtContent)
      .Field("sbContentScrollbar", &ExtraInfoModule::sbContentScrollbar)
      .Op("ShowExtraInfoPanel", &ExtraInfoModule::ShowExtraInfoPanel)
      .Op("CloseExtraInfoPanel", &ExtraInfoModule::CloseExtraInfoPanel)
      .Op("OpenShowInfoPanel", &ExtraInfoModule::OpenShowInfoPanel)
      .Op("CloseShowInfoPanel", &ExtraInfoModule::CloseShowInfoPanel)
      .Op("SetContentString", &ExtraInfoModule::SetContentString);
}

ExtraInfoModule* ExtraInfoModule::Instance() {
  return gInstance.get();
}

std::string ExtraInfoModule::TextPathFor(const std::string& buttonName) {
  for (const auto& l : kLists)
    if (buttonName == l.button) return l.path;
  return {};
}

void ExtraInfoModule::OnCreated() {
  // A second copy leaves before it registers or wires anything, so the first module and its
  // buttons stay as they were.
  if (ExtraInfoModule* other = gInstance.get(); other && other != this) {
    engine().Destroy(&object());
    return;
  }
  gInstance = Handle<ExtraInfoModule>(this);
  engine().DontDestroyOnLoad(&object());
  extraInfoPanel_ = Handle<SceneObject>(object().FindChild("ExtraInfoPanel"));
  showInfoPanel_ = Handle<SceneObject>(object().FindChild("ShowInfoPanel"));
  if (!extraInfoPanel_ || !showInfoPanel_)
    Log::Write("ExtraInfoModule: \"ExtraInfoPanel\" or \"ShowInfoPanel\" is missing under \"" +
               object().Path() + "\"");
  Handle<ExtraInfoModule> self(this);
  for (const auto& l : kLists) {
    SceneObject* o = FindBelow(extraInfoPanel_.get(), l.button);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (!b) {
      Log::Write(std::string("ExtraInfoModule: no button \"") + l.button + "\" on the first page");
      continue;
    }
    // Copied into the listener along with a handle, so a tap arriving after the module is gone
    // finds null and does nothing.
    const std::string name = l.button;
    b->AddListener([self, name] {
      if (auto* m = self.get()) m->OpenShowInfoPanel(name);
    });
  }
  if (auto* b = btnCloseExtraInfoPanel.get())
    b->AddListener([self] {
      if (auto* m = self.get()) m->CloseExtraInfoPanel();
    });
  if (auto* b = btnCloseShowInfoPanel.get())
    b->AddListener([self] {
      if (auto* m = self.get()) m->CloseShowInfoPanel();
    });
}

void ExtraInfoModule::OnRemoved() {
  // If a duplicate comes here while it is destroyed, the test keeps it from clearing the handle to
  // the module that stays.
  if (gInstance.get() == this) gInstance.reset();
}

void ExtraInfoModule::ShowExtraInfoPanel() {
  SetShown(extraInfoPanel_, true);
}

void ExtraInfoModule::CloseExtraInfoPanel() {
  SetShown(extraInfoPanel_, false);
}

void ExtraInfoModule::OpenShowInfoPanel(std::string buttonName) {
  const std::string path = TextPathFor(buttonName);
  if (path.empty()) {
    // An unknown name is only logged: the pages still switch, and the second one keeps the text it
    // had.
    Log::Write("未找到文本");
  } else {
    bool found = false;
    std::string text = LoadTextResource(engine().app(), path, found);
    if (!found) return;  // a missing text changes nothing; the loader logged it
    SetContentString(std::move(text));
  }
  SetShown(extraInfoPanel_, false);
  SetShown(showInfoPanel_, true);
}

void ExtraInfoModule::CloseShowInfoPanel() {
  if (auto* sb = sbContentScrollbar.get()) {
    sb->value = 1;
    sb->barSize = 1;
  }
  // Emptied on closing, so that the unknown-name path above opens a blank page and not the last
  // text shown.
  SetContentString("");
  SetShown(extraInfoPanel_, true);
  SetShown(showInfoPanel_, false);
}

void ExtraInfoModule::SetContentString(std::string content) {
  if (auto* t = txtContent.get()) t->text = std::move(content);
}

}  // namespace yw
