/*
 * Carries queued host messages to the scene. AttachHost hooks a frame-start listener that advances
 * the host, narrows the input while the host covers the game and then drains the queue. Each
 * drained message is resolved to an object, then to the components that have the operation, and a
 * failure comes back as text that ends up in the log.
 */
#include "platform/host/HostBridge.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

std::string DeliverHostMessage(Engine& engine, const HostMessage& m) {
  const TypeRegistry& types = engine.registry();
  SceneObject* target = m.object.empty() ? nullptr : engine.Find(m.object);
  if (!target) return "no shown object \"" + m.object + "\"";
  // Receivers first, then calls: an operation may add or remove components.
  std::vector<std::pair<Handle<Component>, const OperationInfo*>> receivers;
  for (const auto& c : target->components()) {
    if (c->removed()) continue;
    const TypeInfo* info = types.Find(c->typeName());
    const OperationInfo* op = info ? info->operation(m.operation) : nullptr;
    if (op && op->argCount <= 1) receivers.emplace_back(Handle<Component>(c.get()), op);
  }
  if (receivers.empty())
    return "\"" + target->Path() + "\" has no operation " + m.operation + " taking a text";
  std::string error;
  for (auto& [handle, op] : receivers) {
    Component* c = handle.get();
    // An operation run earlier in this loop may have removed this component, so the handle is
    // resolved again just before the call.
    if (!c || c->removed()) continue;
    const std::string e =
        types.Call(*c, m.operation, op->argCount == 0 ? Json() : Json(m.argument));
    // Only the first failure is kept for the report; the remaining receivers still run.
    if (!e.empty() && error.empty()) error = c->typeName() + "." + m.operation + ": " + e;
  }
  return error;
}

void DeliverHostMessages(Engine& engine, HostMessageQueue& queue) {
  for (const HostMessage& m : queue.TakeAll()) {
    const std::string error = DeliverHostMessage(engine, m);
    if (!error.empty())
      Log::Error("host message " + m.operation + "(\"" + m.argument + "\") to \"" + m.object +
                 "\" not delivered: " + error);
  }
}

void AttachHost(Engine& engine, Host& host) {
  engine.SetService<Host>(&host);
  Engine* e = &engine;
  Host* h = &host;
  engine.AddFrameStartListener([e, h](float realSeconds) {
    // BeginFrame runs first, so coversGame is read after it and a message it posts is delivered in
    // this same frame.
    h->BeginFrame(realSeconds);
    if (h->coversGame()) e->input().HearOnly("Escape");
    DeliverHostMessages(*e, h->messages());
  });
}

Host* EngineHost(const Engine& engine) {
  return engine.service<Host>();
}

}  // namespace yw
