/*
 * Describes the interface components to the type registry, so scene files can set their fields and
 * call their operations by name, and carries a button click from the scene file to the component
 * it names. FromJson checks a click binding against the registry and the target object while the
 * scene is read, and Button keeps the result in onClick. Click checks the target again at run
 * time, because objects can go away after loading, then has the registry make the call. Handlers
 * added from code sit in a separate list and run after the scene's.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ShowSwitch.h"
#include "platform/ui/Text.h"

namespace yw {

void Widget::Register(TypeRegistry& r) {
  r.Add<Widget>()
      .Field("anchor", &Widget::anchor)
      .Field("pivot", &Widget::pivot)
      .Field("offset", &Widget::offset)
      .Field("size", &Widget::size)
      .Field("order", &Widget::order);
}

void Text::Register(TypeRegistry& r) {
  r.Add<Text>()
      .Inherit<Widget>()
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("color", &Text::color)
      .Field("align", &Text::align)
      .Field("scrollbar", &Text::scrollbar);
}

void Image::Register(TypeRegistry& r) {
  // runtimeSprite is left out because it is set while the game runs and has no form in a scene
  // file.
  r.Add<Image>()
      .Inherit<Widget>()
      .Field("color", &Image::color)
      .Field("sprite", &Image::sprite)
      .Field("cornerRadius", &Image::cornerRadius);
}

void RawImage::Register(TypeRegistry& r) {
  r.Add<RawImage>().Inherit<Widget>().Field("color", &RawImage::color);
}

void FillImage::Register(TypeRegistry& r) {
  r.Add<FillImage>()
      .Inherit<Image>()
      .Field("fillAmount", &FillImage::fillAmount)
      .Field("fillMethod", &FillImage::fillMethod)
      .Field("backColor", &FillImage::backColor)
      .Validate([](const FillImage& f) {
        // fillMethod is a plain int, so a scene file could hold a number outside the enum: 3 gives
        // the message, while 0 to 2 give the empty string that means accepted.
        return f.fillMethod < 0 || f.fillMethod > 2 ? std::string("fillMethod: must be 0, 1 or 2")
                                                    : std::string();
      });
}

void Button::Register(TypeRegistry& r) {
  r.Add<Button>()
      .Inherit<Image>()
      .Field("label", &Button::label)
      .Field("fontSize", &Button::fontSize)
      .Field("labelColor", &Button::labelColor)
      .Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick)
      .Op("Click", &Button::Click);
}

void Scrollbar::Register(TypeRegistry& r) {
  // &Widget::size is a member pointer of Widget, so it is cast to one of Scrollbar to match the
  // type being registered.
  r.Add<Scrollbar>()
      .Inherit<Widget>()
      .Field("value", &Scrollbar::value)
      .Field("size", &Scrollbar::barSize)
      // "size" is the handle's share of the track, as scrollbars name it, so
      // the track's own rectangle size goes under another name.
      .Field("trackSize", static_cast<Vec2 Scrollbar::*>(&Widget::size))
      .Field("vertical", &Scrollbar::vertical)
      .Field("color", &Scrollbar::color)
      .Field("handleColor", &Scrollbar::handleColor);
}

// --- Click bindings: {"target": PATH, "call": "Type.Operation", "arg": VALUE} ---

Json FieldCodec<ClickBinding>::ToJson(const ClickBinding& b) {
  Json j{{"target", ObjectRefJson(b.target.get())}, {"call", b.component + "." + b.operation}};
  // Left out when null, which FromJson reads back as null.
  if (!b.argument.is_null()) j["arg"] = b.argument;
  return j;
}

std::string FieldCodec<ClickBinding>::FromJson(ClickBinding& b, const Json& j,
                                               const RefResolver& r) {
  // The reads of "target" and "call" further down rely on this check.
  if (!j.is_object() || !j.contains("target") || !j.contains("call") || !j["call"].is_string())
    return "a click handler is {\"target\": PATH, \"call\": \"Type.Operation\", \"arg\": VALUE}";
  // A misspelt key such as "args" is reported instead of passing as an absent argument.
  for (auto& [k, v] : j.items())
    if (k != "target" && k != "call" && k != "arg")
      return "unknown key \"" + k + "\" in click handler";
  const std::string call = j["call"].get<std::string>();
  // Splits at the first dot: "Door.Open" gives "Door" and "Open", and "A.B.C" gives "A" and "B.C".
  // Both parts are stored in b before they are checked, so b is usable only when the returned text
  // is empty.
  const size_t dot = call.find('.');
  if (dot == std::string::npos) return "\"call\" must be \"Type.Operation\", got \"" + call + "\"";
  b.component = call.substr(0, dot);
  b.operation = call.substr(dot + 1);
  const TypeRegistry* reg = r.registry();
  if (!reg) return "a click handler cannot be read here: no component registry to check it against";
  const TypeInfo* t = reg->Find(b.component);
  if (!t) return "unknown component type \"" + b.component + "\" in click handler";
  const OperationInfo* op = t->operation(b.operation);
  if (!op) return "\"" + b.component + "\" has no operation \"" + b.operation + "\"";
  b.argument = j.contains("arg") ? j["arg"] : Json();
  if (op->argCount > 0 && b.argument.is_null())
    return "operation \"" + call + "\" needs an \"arg\"";
  if (op->argCount == 0 && !b.argument.is_null())
    return "operation \"" + call + "\" takes no \"arg\"";
  if (op->check)
    if (auto e = op->check(b.argument); !e.empty()) return "\"" + call + "\": " + e;
  // Read last, since the component check below needs the object itself.
  auto e = FieldCodec<Handle<SceneObject>>::FromJson(b.target, j["target"], r);
  if (!e.empty()) return e;
  if (!b.target) return "a click handler needs a \"target\" object";
  if (!b.target->GetComponentByType(b.component))
    return "object \"" + b.target->Path() + "\" has no " + b.component;
  return {};
}

void FieldCodec<ClickBinding>::Copy(const ClickBinding& s, ClickBinding& d, const CloneMap& m) {
  // The assignment also copies the handle to the source's target; the next line then sets it
  // through the clone map.
  d = s;
  FieldCodec<Handle<SceneObject>>::Copy(s.target, d.target, m);
}

int Button::AddListener(Listener fn) {
  // Ids start at 1 and are not reused, even after the lists are cleared, so an old id cannot
  // remove a newer listener.
  listeners_.emplace_back(nextId_, std::move(fn));
  return nextId_++;
}

void Button::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void Button::ReplaceListeners(Listener fn) {
  onClick.clear();
  listeners_.clear();
  AddListener(std::move(fn));
}

void Button::RemoveAllListeners() {
  onClick.clear();
  listeners_.clear();
}

void Button::Click() {
  if (!interactable) return;
  // Everything the handlers need is copied first: a handler may change the lists,
  // or remove the button itself (outside a frame that frees it at once), so
  // nothing below reads the button again.
  const auto bindings = onClick;
  // A listener removed during the click still runs this time, and one added waits for the next
  // click.
  const auto ls = listeners_;
  const std::string path = object().Path();
  const TypeRegistry& reg = engine().registry();
  for (const auto& b : bindings) {
    // Checked just before each call, because an earlier handler may have removed this target.
    if (!b.target || !b.target->GetComponentByType(b.component)) {
      Log::Write("button \"" + path + "\": click target " + b.component + "." + b.operation +
                 " is gone");
      continue;
    }
    // An error is logged and the remaining handlers still run.
    std::string e = reg.Call(b.target.get(), b.component, b.operation, b.argument);
    if (!e.empty()) Log::Write("button \"" + path + "\": " + e);
  }
  for (const auto& [id, fn] : ls) fn();
}

void ShowSwitch::Register(TypeRegistry& r) {
  r.Add<ShowSwitch>()
      .Op("Show", &ShowSwitch::Show)
      .Op("Hide", &ShowSwitch::Hide)
      .Op("Toggle", &ShowSwitch::Toggle);
}

void ShowSwitch::Show() {
  object().SetShown(true);
}
void ShowSwitch::Hide() {
  object().SetShown(false);
}
void ShowSwitch::Toggle() {
  object().SetShown(!object().shownSelf());
}

void RegisterUiTypes(TypeRegistry& r) {
  // Base types come before those that inherit them: Widget first, and Image ahead of FillImage and
  // Button. Keep that order when adding a type.
  Widget::Register(r);
  Text::Register(r);
  Image::Register(r);
  FillImage::Register(r);
  RawImage::Register(r);
  ShowSwitch::Register(r);
  Button::Register(r);
  Scrollbar::Register(r);
}

}  // namespace yw
