#include "app/window/gl/SceneRenderer.h"

#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/window/core/Meshes.h"

namespace yw {

namespace {

const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vLight;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(uNormalMat * aNormal);
  // Looking the shadow up a little off the surface keeps flat ground free of acne.
  vLight = uLightViewProj * vec4(world.xyz + vNormal * uNormalOffset, 1.0);
  gl_Position = uViewProj * world;
}
)";

const char* kLitFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vLight;
uniform vec4 uColor;
uniform float uEmissive;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform float uShadowOn;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float SunVisibility() {
  if (uShadowOn < 0.5) return 1.0;
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float ref = p.z - 0.0008;
  float t = uShadowTexel;
  // Four filtered taps: soft edges without a wide kernel.
  float s = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * t, ref));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * t, ref));
  s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * t, ref));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * t, ref));
  return s * 0.25;
}

void main() {
  vec3 base = uColor.rgb;
  vec3 color;
  if (uEmissive > 0.5) {
    color = base;
  } else {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toSun = -uSunDir;
    float ndl = max(dot(n, toSun), 0.0);
    float vis = ndl > 0.0 ? SunVisibility() : 1.0;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    // A faint sheen toward the sun keeps round shapes from looking flat.
    vec3 toEye = normalize(uEye - vWorld);
    float spec = pow(max(dot(n, normalize(toSun + toEye)), 0.0), 24.0) * 0.12 * vis;
    color = base * (ambient + uSunColor * ndl * vis) + uSunColor * spec;
  }
  float d = distance(vWorld, uEye);
  float fog = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  color = mix(color, uFogColor, fog * fog);
  fragColor = vec4(color, uColor.a);
}
)";

const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// One triangle covering the screen; the sky colour follows the view direction.
const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uToSun;
uniform vec3 uSunGlow;
out vec4 fragColor;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uEye);
  float up = dir.y;
  vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.55))
                     : mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
  float s = max(dot(dir, uToSun), 0.0);
  c += uSunGlow * (pow(s, 600.0) * 4.0 + pow(s, 12.0) * 0.25);
  fragColor = vec4(c, 1.0);
}
)";

Vec3 Rgb(const Color& c) {
  return Vec3(c.r, c.g, c.b);
}

}  // namespace

SceneRenderer::~SceneRenderer() {
  Shutdown();
}

bool SceneRenderer::Init(bool gles, std::string& error) {
  const std::string header = GlslHeader(gles);
  lit_ = BuildProgram(header, kLitVertex, kLitFragment, "lit", error);
  if (!lit_) return false;
  shadow_ = BuildProgram(header, kShadowVertex, kShadowFragment, "shadow", error);
  if (!shadow_) return false;
  sky_ = BuildProgram(header, kSkyVertex, kSkyFragment, "sky", error);
  if (!sky_) return false;

  auto L = [&](const char* n) { return glGetUniformLocation(lit_, n); };
  u_ = {L("uModel"),       L("uNormalMat"),     L("uViewProj"),  L("uLightViewProj"),
        L("uColor"),       L("uEmissive"),      L("uSunDir"),    L("uSunColor"),
        L("uAmbientSky"),  L("uAmbientGround"), L("uEye"),       L("uFogColor"),
        L("uFog"),         L("uShadowOn"),      L("uShadowMap"), L("uShadowTexel"),
        L("uNormalOffset")};
  shadowModel_ = glGetUniformLocation(shadow_, "uModel");
  shadowViewProj_ = glGetUniformLocation(shadow_, "uViewProj");
  auto S = [&](const char* n) { return glGetUniformLocation(sky_, n); };
  sky = {S("uInvViewProj"), S("uEye"),   S("uZenith"), S("uHorizon"),
         S("uGround"),      S("uToSun"), S("uSunGlow")};

  box_ = Upload(MakeBoxMesh());
  sphere_ = Upload(MakeSphereMesh());
  sphereMid_ = Upload(MakeSphereMesh(16, 8));
  sphereLow_ = Upload(MakeSphereMesh(10, 5));
  cylinder_ = Upload(MakeCylinderMesh());
  plane_ = Upload(MakePlaneMesh());
  glGenVertexArrays(1, &emptyVao_);

  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "the shadow map framebuffer is incomplete (status " + std::to_string(status) + ")";
    return false;
  }
  ready_ = true;
  return true;
}

SceneRenderer::Mesh SceneRenderer::Upload(const MeshData& data) {
  Mesh m;
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, data.vertices.size() * sizeof(MeshData::Vertex),
               data.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ebo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.indices.size() * sizeof(uint32_t), data.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex),
                        reinterpret_cast<void*>(offsetof(MeshData::Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex),
                        reinterpret_cast<void*>(offsetof(MeshData::Vertex, normal)));
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(data.indices.size());
  return m;
}

const SceneRenderer::Mesh& SceneRenderer::MeshFor(const DrawItem& d, bool coarse) {
  switch (d.mesh) {
    case MeshKind::Sphere: {
      // Fewer triangles for spheres that look small (and for shadows).
      const float seen = d.radius / std::max(d.distance, 0.01f);
      if (coarse || seen < 0.08f) return seen < 0.025f ? sphereLow_ : sphereMid_;
      return sphere_;
    }
    case MeshKind::Cylinder:
      return cylinder_;
    case MeshKind::Plane:
      return plane_;
    case MeshKind::Capsule: {
      // Capsules of similar proportions share a mesh.
      const int key = static_cast<int>(std::lround(std::min(d.capsuleRatio, 50.0f) * 20));
      auto it = capsules_.find(key);
      if (it == capsules_.end())
        it = capsules_.emplace(key, Upload(MakeCapsuleMesh(key / 20.0f))).first;
      return it->second;
    }
    default:
      return box_;
  }
}

Mat4 SceneRenderer::LightViewProjection(const ViewSetup& v) const {
  // The map covers a square around the player, a little ahead of the view.
  const float radius = 38;
  Vec3 ahead(v.forward.x, 0, v.forward.z);
  if (glm::length(ahead) > 1e-4f) ahead = glm::normalize(ahead);
  const Vec3 centre = v.eye + ahead * 12.0f;
  const Vec3 dir = v.sunDirection;
  const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view = glm::lookAtLH(centre - dir * 120.0f, centre, up);
  Mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 1.0f, 260.0f);
  // Snap to whole texels so shadow edges do not crawl as the player walks.
  glm::vec4 o = proj * view * glm::vec4(0, 0, 0, 1);
  const float half = shadowSize_ * 0.5f;
  const Vec2 texel(o.x * half, o.y * half);
  const Vec2 snap = (glm::round(texel) - texel) / half;
  proj[3][0] += snap.x;
  proj[3][1] += snap.y;
  return proj * view;
}

void SceneRenderer::DrawShadowMap(const SceneFrame& frame, const Mat4& lightViewProj) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  // Depth is written only while the test is on.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(shadow_);
  glUniformMatrix4fv(shadowViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  for (const DrawItem& d : frame.opaque) {
    if (!d.castShadows || d.emissive || d.mesh == MeshKind::Plane) continue;
    if (!SphereInView(lightViewProj, Vec3(d.model[3]), d.radius)) continue;
    const Mesh& m = MeshFor(d, true);
    glUniformMatrix4fv(shadowModel_, 1, GL_FALSE, glm::value_ptr(d.model));
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::DrawItems(const std::vector<DrawItem>& items, const Mat4& viewProj) {
  for (const DrawItem& d : items) {
    if (!SphereInView(viewProj, Vec3(d.model[3]), d.radius)) continue;  // out of sight
    const Mesh& m = MeshFor(d, false);
    const glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(d.model));
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(d.model));
    glUniformMatrix3fv(u_.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform4f(u_.color, d.color.r, d.color.g, d.color.b, glm::clamp(d.color.a, 0.0f, 1.0f));
    glUniform1f(u_.emissive, d.emissive ? 1.0f : 0.0f);
    // Planes are seen from both sides; closed shapes only from outside.
    if (d.mesh == MeshKind::Plane)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
  }
}

void SceneRenderer::Draw(const SceneFrame& frame, int width, int height) {
  if (!ready_ || width <= 0 || height <= 0) return;
  const ViewSetup& v = frame.view;
  const float night = v.night;
  const Vec3 toSun = -v.sunDirection;
  // Daylight fades at night and when the sun is low or under the horizon.
  const float sunHeight = glm::clamp(toSun.y * 4.0f + 0.2f, 0.0f, 1.0f);
  const float daylight = (1.0f - 0.85f * night) * (v.hasSun ? sunHeight : 1.0f);
  // Scaled so a surface facing a full sun shows about its own colour, and one
  // in shadow about a third of it.
  constexpr float kSunScale = 0.62f, kAmbientScale = 0.75f;
  const Vec3 sunColor = Rgb(v.sunColor) * v.sunIntensity * daylight * kSunScale;
  const Vec3 ambient = Rgb(v.ambient) * (1.0f - 0.6f * night) * kAmbientScale;
  const Vec3 zenith = Rgb(v.sky) * 0.85f;
  const Vec3 horizon =
      glm::mix(Rgb(v.sky), Vec3(0.93f, 0.95f, 0.97f), 0.55f * (1 - night)) + Vec3(0.02f) * night;
  const Vec3 ground = horizon * 0.8f;
  const Mat4 viewProj = v.projection * v.view;

  const bool shadows = v.sunShadows && sunColor.x + sunColor.y + sunColor.z > 0.05f;
  const Mat4 lightViewProj = LightViewProjection(v);
  if (shadows) DrawShadowMap(frame, lightViewProj);

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(horizon.x, horizon.y, horizon.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Sky.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(sky_);
  const Mat4 invViewProj = glm::inverse(viewProj);
  glUniformMatrix4fv(sky.invViewProj, 1, GL_FALSE, glm::value_ptr(invViewProj));
  glUniform3fv(sky.eye, 1, glm::value_ptr(v.eye));
  glUniform3fv(sky.zenith, 1, glm::value_ptr(zenith));
  glUniform3fv(sky.horizon, 1, glm::value_ptr(horizon));
  glUniform3fv(sky.ground, 1, glm::value_ptr(ground));
  glUniform3fv(sky.toSun, 1, glm::value_ptr(toSun));
  const Vec3 glow = v.hasSun ? Rgb(v.sunColor) * (1.0f - night) * sunHeight : Vec3(0);
  glUniform3fv(sky.sunGlow, 1, glm::value_ptr(glow));
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);

  // Shapes.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Meshes wind outward-facing triangles clockwise on a left-handed screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glUseProgram(lit_);
  glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniformMatrix4fv(u_.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  glUniform3fv(u_.sunDir, 1, glm::value_ptr(v.sunDirection));
  glUniform3fv(u_.sunColor, 1, glm::value_ptr(sunColor));
  glUniform3fv(u_.ambientSky, 1, glm::value_ptr(ambient));
  const Vec3 ambientGround = ambient * Vec3(0.62f, 0.6f, 0.55f);
  glUniform3fv(u_.ambientGround, 1, glm::value_ptr(ambientGround));
  glUniform3fv(u_.eye, 1, glm::value_ptr(v.eye));
  glUniform3fv(u_.fogColor, 1, glm::value_ptr(horizon));
  const float fogEnd = std::min(v.farClip, 320.0f);
  glUniform2f(u_.fog, fogEnd * 0.18f, fogEnd);
  glUniform1f(u_.shadowOn, shadows ? 1.0f : 0.0f);
  glUniform1f(u_.shadowTexel, 1.0f / shadowSize_);
  glUniform1f(u_.normalOffset, 0.04f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glUniform1i(u_.shadowMap, 0);
  DrawItems(frame.opaque, viewProj);

  if (!frame.transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawItems(frame.transparent, viewProj);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

void SceneRenderer::Shutdown() {
  if (!ready_ && !lit_) return;
  auto drop = [](Mesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    m = {};
  };
  drop(box_);
  drop(sphere_);
  drop(sphereMid_);
  drop(sphereLow_);
  drop(cylinder_);
  drop(plane_);
  for (auto& [k, m] : capsules_) drop(m);
  capsules_.clear();
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  for (GLuint* p : {&lit_, &shadow_, &sky_})
    if (*p) glDeleteProgram(*p);
  lit_ = shadow_ = sky_ = emptyVao_ = shadowFbo_ = shadowTex_ = 0;
  ready_ = false;
}

}  // namespace yw
