#pragma once
// On-screen button. Click handlers come from the scene file (an operation of a
// registered component, with an optional argument) or from code, and can be
// added, removed or replaced all at once.
#include <functional>

#include "platform/ui/Image.h"

namespace yw {

struct ClickBinding {
  Handle<SceneObject> target;  // object carrying the component
  std::string component;       // registered type name
  std::string operation;       // registered operation
  Json argument;               // null when the operation takes none
};

template <>
struct FieldCodec<ClickBinding> {
  static std::string kind() { return "click"; }
  static Json ToJson(const ClickBinding& b);
  static std::string FromJson(ClickBinding& b, const Json& j, const RefResolver& r);
  static void Copy(const ClickBinding& s, ClickBinding& d, const CloneMap& m);
};

class Button : public Image {
 public:
  static constexpr const char* kTypeName = "Button";
  static void Register(TypeRegistry& r);

  std::string label;  // text drawn on the button
  float fontSize = 26;
  Color labelColor{1, 1, 1, 1};
  bool interactable = true;
  std::vector<ClickBinding> onClick;  // from the scene file

  using Listener = std::function<void()>;
  int AddListener(Listener fn);  // returns an id for RemoveListener
  void RemoveListener(int id);
  void ReplaceListeners(Listener fn);  // drops every handler (scene ones too) for this one
  void RemoveAllListeners();
  // Runs the handlers: scene bindings first, then code listeners, in order
  // added. A binding whose target is gone logs a line and is skipped.
  void Click();

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

class Scrollbar : public Widget {
 public:
  static constexpr const char* kTypeName = "Scrollbar";
  static void Register(TypeRegistry& r);

  float value = 0;       // 0..1, position of the handle (vertical: 1 at the top)
  float barSize = 0.2f;  // 0..1, handle size relative to the track
  bool vertical = true;
  Color color{0.2f, 0.2f, 0.2f, 0.6f};
  Color handleColor{0.9f, 0.9f, 0.9f, 0.9f};
};

}  // namespace yw
