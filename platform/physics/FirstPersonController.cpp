#include "platform/physics/FirstPersonController.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace yw {

namespace {
constexpr float kSkin = 0.01f;            // gap kept between the body and what it touches
constexpr float kWalkableNormalY = 0.7f;  // ground up to about 45 degrees is walkable
constexpr float kStickSpeed = 1.0f;       // downward speed that keeps a grounded body grounded
constexpr int kSlideIterations = 4;
constexpr float kGroundSnap = 0.02f;      // ground this close below is stood on
constexpr float kEdgeProbeInset = 0.02f;  // how far past an edge its top is looked for
constexpr float kEdgeProbeHeight = 0.1f;

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

// --- CharacterBody ---------------------------------------------------------------

CharacterBody::CharacterBody() : order_(NextPhysicsOrder()) {}

void CharacterBody::Register(TypeRegistry& r) {
  r.Add<CharacterBody>()
      .Field("center", &CharacterBody::center)
      .Field("radius", &CharacterBody::radius)
      .Field("height", &CharacterBody::height)
      .Field("stepOffset", &CharacterBody::stepOffset)
      .Validate([](const CharacterBody& b) {
        if (!(b.radius > 0)) return std::string("radius: must be above 0");
        if (b.height < 0) return std::string("height: must not be negative");
        if (b.stepOffset < 0) return std::string("stepOffset: must not be negative");
        return std::string();
      });
}

Vec3 CharacterBody::WorldCenter() const {
  return object().TransformPoint(center);
}

float CharacterBody::WorldRadius() const {
  const Vec3 s = glm::abs(object().lossyScale());
  return glm::max(std::abs(radius) * glm::max(s.x, s.z), 1e-3f);
}

float CharacterBody::WorldHeight() const {
  return glm::max(std::abs(height * object().lossyScale().y), 2 * WorldRadius());
}

void CharacterBody::OnShown() {
  if (auto* w = PhysicsWorld::Of(engine())) w->Add(this);
}

void CharacterBody::OnHidden() {
  if (auto* w = PhysicsWorld::Of(engine())) w->Remove(this);
}

void CharacterBody::OnRemoved() {
  if (auto* w = PhysicsWorld::Of(engine())) w->Remove(this);
}

namespace {

// Moves `pos` along `delta`, sliding along what it meets. With horizontalOnly
// the slide stays level (walls push sideways, never up or down).
Vec3 Slide(const PhysicsWorld& w, const SceneObject* self, Vec3 pos, Vec3 delta, float r, float h,
           bool horizontalOnly, int& flags) {
  const Vec3 wanted = delta;
  for (int i = 0; i < kSlideIterations; ++i) {
    const float dist = glm::length(delta);
    if (dist < 1e-6f) break;
    const Vec3 dir = delta / dist;
    SweepHit hit;
    if (!w.SweepCapsule(pos, pos + delta, r, h, hit, self)) {
      pos += delta;
      break;
    }
    // Stop short so that the gap to the surface (along its normal) is kSkin.
    const float facing = glm::max(-glm::dot(dir, hit.normal), 0.1f);
    const float travel = glm::max(0.f, hit.fraction * dist - kSkin / facing);
    pos += dir * travel;
    if (hit.normal.y > kWalkableNormalY)
      flags |= CharacterBody::Below;
    else if (hit.normal.y < -kWalkableNormalY)
      flags |= CharacterBody::Above;
    else
      flags |= CharacterBody::Sides;
    Vec3 n = hit.normal;
    if (horizontalOnly) {
      n.y = 0;
      if (glm::length(n) < 1e-3f) break;
    }
    n = glm::normalize(n);
    const Vec3 rest = dir * (dist - travel);
    delta = rest - n * glm::dot(rest, n);
    if (horizontalOnly) delta.y = 0;
    if (glm::dot(delta, wanted) <= 0) break;  // never slide back the way it came
  }
  return pos;
}

// Moves straight up or down by at most `amount`; returns how far it went.
float Vertical(const PhysicsWorld& w, const SceneObject* self, Vec3& pos, float amount, float r,
               float h, SweepHit& hit, bool& blocked) {
  blocked = false;
  if (std::abs(amount) < 1e-7f) return 0;
  if (!w.SweepCapsule(pos, pos + Vec3(0, amount, 0), r, h, hit, self)) {
    pos.y += amount;
    return std::abs(amount);
  }
  blocked = true;
  const float facing = glm::max(std::abs(hit.normal.y), 0.1f);
  const float travel = glm::max(0.f, hit.fraction * std::abs(amount) - kSkin / facing);
  pos.y += amount > 0 ? travel : -travel;
  return travel;
}

// The round foot met an edge (a slanted contact normal): it stands there when
// the surface just beyond the edge, away from the capsule's axis, is walkable
// (the top of a step or a ledge), not when it is a steep slope.
bool StandsOnEdge(const PhysicsWorld& w, const SweepHit& hit, const Vec3& axis) {
  Vec3 out = hit.point - axis;
  out.y = 0;
  const float len = glm::length(out);
  if (len < 1e-4f) return false;
  const Vec3 from = hit.point + out / len * kEdgeProbeInset + Vec3(0, kEdgeProbeHeight, 0);
  RaycastHit ground;
  if (!w.Raycast(from, Vec3(0, -1, 0), 2 * kEdgeProbeHeight, ground)) return false;
  return ground.normal.y > kWalkableNormalY;
}

}  // namespace

int CharacterBody::Move(const Vec3& motion) {
  flags_ = None;
  if (!Finite(motion)) {
    Log::Write("CharacterBody on \"" + object().Path() + "\": ignored a move that is not a number");
    return flags_;
  }
  PhysicsWorld* w = PhysicsWorld::Of(engine());
  if (!w || !isShownAndEnabled()) {
    object().SetPosition(object().position() + motion);
    grounded_ = false;
    return flags_;
  }
  const SceneObject* self = &object();
  const float r = WorldRadius(), h = WorldHeight();
  const Vec3 start = WorldCenter();
  Vec3 pos = start + w->Depenetration(start, r, h, self);

  const Vec3 along(motion.x, 0, motion.z);
  const bool walking = glm::length(along) > 1e-6f;
  // While grounded, a level move first rises by the step height, then comes
  // back down onto whatever it reached: that climbs steps and follows stairs down.
  const float step = grounded_ && walking && motion.y <= 0 ? stepOffset : 0;

  SweepHit hit;
  bool blocked = false;
  const float rise = Vertical(*w, self, pos, glm::max(motion.y, 0.f) + step, r, h, hit, blocked);
  if (blocked && motion.y > 0) flags_ |= Above;

  pos = Slide(*w, self, pos, along, r, h, true, flags_);

  if (motion.y <= 0) {
    const float fall = -motion.y;
    const float drop = rise + fall;  // where the move ends when nothing is below
    // Ground a little further down than the move reaches is snapped to, so a
    // body standing still (or just placed) knows it stands.
    const float reach = drop + step + kGroundSnap;
    Vec3 probe = pos;
    const float went = Vertical(*w, self, probe, -reach, r, h, hit, blocked);
    if (!blocked) {
      pos.y -= drop;
    } else if (hit.normal.y > kWalkableNormalY || StandsOnEdge(*w, hit, probe)) {
      pos = probe;
      flags_ |= Below;
    } else {
      // Too steep to stand on: slide down along it.
      const float left = drop - went;
      pos = probe;
      flags_ |= Sides;
      if (left > 0) {
        const Vec3 n = hit.normal;
        Vec3 d(0, -left, 0);
        d -= n * glm::dot(d, n);
        pos = Slide(*w, self, pos, d, r, h, false, flags_);
      }
    }
  }
  grounded_ = (flags_ & Below) != 0;
  object().SetPosition(object().position() + (pos - start));
  return flags_;
}

// --- FirstPersonController -----------------------------------------------------

void FirstPersonController::Register(TypeRegistry& r) {
  r.Add<FirstPersonController>()
      .Field("walkSpeed", &FirstPersonController::walkSpeed)
      .Field("jumpForce", &FirstPersonController::jumpForce)
      .Field("gravity", &FirstPersonController::gravity)
      .Field("movementEnabled", &FirstPersonController::movementEnabled)
      .Field("camera", &FirstPersonController::camera)
      // The player's world position; setting it places the player (Teleport).
      .Property<Vec3>(
          "position", [](const FirstPersonController& c) { return c.object().position(); },
          [](FirstPersonController& c, const Vec3& p) { c.Teleport(p); });
}

void FirstPersonController::Teleport(const Vec3& p) {
  object().SetPosition(p);
  verticalSpeed_ = 0;
  // A zero move settles the body where it landed: out of walls, and standing
  // when ground is right below.
  if (auto* body = object().GetComponent<CharacterBody>()) body->Move(Vec3(0));
}

Vec2 FirstPersonController::MoveInput() const {
  const Input& in = input();
  Vec2 v(0);
  if (in.GetKey("W") || in.GetKey("Up")) v.y += 1;
  if (in.GetKey("S") || in.GetKey("Down")) v.y -= 1;
  if (in.GetKey("D") || in.GetKey("Right")) v.x += 1;
  if (in.GetKey("A") || in.GetKey("Left")) v.x -= 1;
  v.x += in.GetAxis("Horizontal");
  v.y += in.GetAxis("Vertical");
  v = glm::clamp(v, Vec2(-1), Vec2(1));
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return Vec2(0);
  const float len = glm::length(v);
  return len > 1 ? v / len : v;
}

void FirstPersonController::Update() {
  auto* body = object().GetComponent<CharacterBody>();
  if (!body) return;
  const float dt = time().deltaTime;
  if (!(dt > 0)) return;
  // Switched off, the player holds still: no walking, no jump, no fall.
  if (!movementEnabled) {
    verticalSpeed_ = 0;
    return;
  }

  const Vec2 in = MoveInput();
  Vec3 fwd = object().forward();
  fwd.y = 0;
  fwd = glm::length(fwd) > 1e-6f ? glm::normalize(fwd) : Vec3(0, 0, 1);
  const Vec3 right(fwd.z, 0, -fwd.x);
  const Vec3 walk = (right * in.x + fwd * in.y) * walkSpeed;

  if (body->isGrounded() && verticalSpeed_ < 0) verticalSpeed_ = -kStickSpeed;
  if (body->isGrounded() && jumpForce > 0 && input().GetKeyDown("Space"))
    verticalSpeed_ = jumpForce;
  verticalSpeed_ -= gravity * dt;

  const int flags = body->Move((walk + Vec3(0, verticalSpeed_, 0)) * dt);
  if ((flags & CharacterBody::Above) && verticalSpeed_ > 0) verticalSpeed_ = 0;
  if ((flags & CharacterBody::Below) && verticalSpeed_ < 0) verticalSpeed_ = -kStickSpeed;
}

// --- MouseLook -----------------------------------------------------------------

void MouseLook::Register(TypeRegistry& r) {
  r.Add<MouseLook>()
      .Field("lookSensitivity", &MouseLook::lookSensitivity)
      .Field("minPitch", &MouseLook::minPitch)
      .Field("maxPitch", &MouseLook::maxPitch)
      .Field("camera", &MouseLook::camera)
      // The view in degrees (after camera, so a copy turns its own camera).
      .Property<float>(
          "yaw", [](const MouseLook& m) { return m.yaw(); },
          [](MouseLook& m, const float& y) { m.SetView(y, m.pitch()); })
      .Property<float>(
          "pitch", [](const MouseLook& m) { return m.pitch(); },
          [](MouseLook& m, const float& p) { m.SetView(m.yaw(), p); });
}

void MouseLook::OnCreated() {
  SyncFromTransforms();
}

void MouseLook::SyncFromTransforms() {
  // Someone else turned the player or its camera (a saved pose, a cut-scene):
  // carry on from there.
  if (object().localRotation() != applied_) yaw_ = object().localEulerAngles().y;
  if (auto* cam = camera.get(); cam && cam->localRotation() != appliedPitch_) {
    const float p = cam->localEulerAngles().x;
    pitch_ = p > 180 ? p - 360 : p;
  }
}

void MouseLook::Update() {
  const float dx = input().GetAxis("Mouse X"), dy = input().GetAxis("Mouse Y");
  if ((dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy)) return;
  SyncFromTransforms();
  SetView(yaw_ + dx * lookSensitivity, pitch_ - dy * lookSensitivity);
}

float MouseLook::yaw() const {
  return object().localRotation() == applied_ ? yaw_ : object().localEulerAngles().y;
}

float MouseLook::pitch() const {
  const SceneObject* cam = camera.get();
  if (!cam || cam->localRotation() == appliedPitch_) return pitch_;
  const float p = cam->localEulerAngles().x;
  return p > 180 ? p - 360 : p;
}

void MouseLook::SetView(float yaw, float pitch) {
  if (!std::isfinite(yaw) || !std::isfinite(pitch)) return;
  yaw_ = std::fmod(yaw, 360.f);
  if (yaw_ < 0) yaw_ += 360;
  if (yaw_ >= 360) yaw_ = 0;
  const float lo = glm::min(minPitch, maxPitch), hi = glm::max(minPitch, maxPitch);
  pitch_ = glm::clamp(pitch, lo, hi);
  object().SetLocalEulerAngles(Vec3(0, yaw_, 0));
  applied_ = object().localRotation();
  if (auto* cam = camera.get()) {
    cam->SetLocalEulerAngles(Vec3(pitch_, 0, 0));
    appliedPitch_ = cam->localRotation();
  }
}

}  // namespace yw
