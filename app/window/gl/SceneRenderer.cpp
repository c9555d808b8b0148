#include "app/window/gl/SceneRenderer.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/window/core/Meshes.h"

namespace yw {

namespace {

// Put before every instanced vertex program: the mesh's position and the
// instance's model matrix (attributes 0 and 2..5, see InstanceData), and the
// one expression for the world position, so the depth-only and the lit
// programs place every vertex alike to the last bit.
const char* kInstancePosition = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uViewProj;
invariant gl_Position;
vec4 InstanceWorld() { return mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0); }
)";

// Per instance besides the model matrix (attributes 6..9): the normal matrix
// (its first column's w is 1 for glowing shapes) and the colour; with the
// vertex's normal, what both lit vertex programs read.
const char* kLitInputs = R"(
layout(location = 1) in vec3 aNormal;
layout(location = 6) in vec4 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
)";

const char* kLitVertex = R"(
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLight;  // in the sun's map, less the bias; orthographic: no divide by w
// One value per shape: flat, so nothing is interpolated across its triangles.
flat out vec4 vColor;
flat out float vEmissive;
void main() {
  vec4 world = InstanceWorld();
  vWorld = world.xyz;
  vNormal = normalize(mat3(iNormal0.xyz, iNormal1, iNormal2) * aNormal);
  vColor = iColor;
  vEmissive = iNormal0.w;
  // Looking the shadow up a little off the surface keeps flat ground free of acne.
  vLight = (uLightViewProj * vec4(world.xyz + vNormal * uNormalOffset, 1.0)).xyz;
  gl_Position = uViewProj * world;
}
)";

// Built three times: with SUN_SHADOWS defined it looks the sun's shadow map
// up, with SHADOW_RANGE as well it asks the map's range map first. (A
// uniform switch would not do: a software renderer runs both sides of a
// branch, so the look-ups would cost as much with shadows off.)
const char* kSunFragment = R"(
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;          // fog = distance * x + y
#ifndef SPHERE_RAY_CAST
in vec3 vLight;
#endif
uniform vec2 uShadowTexel;  // x: one texel of the map, y: the map's far end less the bias
uniform sampler2DShadow uShadowMap;
#ifdef SHADOW_RANGE
#ifdef GL_ES
precision highp int;  // the range map's depths reach 65535
#endif
uniform highp usampler2D uShadowRange;  // see kShadowRangeFragment
uniform int uShadowTaps;                // 4
#endif
out vec4 fragColor;

float SunVisibility() {
#ifdef SUN_SHADOWS
  // uLightViewProj takes a point to the map's texture space, the depth bias
  // taken off, so nothing of that is worked out per pixel.
  vec3 p = vLight;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= uShadowTexel.y) return 1.0;
  float ref = p.z;
  // Four compared and filtered look-ups (each weighs the 2x2 texels round
  // it) three quarters of a texel off: edges shade off over three and a half
  // texels, not in steps, about as soft as nine single look-ups would be.
  float h = 0.75 * uShadowTexel.x;
#ifdef SHADOW_RANGE
  // They read at most 4x4 texels, all within the 6x6 whose nearest and
  // farthest depth the range map holds: nearer than all of them the point is
  // lit, beyond all of them in shadow, and only in between (near an edge) do
  // the look-ups run. A loop, not a branch: a software renderer runs both
  // sides of a branch; a loop it runs once for every group of pixels (so
  // each pays one look-up), and again only while a pixel of the group needs
  // it.
  vec2 texel = p.xy / uShadowTexel.x - 0.5;
  ivec2 block = clamp(ivec2(floor(texel)) >> 1, ivec2(0), textureSize(uShadowRange, 0) - 1);
  uvec2 range = texelFetch(uShadowRange, block, 0).xy;
  float ref16 = ref * 65535.0;
  bool edge = ref16 > float(range.x) && ref16 <= float(range.y);
  float s = 0.0;
  int taps = edge ? uShadowTaps : 0;
  for (int k = 0; k < taps; ++k) {
    vec2 o = vec2((k & 1) == 0 ? -h : h, k < 2 ? -h : h);
    s += textureLod(uShadowMap, vec3(p.xy + o, ref), 0.0);
  }
  return edge ? s * 0.25 : (ref16 <= float(range.x) ? 1.0 : 0.0);
#else
  float s = texture(uShadowMap, vec3(p.x - h, p.y - h, ref));
  s += texture(uShadowMap, vec3(p.x + h, p.y - h, ref));
  s += texture(uShadowMap, vec3(p.x - h, p.y + h, ref));
  s += texture(uShadowMap, vec3(p.x + h, p.y + h, ref));
  return s * 0.25;
#endif
#else
  return 1.0;
#endif
}
)";

// The curved shapes' lit program, after kSunFragment: the normal per pixel.
const char* kLitFragment = R"(
#ifndef SPHERE_RAY_CAST
in vec3 vNormal;
in vec3 vWorld;
#endif
flat in vec4 vColor;
flat in float vEmissive;

void main() {
#ifdef SPHERE_RAY_CAST
  RayCastSphere();
#endif
  vec3 base = vColor.rgb;
  // The way to the eye and its length (for the fog) from one square root.
  vec3 eye = uEye - vWorld;
  float eye2 = dot(eye, eye);
  float eyeInv = inversesqrt(eye2);
  vec3 color;
  if (vEmissive > 0.5) {
    color = base;
  } else {
#ifdef SPHERE_RAY_CAST
    vec3 n = vNormal;  // of unit length already, and facing the eye
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#endif
    vec3 toSun = -uSunDir;
    float ndl = max(dot(n, toSun), 0.0);
    float vis = ndl > 0.0 ? SunVisibility() : 1.0;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    // A faint sheen toward the sun keeps round shapes from looking flat:
    // the half-vector term to the 24th power, by squaring.
    vec3 toEye = eye * eyeInv;
    float h1 = max(dot(n, normalize(toSun + toEye)), 0.0);
    float h2 = h1 * h1;
    float h4 = h2 * h2;
    float h8 = h4 * h4;
    float spec = h8 * h8 * h8 * 0.12 * vis;
    color = base * (ambient + uSunColor * ndl * vis) + uSunColor * spec;
  }
  float fog = clamp(eye2 * eyeInv * uFog.x + uFog.y, 0.0, 1.0);
  color = mix(color, uFogColor, fog * fog);
  fragColor = vec4(color, vColor.a);
}
)";

// Boxes and planes (LitShading::FlatFaces): one normal per face, so the vertex program
// works out what light the face takes from the sky and the full sun, and
// which side of it the eye is on; per pixel only the sheen, the shadow and
// the fog are left. Shades as kLitVertex and kLitFragment do.
const char* kFlatVertex = R"(
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
out vec3 vEye;  // from the surface to the eye
out vec3 vLight;
flat out vec4 vNormal;   // turned to the eye's side; w: 1 where it faces the sun
flat out vec4 vAmbient;  // the colour in the sky's light (all of a glowing one's), and alpha
flat out vec4 vSun;      // what a full sun adds, and the sheen's strength
void main() {
  vec4 world = InstanceWorld();
  vEye = uEye - world.xyz;
  vec3 outward = normalize(mat3(iNormal0.xyz, iNormal1, iNormal2) * aNormal);
  vLight = (uLightViewProj * vec4(world.xyz + outward * uNormalOffset, 1.0)).xyz;
  vec3 n = dot(outward, vEye) < 0.0 ? -outward : outward;
  float ndl = max(dot(n, -uSunDir), 0.0);
  bool glows = iNormal0.w > 0.5;
  vNormal = vec4(n, ndl > 0.0 ? 1.0 : 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vAmbient = vec4(glows ? iColor.rgb : iColor.rgb * ambient, iColor.a);
  vSun = glows ? vec4(0.0) : vec4(iColor.rgb * uSunColor * ndl, 0.12);
  gl_Position = uViewProj * world;
}
)";

const char* kFlatFragment = R"(
in vec3 vEye;
flat in vec4 vNormal;
flat in vec4 vAmbient;
flat in vec4 vSun;

void main() {
  float eye2 = dot(vEye, vEye);
  float eyeInv = inversesqrt(eye2);
  float vis = vNormal.w > 0.5 ? SunVisibility() : 1.0;
  vec3 hv = -uSunDir + vEye * eyeInv;
  float h1 = max(dot(vNormal.xyz, hv), 0.0) * inversesqrt(dot(hv, hv));
  float h2 = h1 * h1;
  float h4 = h2 * h2;
  float h8 = h4 * h4;
  float spec = h8 * h8 * h8 * vSun.w * vis;
  vec3 color = vAmbient.rgb + vSun.rgb * vis + uSunColor * spec;
  float fog = clamp(eye2 * eyeInv * uFog.x + uFog.y, 0.0, 1.0);
  color = mix(color, uFogColor, fog * fog);
  fragColor = vec4(color, vAmbient.a);
}
)";

// Spheres ray cast (Batches.h, kSphereRayCast): each instance draws the
// screen rectangle round its outline (from InstanceData::rect) at a depth the
// clip volume surely holds, and every pixel casts its ray at the unit sphere
// in the shape's own space, where the ellipsoid is round. The ray's
// direction is affine across the screen (its far-plane point over the eye),
// so it is found per corner and interpolated exactly. Attributes as the lit
// program's, with the rectangle at 10.
const char* kSphereVertexPrelude = R"(
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 10) in vec4 iRect;
uniform mat4 uInvViewProj;
// Corners (x0, y0), (x0, y1), (x1, y0), (x1, y1): a strip turning
// clockwise on screen, as front faces do.
vec2 RectCorner() {
  return vec2(gl_VertexID >= 2 ? iRect.z : iRect.x, (gl_VertexID & 1) == 1 ? iRect.w : iRect.y);
}
// The model's inverse is the normal matrix's transpose.
mat3 ToSphere() { return mat3(iNormal0.xyz, iNormal1, iNormal2); }
)";

// Put before either sphere fragment program: where a ray from `origin`
// along the unit `dir` comes nearest the unit sphere's centre, measured from
// the ray's point nearest it (exact to the pixel, far off too). `h` below
// zero is a miss; the hit is at -b - sqrt(h).
const char* kSphereFragmentPrelude = R"(
float RayToSphere(vec3 origin, vec3 dir, out float b) {
  b = dot(origin, dir);
  vec3 q = origin - b * dir;
  return 0.25 - dot(q, q);
}
)";

const char* kSphereVertex = R"(
layout(location = 9) in vec4 iColor;
uniform vec3 uEye;
flat out vec3 vOrigin;  // the eye in the sphere's space
out vec3 vDir;          // the ray there
out vec3 vWorldDir;     // the same ray in the world
flat out vec3 vNormal0;
flat out vec3 vNormal1;
flat out vec3 vNormal2;
flat out vec4 vColor;
flat out float vEmissive;
void main() {
  vec2 c = RectCorner();
  vec4 far = uInvViewProj * vec4(c, 1.0, 1.0);
  vWorldDir = far.xyz / far.w - uEye;
  mat3 n = ToSphere();
  vDir = vWorldDir * n;
  vOrigin = (uEye - iModel3.xyz) * n;
  vNormal0 = iNormal0.xyz;
  vNormal1 = iNormal1;
  vNormal2 = iNormal2;
  vColor = iColor;
  vEmissive = iNormal0.w;
  gl_Position = vec4(c, 0.0, 1.0);
}
)";

// Put before the lit fragment program for spheres: the ray's hit stands in
// for what the mesh's vertices would have handed over.
const char* kSphereFragmentHead = R"(
#define SPHERE_RAY_CAST
flat in vec3 vOrigin;
in vec3 vDir;
in vec3 vWorldDir;
flat in vec3 vNormal0;
flat in vec3 vNormal1;
flat in vec3 vNormal2;
vec3 vNormal;
vec3 vWorld;
vec3 vLight;
void RayCastSphere();
)";

// Put after it: the hit, its normal, where the sun's map sees it, and its
// depth as the mesh's would be (so it meets the ground and other shapes
// where the sphere does). A miss draws nothing. The near plane never cuts
// a ray-cast sphere (those the mesh draws); the far plane may.
const char* kSphereFragmentTail = R"(
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
void RayCastSphere() {
  float len = length(vDir);
  vec3 dir = vDir / len;
  float b;
  float h = RayToSphere(vOrigin, dir, b);
  if (h < 0.0) discard;
  float t = -b - sqrt(h);
  vec3 p = vOrigin + t * dir;
  vWorld = uEye + (t / len) * vWorldDir;
  vec4 clip = uViewProj * vec4(vWorld, 1.0);
  float z = clip.z / clip.w;
  if (z > 1.0) discard;
  gl_FragDepth = 0.5 * (gl_DepthRange.diff * z + gl_DepthRange.near + gl_DepthRange.far);
  vNormal = normalize(mat3(vNormal0, vNormal1, vNormal2) * p);
  vLight = (uLightViewProj * vec4(vWorld + vNormal * uNormalOffset, 1.0)).xyz;
}
)";

// The shadow map's range map, drawn with it: one texel for each 2x2 of the
// map holding (in 65535ths, rounded outward) the nearest and farthest depth
// in the 6x6 texels round that 2x2, from a triangle covering the target. The
// first pass finds each 2x2's own range, the next two widen it by the 2x2s
// beside, then by those above and below.
const char* kCoverVertex = R"(
void main() {
  gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);
}
)";

const char* kShadowBlockFragment = R"(
#ifdef GL_ES
precision highp int;
#endif
uniform highp sampler2D uDepth;  // the shadow map, read without comparing
out highp uvec2 fragRange;
void main() {
  ivec2 t = ivec2(gl_FragCoord.xy) * 2;
  float a = texelFetch(uDepth, t, 0).r;
  float b = texelFetch(uDepth, t + ivec2(1, 0), 0).r;
  float c = texelFetch(uDepth, t + ivec2(0, 1), 0).r;
  float d = texelFetch(uDepth, t + ivec2(1, 1), 0).r;
  float lo = min(min(a, b), min(c, d)) * 65535.0;
  float hi = max(max(a, b), max(c, d)) * 65535.0;
  fragRange = uvec2(max(floor(lo) - 1.0, 0.0), min(ceil(hi) + 1.0, 65535.0));
}
)";

const char* kShadowRangeFragment = R"(
#ifdef GL_ES
precision highp int;
#endif
uniform highp usampler2D uBlocks;
uniform int uLast;     // the last row and column of the blocks
uniform ivec2 uStep;   // across (1, 0), then down (0, 1)
out highp uvec2 fragRange;
void main() {
  ivec2 c = ivec2(gl_FragCoord.xy);
  uvec2 a = texelFetch(uBlocks, clamp(c - uStep, ivec2(0), ivec2(uLast)), 0).xy;
  uvec2 b = texelFetch(uBlocks, c, 0).xy;
  uvec2 d = texelFetch(uBlocks, clamp(c + uStep, ivec2(0), ivec2(uLast)), 0).xy;
  fragRange = uvec2(min(min(a.x, b.x), d.x), max(max(a.y, b.y), d.y));
}
)";

// Depth only: the shadow map's casters, and the depth drawn first for the
// batches that lie over one another (the lit pass's depth test then passes
// exactly their front surface).
const char* kDepthVertex = R"(
void main() { gl_Position = uViewProj * InstanceWorld(); }
)";

const char* kDepthFragment = R"(
void main() {}
)";

// Ray-cast spheres in the shadow map: the sun's view is orthographic, so each
// pixel's ray runs from its near-plane point to its far-plane point and the
// depth is the fraction of the way to the hit. Glancing surfaces get the
// slope bias the meshes get from the polygon offset (which a written depth
// does not take).
const char* kSphereDepthVertex = R"(
out vec3 vOrigin;  // the ray's near end, in the sphere's space
out vec3 vDir;     // from there to its far end
void main() {
  vec2 c = RectCorner();
  vec4 nearPoint = uInvViewProj * vec4(c, -1.0, 1.0);
  vec4 farPoint = uInvViewProj * vec4(c, 1.0, 1.0);
  mat3 n = ToSphere();
  vec3 start = nearPoint.xyz / nearPoint.w;
  vOrigin = (start - iModel3.xyz) * n;
  vDir = (farPoint.xyz / farPoint.w - start) * n;
  gl_Position = vec4(c, 0.0, 1.0);
}
)";

const char* kSphereDepthFragment = R"(
in vec3 vOrigin;
in vec3 vDir;
out vec4 fragColor;
void main() {
  float len = length(vDir);
  vec3 dir = vDir / len;
  float b;
  float h = RayToSphere(vOrigin, dir, b);
  // Worked out for misses too, so the slope is there beside the outline.
  float t = (-b - sqrt(max(h, 0.0))) / len;
  float slope = max(abs(dFdx(t)), abs(dFdy(t)));
  if (h < 0.0) discard;
  gl_FragDepth = t + 1.5 * slope + 3.0 / 16777216.0;
  fragColor = vec4(1.0);
}
)";

// One triangle covering the screen at the far plane, drawn after the opaque
// world with the depth test, so only the pixels nothing covers are shaded.
// The colour follows the view direction: the far plane's points are an affine
// function of the screen position, so the direction is found per vertex and
// only normalised per pixel.
const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uEye;
out vec3 vDir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = far.xyz / far.w - uEye;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uToSun;
uniform vec3 uSunGlow;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vDir);
  float up = dir.y;
  // up to the power 0.55 as its square root times a quadratic, within 0.009
  // (a third of a level of 255 of the sky's colours) and without a log and exp.
  float u = max(up, 0.0);
  vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, sqrt(u) * (0.87787 + u * (0.23101 - 0.11254 * u)))
                     : mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
  // The sun's disc (s to the 600th) and its halo (s to the 12th), by squaring.
  float s = max(dot(dir, uToSun), 0.0);
  float s2 = s * s;
  float s4 = s2 * s2;
  float s8 = s4 * s4;
  float s16 = s8 * s8;
  float s32 = s16 * s16;
  float s64 = s32 * s32;
  float s128 = s64 * s64;
  float s256 = s128 * s128;
  float s512 = s256 * s256;
  c += uSunGlow * (s512 * s64 * s16 * s8 * 4.0 + s8 * s4 * 0.25);
  fragColor = vec4(c, 1.0);
}
)";

Vec3 Rgb(const Color& c) {
  return Vec3(c.r, c.g, c.b);
}

// Attribute slots of the per-instance data (InstanceData) and where each sits.
constexpr GLuint kModelSlot = 2, kNormalSlot = 6, kColorSlot = 9, kRectSlot = 10;
constexpr GLuint kLastSlot = kRectSlot;
// The tools in hand draw in front of [0, kHeldDepth) of the depth buffer,
// the world behind it.
constexpr float kHeldDepth = 0.02f;

}  // namespace

SceneRenderer::~SceneRenderer() {
  Shutdown();
}

void SceneRenderer::DepthRange(float nearDepth, float farDepth) const {
  // OpenGL ES has only the float form.
  if (gles_)
    glDepthRangef(nearDepth, farDepth);
  else
    glDepthRange(nearDepth, farDepth);
}

bool SceneRenderer::Init(bool gles, std::string& error) {
  gles_ = gles;
  const std::string header = GlslHeader(gles);
  static const char* const kNames[9] = {"lit",
                                        "lit (shadowed)",
                                        "lit (shadowed, ranged)",
                                        "lit spheres",
                                        "lit spheres (shadowed)",
                                        "lit spheres (shadowed, ranged)",
                                        "lit flat faces",
                                        "lit flat faces (shadowed)",
                                        "lit flat faces (shadowed, ranged)"};
  static const char* const kDefines[3] = {"", "#define SUN_SHADOWS\n",
                                          "#define SUN_SHADOWS\n#define SHADOW_RANGE\n"};
  for (int i = 0; i < 9; ++i) {
    LitProgram& lp = lit_[i];
    const std::string defines = header + kDefines[i % 3];
    if (i >= 6)
      lp.id =
          BuildProgram(defines, (std::string(kInstancePosition) + kLitInputs + kFlatVertex).c_str(),
                       (std::string(kSunFragment) + kFlatFragment).c_str(), kNames[i], error);
    else if (i >= 3)
      lp.id = BuildProgram(defines, (std::string(kSphereVertexPrelude) + kSphereVertex).c_str(),
                           (std::string(kSphereFragmentHead) + kSphereFragmentPrelude +
                            kSunFragment + kLitFragment + kSphereFragmentTail)
                               .c_str(),
                           kNames[i], error);
    else
      lp.id =
          BuildProgram(defines, (std::string(kInstancePosition) + kLitInputs + kLitVertex).c_str(),
                       (std::string(kSunFragment) + kLitFragment).c_str(), kNames[i], error);
    if (!lp.id) return false;
    auto L = [&](const char* n) { return glGetUniformLocation(lp.id, n); };
    lp.u = {L("uViewProj"),    L("uLightViewProj"), L("uSunDir"),      L("uSunColor"),
            L("uAmbientSky"),  L("uAmbientGround"), L("uEye"),         L("uFogColor"),
            L("uFog"),         L("uShadowMap"),     L("uShadowTexel"), L("uNormalOffset"),
            L("uInvViewProj"), L("uShadowRange"),   L("uShadowTaps")};
  }
  depth_ = BuildProgram(header, (std::string(kInstancePosition) + kDepthVertex).c_str(),
                        kDepthFragment, "depth", error);
  if (!depth_) return false;
  depthViewProj_ = glGetUniformLocation(depth_, "uViewProj");
  sphereDepth_ = BuildProgram(
      header, (std::string(kSphereVertexPrelude) + kSphereDepthVertex).c_str(),
      (std::string(kSphereFragmentPrelude) + kSphereDepthFragment).c_str(), "sphere depth", error);
  if (!sphereDepth_) return false;
  sphereDepthInvViewProj_ = glGetUniformLocation(sphereDepth_, "uInvViewProj");
  shadowBlock_ = BuildProgram(header, kCoverVertex, kShadowBlockFragment, "shadow blocks", error);
  if (!shadowBlock_) return false;
  shadowRange_ = BuildProgram(header, kCoverVertex, kShadowRangeFragment, "shadow range", error);
  if (!shadowRange_) return false;
  sky_ = BuildProgram(header, kSkyVertex, kSkyFragment, "sky", error);
  if (!sky_) return false;
  if (!overlay_.Init(gles, error)) return false;
  // Mesa's llvmpipe works out the draws' vertices and sorts their triangles
  // into screen tiles on this thread, and its own threads shade the tiles
  // only once the draws are flushed: there the frame is handed over in parts
  // (HandOver). Elsewhere a flush gains nothing, and on a tiling GPU it would
  // cost a store and reload of its tiles.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  handOver_ = renderer && std::strstr(renderer, "llvmpipe");

  auto S = [&](const char* n) { return glGetUniformLocation(sky_, n); };
  sky = {S("uInvViewProj"), S("uEye"),   S("uZenith"), S("uHorizon"),
         S("uGround"),      S("uToSun"), S("uSunGlow")};

  glGenBuffers(1, &instanceVbo_);
  box_ = Upload(MakeBoxMesh());
  sphere_ = Upload(MakeSphereMesh());
  sphereMid_ = Upload(MakeSphereMesh(16, 8));
  sphereLow_ = Upload(MakeSphereMesh(10, 5));
  cylinder_ = Upload(MakeCylinderMesh());
  cylinderMid_ = Upload(MakeCylinderMesh(16));
  cylinderLow_ = Upload(MakeCylinderMesh(8));
  plane_ = Upload(MakePlaneMesh());
  // Ray-cast spheres: no vertex data, only the instance attributes.
  glGenVertexArrays(1, &sphereRayCast_.vao);
  glBindVertexArray(sphereRayCast_.vao);
  for (GLuint slot = kModelSlot; slot <= kLastSlot; ++slot) {
    glEnableVertexAttribArray(slot);
    glVertexAttribDivisor(slot, 1);
  }
  glBindVertexArray(0);
  sphereRayCast_.count = 4;  // corners of the strip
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
  // The range maps: two 16-bit integers per texel, read exactly.
  const int half = shadowSize_ / 2;
  for (auto [tex, fbo] : {std::pair{&blockTex_, &blockFbo_}, std::pair{&wideTex_, &wideFbo_},
                          std::pair{&rangeTex_, &rangeFbo_}}) {
    glGenTextures(1, tex);
    glBindTexture(GL_TEXTURE_2D, *tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG16UI, half, half, 0, GL_RG_INTEGER, GL_UNSIGNED_SHORT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *tex, 0);
    const GLenum rangeStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (rangeStatus != GL_FRAMEBUFFER_COMPLETE) {
      error =
          "the shadow range framebuffer is incomplete (status " + std::to_string(rangeStatus) + ")";
      return false;
    }
  }
  glGenSamplers(1, &rawDepth_);
  glSamplerParameteri(rawDepth_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(rawDepth_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(rawDepth_, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  glUseProgram(shadowBlock_);
  glUniform1i(glGetUniformLocation(shadowBlock_, "uDepth"), 0);
  glUseProgram(shadowRange_);
  glUniform1i(glGetUniformLocation(shadowRange_, "uBlocks"), 0);
  glUniform1i(glGetUniformLocation(shadowRange_, "uLast"), half - 1);
  rangeStepAt_ = glGetUniformLocation(shadowRange_, "uStep");
  glUseProgram(0);
  rangeStep_ = 0;
  shadowCache_.Invalidate();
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
  // The instance attributes advance once per instance; DrawBatches points
  // them at each batch's part of the instance buffer.
  for (GLuint slot = kModelSlot; slot <= kLastSlot; ++slot) {
    glEnableVertexAttribArray(slot);
    glVertexAttribDivisor(slot, 1);
  }
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(data.indices.size());
  return m;
}

const SceneRenderer::Mesh& SceneRenderer::MeshOf(const MeshKey& key) {
  switch (key.kind) {
    case MeshKind::Sphere:
      if (RayCast(key)) return sphereRayCast_;
      return key.detail == 0 ? sphere_ : key.detail == 1 ? sphereMid_ : sphereLow_;
    case MeshKind::Cylinder:
      return key.detail == 0 ? cylinder_ : key.detail == 1 ? cylinderMid_ : cylinderLow_;
    case MeshKind::Plane:
      return plane_;
    case MeshKind::Capsule: {
      auto it = capsules_.find(key.detail);
      if (it == capsules_.end()) {
        // Sides round and rings per cap, by level.
        static const int kSlices[3] = {24, 12, 8}, kCapStacks[3] = {8, 4, 2};
        const int level = std::min(key.detail / kCapsuleLevel, 2);
        const float ratio = (key.detail % kCapsuleLevel) / 20.0f;
        it = capsules_
                 .emplace(key.detail,
                          Upload(MakeCapsuleMesh(ratio, kSlices[level], kCapStacks[level])))
                 .first;
      }
      return it->second;
    }
    default:
      return box_;
  }
}

void SceneRenderer::DrawBatches(const BatchRange& range, BatchUse use, PassStats& stats) {
  constexpr GLsizei kStride = sizeof(InstanceData);
  const bool lit = use == BatchUse::Lit;
  GLuint bound = 0;
  for (size_t i = range.begin; i < range.end; ++i) {
    const Batch& b = batches_.batches[i];
    if (use == BatchUse::DepthFirst && !DrawnDepthFirst(b.mesh)) continue;
    const bool rayCast = RayCast(b.mesh);
    if (use != BatchUse::DepthFirst) {
      // Ray-cast spheres have programs of their own; see-through batches
      // may take turns with the meshes'.
      const GLuint program = lit       ? litPrograms_[static_cast<int>(LitShadingFor(b.mesh))]
                             : rayCast ? sphereDepth_
                                       : depth_;
      if (program != bound) glUseProgram(bound = program);
    }
    const Mesh& m = MeshOf(b.mesh);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t base = b.first * sizeof(InstanceData);
    auto at = [&](size_t offset) { return reinterpret_cast<void*>(base + offset); };
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(kModelSlot + c, 4, GL_FLOAT, GL_FALSE, kStride,
                            at(offsetof(InstanceData, model) + c * 4 * sizeof(float)));
    if (lit || rayCast) {
      for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(kNormalSlot + c, c == 0 ? 4 : 3, GL_FLOAT, GL_FALSE, kStride,
                              at(offsetof(InstanceData, normal) + c * 4 * sizeof(float)));
      glVertexAttribPointer(kColorSlot, 4, GL_FLOAT, GL_FALSE, kStride,
                            at(offsetof(InstanceData, color)));
      glVertexAttribPointer(kRectSlot, 4, GL_FLOAT, GL_FALSE, kStride,
                            at(offsetof(InstanceData, rect)));
    } else {
      // The depth programs for meshes read the matrix only; the other slots
      // keep pointing at the batch so nothing reads past the buffer.
      for (GLuint slot = kNormalSlot; slot <= kLastSlot; ++slot)
        glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, kStride, at(0));
    }
    // Planes are seen from both sides; closed shapes only from outside.
    if (use != BatchUse::Shadow) {
      if (b.twoSided)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
    }
    if (rayCast)
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, m.count, static_cast<GLsizei>(b.count));
    else
      glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(b.count));
    pending_ = true;
    ++stats.drawCalls;
    stats.instances += static_cast<int>(b.count);
    const int64_t triangles = rayCast ? m.count - 2 : m.count / 3;
    stats.triangles += triangles * static_cast<int64_t>(b.count);
  }
}

void SceneRenderer::DrawShadowMap(const BatchRange& casters, const Mat4& lightViewProj) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  // Depth is written only while the test is on.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  DepthRange(0, 1);
  glDisable(GL_BLEND);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(sphereDepth_);
  const Mat4 invLightViewProj = glm::inverse(lightViewProj);
  glUniformMatrix4fv(sphereDepthInvViewProj_, 1, GL_FALSE, glm::value_ptr(invLightViewProj));
  glUseProgram(depth_);
  glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  // Handed over in three parts, so the map is drawn while the rest of it
  // is recorded: the ray-cast spheres (every texel they cover is shaded, as
  // they write their own depth), the boxes (the yard's large slabs), the
  // other meshes.
  const SplitRange spheres = SplitWhile(batches_, casters, RayCast);
  const SplitRange boxes =
      SplitWhile(batches_, spheres.tail, [](const MeshKey& k) { return k.kind == MeshKind::Box; });
  DrawBatches(spheres.head, BatchUse::Shadow, stats_.shadow);
  if (!spheres.tail.empty()) HandOver();
  DrawBatches(boxes.head, BatchUse::Shadow, stats_.shadow);
  if (!boxes.tail.empty()) HandOver();
  DrawBatches(boxes.tail, BatchUse::Shadow, stats_.shadow);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::DrawShadowRange(bool mapRedrawn) {
  if (mapRedrawn) {
    // Stale until the map has held still: a map drawn again every frame (a
    // caster on the move) never pays for its range.
    rangeStep_ = 0;
    return;
  }
  if (rangeStep_ == 4) return;
  // One pass a frame, from the second frame the map is kept: the blocks'
  // own ranges, then widened across, then down.
  if (rangeStep_++ == 0) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glViewport(0, 0, shadowSize_ / 2, shadowSize_ / 2);
  glBindVertexArray(emptyVao_);
  glActiveTexture(GL_TEXTURE0);
  if (rangeStep_ == 2) {
    glBindFramebuffer(GL_FRAMEBUFFER, blockFbo_);
    glUseProgram(shadowBlock_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glBindSampler(0, rawDepth_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindSampler(0, 0);
  } else {
    const bool across = rangeStep_ == 3;
    glBindFramebuffer(GL_FRAMEBUFFER, across ? wideFbo_ : rangeFbo_);
    glUseProgram(shadowRange_);
    glUniform2i(rangeStepAt_, across ? 1 : 0, across ? 0 : 1);
    glBindTexture(GL_TEXTURE_2D, across ? blockTex_ : wideTex_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  ++stats_.shadow.drawCalls;
  ++stats_.shadow.triangles;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::Draw(const SceneFrame& frame, int width, int height) {
  stats_ = {};
  pending_ = false;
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

  // Every pass's instances go to the GPU in one upload.
  const bool shadows = v.sunShadows && sunColor.x + sunColor.y + sunColor.z > 0.05f;
  ShadowMapCache::Result light;
  if (shadows)
    light = shadowCache_.Update(frame, shadowSize_);
  else
    shadowCache_.Invalidate();
  batches_.clear();
  BatchRange casters;
  if (shadows && light.redraw)
    casters =
        AddBatches(frame.opaque, light.viewProj, BatchOrder::ByMesh, true, batches_, shadowSize_);
  const BatchRange opaque = AddBatches(frame.opaque, viewProj, BatchOrder::ByMesh, false, batches_);
  const BatchRange seeThrough =
      AddBatches(frame.transparent, viewProj, BatchOrder::Kept, false, batches_);
  const BatchRange heldOpaque =
      AddBatches(frame.heldOpaque, viewProj, BatchOrder::ByMesh, false, batches_);
  const BatchRange heldSeeThrough =
      AddBatches(frame.heldTransparent, viewProj, BatchOrder::Kept, false, batches_);
  // A fresh store each frame, so the driver never waits on last frame's
  // draws, made to the size needed and filled as it is made (one call, one
  // copy, rather than a larger store and then the data).
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const size_t needed = std::max<size_t>(batches_.instances.size(), 1);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(needed * sizeof(InstanceData)),
               batches_.instances.empty() ? nullptr : batches_.instances.data(), GL_STREAM_DRAW);

  if (shadows && light.redraw) DrawShadowMap(casters, light.viewProj);
  if (shadows) DrawShadowRange(light.redraw);

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  pending_ = false;  // the change of framebuffer handed over what was drawn before it
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  DepthRange(0, 1);
  // Only the depth: the sky draws every pixel the opaque world leaves.
  glClear(GL_DEPTH_BUFFER_BIT);

  // The meshes' lit program and the ray-cast spheres', both set up alike.
  // Without shadows, with them, or with them and their range map ready.
  const int look = !shadows ? 0 : rangeStep_ == 4 ? 2 : 1;
  const LitProgram& lit = lit_[look];
  litPrograms_[0] = lit.id;
  litPrograms_[1] = lit_[3 + look].id;
  litPrograms_[2] = lit_[6 + look].id;
  const Mat4 invViewProj = glm::inverse(viewProj);
  // The sun's view into its map's texture space, less a bias of a few
  // centimetres along the light (whatever depth the fitted map spans).
  const float bias = 0.05f / std::max(light.depth, 1.0f);
  const Mat4 toMap = glm::translate(Mat4(1), Vec3(0.5f, 0.5f, 0.5f - bias)) *
                     glm::scale(Mat4(1), Vec3(0.5f)) * light.viewProj;
  // Fog from 18 % of the way out to its far end, as distance * x + y.
  const float fogEnd = std::min(v.farClip, 320.0f), fogStart = fogEnd * 0.18f;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // Meshes wind outward-facing triangles clockwise on a left-handed screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  // The depth of the world's ground, lawns, paths and walls first: they lie
  // over one another and fill most of the screen, and this way only the
  // surface in front is shaded. (Equal depths still go to the shape drawn
  // last, as without this pass.)
  DepthRange(kHeldDepth, 1);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glUseProgram(depth_);
  glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  DrawBatches(opaque, BatchUse::DepthFirst, stats_.world);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // The sky where none of them is, at the far plane.
  DepthRange(0, 1);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(sky_);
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
  pending_ = true;
  ++stats_.world.drawCalls;
  ++stats_.world.triangles;
  glDepthMask(GL_TRUE);
  // Those two hold over a quarter of the frame's shading in a few dozen
  // draws: handed over now (HandOver), a software renderer's threads shade
  // them while this thread records the rest of the frame and the interface
  // (which the threads shade at the swap; handing the lit shapes over too,
  // before the rest, was no faster: the threads are still busy with these).
  // Everything drawn later covers the sky where it stands, as the sky writes
  // no depth.
  if (!heldOpaque.empty() || !opaque.empty() || !seeThrough.empty() || !frame.overlay.empty() ||
      !heldSeeThrough.empty())
    HandOver();

  // The lit programs' settings for the frame: only the lit shapes need them,
  // so they wait until the first part is handed over.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, rangeTex_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  for (const LitProgram* p : {&lit_[6 + look], &lit_[3 + look], &lit_[look]}) {
    glUseProgram(p->id);
    glUniformMatrix4fv(p->u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(p->u.invViewProj, 1, GL_FALSE, glm::value_ptr(invViewProj));
    glUniformMatrix4fv(p->u.lightViewProj, 1, GL_FALSE, glm::value_ptr(toMap));
    glUniform3fv(p->u.sunDir, 1, glm::value_ptr(v.sunDirection));
    glUniform3fv(p->u.sunColor, 1, glm::value_ptr(sunColor));
    glUniform3fv(p->u.ambientSky, 1, glm::value_ptr(ambient));
    const Vec3 ambientGround = ambient * Vec3(0.62f, 0.6f, 0.55f);
    glUniform3fv(p->u.ambientGround, 1, glm::value_ptr(ambientGround));
    glUniform3fv(p->u.eye, 1, glm::value_ptr(v.eye));
    glUniform3fv(p->u.fogColor, 1, glm::value_ptr(horizon));
    glUniform2f(p->u.fog, 1.0f / (fogEnd - fogStart), -fogStart / (fogEnd - fogStart));
    // Past the map's far end nothing is shadowed; the look-up a texel and a
    // half off the surface, whatever size the fitted map has.
    glUniform2f(p->u.shadowTexel, 1.0f / shadowSize_, 1.0f - bias);
    glUniform1f(p->u.normalOffset, std::max(0.02f, 1.5f * light.texel));
    glUniform1i(p->u.shadowMap, 0);
    glUniform1i(p->u.shadowRange, 1);
    glUniform1i(p->u.shadowTaps, 4);
  }

  // Opaque shapes, nearest first where it pays, so the depth test spares the
  // pixels they hide: the tools in hand (over everything, in a depth range of
  // their own, so nothing in the world cuts through them), then the world.
  glUseProgram(lit.id);
  DepthRange(0, kHeldDepth);
  DrawBatches(heldOpaque, BatchUse::Lit, stats_.held);
  DepthRange(kHeldDepth, 1);
  DrawBatches(opaque, BatchUse::Lit, stats_.world);

  // See-through shapes over the sky and the opaque world, far to near.
  glUseProgram(lit.id);
  auto blended = [&](const BatchRange& range, PassStats& stats) {
    if (range.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(range, BatchUse::Lit, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  };
  DepthRange(kHeldDepth, 1);
  blended(seeThrough, stats_.world);
  if (!frame.overlay.empty()) {
    overlay_.Draw(frame.overlay, frame.overlayColor, viewProj);
    pending_ = true;
    glUseProgram(lit.id);
  }
  DepthRange(0, kHeldDepth);
  blended(heldSeeThrough, stats_.held);

  DepthRange(0, 1);
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

void SceneRenderer::HandOver() {
  if (handOver_ && pending_) glFlush();
  pending_ = false;
}

void SceneRenderer::Shutdown() {
  if (!ready_ && !lit_[0].id) return;
  overlay_.Shutdown();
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
  drop(cylinderMid_);
  drop(cylinderLow_);
  drop(plane_);
  drop(sphereRayCast_);
  for (auto& [k, m] : capsules_) drop(m);
  capsules_.clear();
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  for (GLuint* f : {&blockFbo_, &wideFbo_, &rangeFbo_})
    if (*f) glDeleteFramebuffers(1, f);
  for (GLuint* t : {&blockTex_, &wideTex_, &rangeTex_})
    if (*t) glDeleteTextures(1, t);
  if (rawDepth_) glDeleteSamplers(1, &rawDepth_);
  blockFbo_ = wideFbo_ = rangeFbo_ = blockTex_ = wideTex_ = rangeTex_ = rawDepth_ = 0;
  for (LitProgram& lp : lit_) {
    if (lp.id) glDeleteProgram(lp.id);
    lp.id = 0;
  }
  for (GLuint* p : {&depth_, &sphereDepth_, &sky_, &shadowBlock_, &shadowRange_})
    if (*p) glDeleteProgram(*p);
  sphereDepth_ = shadowBlock_ = shadowRange_ = 0;
  depth_ = sky_ = emptyVao_ = shadowFbo_ = shadowTex_ = instanceVbo_ = 0;
  shadowCache_.Invalidate();
  ready_ = false;
}

}  // namespace yw
