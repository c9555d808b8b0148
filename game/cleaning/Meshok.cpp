#include "game/cleaning/Meshok.h"

#include "platform/core/Engine.h"

namespace yw {

void Meshok::Register(TypeRegistry& r) {
  r.Add<Meshok>().Op("InvokeLayer", &Meshok::InvokeLayer);
}

void Meshok::OnCreated() {
  engine().scheduler().Invoke(this, "InvokeLayer", kLayerDelay, [this] { InvokeLayer(); });
}

void Meshok::InvokeLayer() {
  object().SetLayer(0);
}

}  // namespace yw
