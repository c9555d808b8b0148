#include "game/cleaning/Meshok.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace yw {

namespace {
constexpr int kIgnoreRayLayer = 2;  // new bags and other things the rays pass through
constexpr float kFootLift = 0.05f;
}  // namespace

void Meshok::Register(TypeRegistry& r) {
  r.Add<Meshok>().Op("InvokeLayer", &Meshok::InvokeLayer);
}

void Meshok::OnCreated() {
  SettleOnGround();
  engine().scheduler().Invoke(this, "InvokeLayer", kLayerDelay, [this] { InvokeLayer(); });
}

void Meshok::InvokeLayer() {
  object().SetLayer(0);
}

void Meshok::SettleOnGround() {
  SceneObject& bag = object();
  // Upright: keep only the heading of whoever carried it.
  bag.SetEulerAngles(Vec3(0, bag.eulerAngles().y, 0));
  const PhysicsWorld* world = PhysicsWorld::Of(engine());
  if (!world) return;
  RaycastHit hit;
  // From just above the bag's foot, inside its own collider, which the ray
  // therefore misses: a bag already standing on the ground stays where it is.
  const uint32_t mask = kAllLayers & ~(1u << kIgnoreRayLayer);
  const Vec3 from = bag.position() + Vec3(0, kFootLift, 0);
  if (world->Raycast(from, Vec3(0, -1, 0), kSettleDistance + kFootLift, hit, mask))
    bag.SetPosition(hit.point);
}

}  // namespace yw
