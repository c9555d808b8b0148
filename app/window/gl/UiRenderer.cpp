/*
 * Draws the game's widgets through ImGui draw lists and a GL program of its own. Draw starts an
 * ImGui frame, adds each widget to the background list in order, and hands the result to Submit,
 * which turns it into batches and issues the GL calls. Texts that repeat from frame to frame are
 * rasterised once into a cache texture and then drawn as single quads. PrepareFont has to run
 * before Draw, since it may rebuild the font atlas, which ImGui locks during a frame. All of it
 * needs the GL context given to Init to be current.
 */
#include "app/window/gl/UiRenderer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <stb_image.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>

#include "app/window/core/UiFill.h"
#include "platform/core/Log.h"

namespace yw {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Pixel sizes baked into the atlas, in rising order, which FontFor relies on.
constexpr float kFontSizes[] = {16, 28, 48};
constexpr float kPi = 3.14159265358979f;

// Light multiplies the colour and stops at 1, so a highlighted 0.95 at 1.12 becomes 1 and not
// 1.064; alpha is scaled apart from it.
ImU32 Col(const Color& c, float alphaScale = 1, float light = 1) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(std::min(c.r * light, 1.0f),
                                               std::min(c.g * light, 1.0f),
                                               std::min(c.b * light, 1.0f), c.a * alphaScale));
}
ImVec2 V(const Vec2& v) {
  return ImVec2(v.x, v.y);
}

// A triangle fan from `centre` through `rim`, textured by position inside `box`.
void FillFan(ImDrawList* dl, ImTextureID tex, const Vec2& centre, const std::vector<Vec2>& rim,
             const UiRect& box, bool textured, ImU32 col) {
  // A single rim point spans no triangle.
  if (rim.size() < 2) return;
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  // Without a picture, every vertex samples the atlas's white pixel, so the vertex colour comes
  // out unchanged. The lower limit of 1 keeps an empty box from dividing by zero.
  auto uv = [&](const Vec2& p) {
    if (!textured) return white;
    const Vec2 s = box.size();
    return ImVec2((p.x - box.min.x) / std::max(s.x, 1.0f), (p.y - box.min.y) / std::max(s.y, 1.0f));
  };
  dl->PushTextureID(tex);
  const int tris = static_cast<int>(rim.size()) - 1;
  // The reserved counts must match what is written below exactly. A rim of 5 points makes 4
  // triangles: 12 indices and, with the centre, 6 vertices.
  dl->PrimReserve(tris * 3, static_cast<int>(rim.size()) + 1);
  // Read after PrimReserve, which may start a new vertex offset and set the current index back to
  // 0.
  const ImDrawIdx base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
  dl->PrimWriteVtx(V(centre), uv(centre), col);
  for (const Vec2& p : rim) dl->PrimWriteVtx(V(p), uv(p), col);
  for (int i = 0; i < tris; ++i) {
    dl->PrimWriteIdx(base);
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
  }
  dl->PopTextureID();
}

// ImGui's GL program, the vertex colour times the texture (plain fills sit
// on the atlas's white texel, which reads as exactly 1), with the cover of
// the shape a vertex carries: a rounded rectangle's shape quad covers each
// pixel by its distance to the edge (ShapeCover); every other triangle's
// shape covers it all, so text and pictures come out as ImGui draws them.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 Position;
layout(location = 1) in vec2 UV;
layout(location = 2) in vec4 Color;
layout(location = 3) in vec2 Local;
layout(location = 4) in vec3 Shape;
uniform mat4 ProjMtx;
out vec2 Frag_UV;
out vec4 Frag_Color;
out vec2 Frag_Local;
out vec3 Frag_Shape;
void main() {
  Frag_UV = UV;
  Frag_Color = Color;
  Frag_Local = Local;
  Frag_Shape = Shape;
  gl_Position = ProjMtx * vec4(Position.xy, 0, 1);
}
)";
// The fragment's signed distance to the rounded rectangle's edge, in d, is negative inside. Cover
// falls from 1 at half a pixel inside, through 0.5 on the edge, to 0 at half a pixel outside,
// which smooths the edge without multisampling. Shape.xy is the half size of the inner rectangle
// around which the radius in Shape.z is laid.
constexpr const char* kFragment = R"(
uniform sampler2D Texture;
in vec2 Frag_UV;
in vec4 Frag_Color;
in vec2 Frag_Local;
in vec3 Frag_Shape;
layout(location = 0) out vec4 Out_Color;
void main() {
  vec2 q = abs(Frag_Local) - Frag_Shape.xy;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - Frag_Shape.z;
  vec4 c = vec4(Frag_Color.rgb, Frag_Color.a * clamp(0.5 - d, 0.0, 1.0));
  Out_Color = c * texture(Texture, Frag_UV.st);
}
)";

// The interface's vertices as the program reads them, from `vbo`, indexed by `ibo`.
void SetUpVertexArray(GLuint vao, GLuint vbo, GLuint ibo) {
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  for (GLuint a : {0u, 1u, 2u, 3u, 4u}) glEnableVertexAttribArray(a);
  auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, uv)));
  // Colour bytes are normalised, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                        at(offsetof(UiVertex, col)));
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, local)));
  // inner and radius, side by side
  glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, inner)));
  // The vertex array remembers its index buffer, so it is unbound while that buffer is still
  // bound. The GL_ARRAY_BUFFER binding is not part of it: each attribute noted its buffer when its
  // pointer was set.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// An orthographic projection of the rectangle (l, t)-(r, b), y down, as ImGui's.
void Ortho(float l, float r, float t, float b, float out[16]) {
  // clang-format off
  const float m[16] = {
      2 / (r - l),       0,                 0,  0,
      0,                 2 / (t - b),       0,  0,
      0,                 0,                 -1, 0,
      (r + l) / (l - r), (t + b) / (b - t), 0,  1};
  // clang-format on
  std::copy(m, m + 16, out);
}

// Weighs green most and blue least, close to how bright the eye finds them; DrawText uses it to
// choose which texts get a shadow.
float Luminance(const Color& c) {
  return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

}  // namespace

// Shutdown zeroes the GL names it deletes and clears ready_, so an earlier explicit call leaves
// nothing to be freed twice. The GL context must still be current here if it was not called
// before.
UiRenderer::~UiRenderer() {
  Shutdown();
}

// The steps depend on one another: the program before its uniforms, the ImGui context before the
// SDL backend and the scratch list, and the glyph set before the first atlas. ready_ is set last,
// and until then ProcessEvent, PrepareFont and Draw do nothing. On failure error holds the reason.
bool UiRenderer::Init(SDL_Window* window, void* glContext, bool gles, std::string imagesDir,
                      std::string& error) {
  imagesDir_ = std::move(imagesDir);
  window_ = window;
  const std::string header = GlslHeader(gles);
  program_ = BuildProgram(header, kVertex, kFragment, "interface", error);
  if (!program_) return false;
  projection_ = glGetUniformLocation(program_, "ProjMtx");
  glUseProgram(program_);
  // The sampler reads texture unit 0, the one Submit makes active. Setting a uniform this way
  // needs the program in use.
  glUniform1i(glGetUniformLocation(program_, "Texture"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  SetUpVertexArray(vao_, vbo_, ibo_);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Null names keep ImGui from writing its settings and log files to the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // The game owns the cursor (hidden while looking around).
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
    error = "the interface could not attach to the window";
    return false;
  }
  // Takes ImGui's shared draw data, so it is made after the context and released before it in
  // Shutdown.
  textScratch_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
  InitTextCache();
  io.BackendRendererName = "yardwork";
  // Draw lists past 64k vertices keep 16-bit indices with a vertex offset.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  std::ifstream f(kFontPath, std::ios::binary);
  fontData_.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (fontData_.empty())
    Log::Write(std::string("Window: cannot read the font ") + kFontPath +
               " (package fonts-wqy-microhei); texts use the built-in Latin font");
  ranges_ = new ImVector<ImWchar>();
  // One flag for each 16-bit code point, marking those already in glyphs_. Printable ASCII, 0x20
  // to 0x7E, is put in from the start, so the first atlas has 95 known glyphs before any scene
  // text is seen.
  known_.assign(0x10000, false);
  for (uint32_t c = 0x20; c < 0x7F; ++c) {
    known_[c] = true;
    glyphs_.push_back(c);
  }
  RebuildAtlas();
  ready_ = true;
  return true;
}

void UiRenderer::ProcessEvent(const void* e) {
  if (ready_) ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(e));
}

// Builds the atlas anew from every glyph gathered so far, at each baked size. The ImFont pointers
// from before are gone afterwards, which is why fonts_ is filled again and why this must not
// happen between ImGui's NewFrame and Render.
void UiRenderer::RebuildAtlas() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  fonts_.clear();
  // The fonts keep a pointer to these ranges without copying them, so they live in a member and
  // not on the stack.
  auto* ranges = static_cast<ImVector<ImWchar>*>(ranges_);
  ranges->clear();
  ImFontGlyphRangesBuilder b;
  b.AddRanges(io.Fonts->GetGlyphRangesDefault());
  for (uint32_t c : glyphs_) b.AddChar(static_cast<ImWchar>(c));
  b.BuildRanges(ranges);
  // With no font file, fonts_ still gets one entry, which FontFor needs for its fallback.
  if (fontData_.empty()) {
    fonts_.push_back(io.Fonts->AddFontDefault());
  } else {
    for (float px : kFontSizes) {
      ImFontConfig cfg;
      // The same bytes serve all the sizes and later rebuilds, so the atlas must not free them
      // when it is cleared.
      cfg.FontDataOwnedByAtlas = false;
      cfg.FontNo = 0;  // WenQuanYi Micro Hei (the collection's second face is the mono one)
      // Small text gains from finer horizontal sampling; at 28 and 48 pixels it would mostly make
      // the atlas larger.
      cfg.OversampleH = px < 20 ? 2 : 1;
      cfg.OversampleV = 1;
      cfg.PixelSnapH = false;
      fonts_.push_back(io.Fonts->AddFontFromMemoryTTF(
          fontData_.data(), static_cast<int>(fontData_.size()), px, &cfg, ranges->Data));
    }
  }
  io.Fonts->Build();
  UploadAtlas();
}

// Reuses one texture name for each rebuild and replaces its contents and size. The name is carried
// in ImGui's pointer-sized texture id, and Submit casts it back before binding.
void UiRenderer::UploadAtlas() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  if (!atlas_) glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Unpack settings are global GL state, and Sprite and Uploaded change the alignment, so each
  // upload sets what it needs.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(atlas_)));
}

// What ImGui needs each frame: the window's size and the time step. The
// game reads its own input, so ImGui's pointer and cursor are left alone
// (the SDL backend's frame start asks the X server for the pointer).
void UiRenderer::NewFrame() {
  ImGuiIO& io = ImGui::GetIO();
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // ImGui lays out in window units and the scale converts them to pixels: a window 1280 wide with
  // a drawable of 2560 gives 2. A window of size zero keeps the previous scale, as there is
  // nothing to divide by.
  io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
  if (w > 0 && h > 0)
    io.DisplayFramebufferScale =
        ImVec2(static_cast<float>(dw) / static_cast<float>(w), static_cast<float>(dh) / h);
  const uint64_t now = SDL_GetPerformanceCounter();
  // The first frame has no earlier reading and counts as 1/60 s. ImGui requires a step above zero,
  // so the same value stands in when the counter has not moved.
  const double dt = lastTicks_ ? static_cast<double>(now - lastTicks_) /
                                     static_cast<double>(SDL_GetPerformanceFrequency())
                               : 1.0 / 60.0;
  io.DeltaTime = dt > 0 ? static_cast<float>(dt) : 1.0f / 60.0f;
  lastTicks_ = now;
  ImGui::NewFrame();
}

// Turns ImGui's draw data and the shapes noted during Draw into batches, fills the text cache's
// new slots, then uploads and draws. It sets the GL state it depends on itself and takes the
// framebuffer that is bound.
void UiRenderer::Submit(const ImDrawData& data) {
  const int fbW = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
  const int fbH = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
  // Plain fills take the text cache's white block: they share its draw calls.
  UiPlainFills plain;
  plain.atlas = ImGui::GetIO().Fonts->TexID;
  plain.atlasUv = ImGui::GetFontTexUvWhitePixel();
  plain.texture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(cacheTexture_));
  // The middle of the white block, so that sampling stays clear of its edges. The block lies in
  // the texture's last rows, hence the 1 - for v.
  plain.uv = ImVec2(0.5f * UiTextCache::kWhite / textCache_.width(),
                    1 - 0.5f * UiTextCache::kWhite / textCache_.height());
  // Without a cache texture there is no white block to move to, so plain fills are left on the
  // atlas.
  BuildUiBatches(data, shapes_, fbW, fbH, work_, cacheTexture_ ? &plain : nullptr);
  // The last two counts start at zero and are filled in by DrawTextJobs and the loop below.
  stats_ = Stats{static_cast<int>(work_.vertices.size()),
                 static_cast<int>(work_.indices.size() / 3), 0, 0};
  if (work_.batches.empty()) return;
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Colour uses ordinary alpha blending, while alpha gets its own factors so that it adds up as
  // cover: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. With the colour's factors it would come to
  // 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  // Has to come before the batches, which sample the slots filled here. It changes the texture
  // binding, which the loop below sets again for its first batch.
  DrawTextJobs();
  glViewport(0, 0, fbW, fbH);
  glBindVertexArray(vao_);
  // Fresh storage each frame, so the upload never waits on the last frame's draws.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t vbytes = work_.vertices.size() * sizeof(UiVertex);
  const size_t ibytes = work_.indices.size() * sizeof(uint32_t);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), work_.vertices.data(),
               GL_STREAM_DRAW);
  // Goes to ibo_ through the vertex array bound above, which holds the index buffer binding.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), work_.indices.data(),
               GL_STREAM_DRAW);
  const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
  const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
  float ortho[16];
  Ortho(l, r, t, b, ortho);
  glUniformMatrix4fv(projection_, 1, GL_FALSE, ortho);
  // Batches set the texture and the scissor just where they change. GL has no scissor of negative
  // size, so the first batch's rectangle differs from this one and is set.
  ImTextureID texture = nullptr;
  int clip[4] = {-1, -1, -1, -1};
  for (const UiBatch& batch : work_.batches) {
    if (batch.texture != texture) {
      texture = batch.texture;
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(texture)));
    }
    if (batch.clipX != clip[0] || batch.clipY != clip[1] || batch.clipW != clip[2] ||
        batch.clipH != clip[3]) {
      clip[0] = batch.clipX, clip[1] = batch.clipY, clip[2] = batch.clipW, clip[3] = batch.clipH;
      glScissor(batch.clipX, batch.clipY, batch.clipW, batch.clipH);
    }
    // Indices are 32-bit, and GL wants the start in bytes: index 300 lies at byte 1200.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * 4));
    ++stats_.draws;
  }
  // Back to the state the world's passes start from.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

// Allocates the cache texture without contents and writes just the white block; DrawTextJobs fills
// the slots as texts are placed.
void UiRenderer::InitTextCache() {
  glGenTextures(1, &cacheTexture_);
  glBindTexture(GL_TEXTURE_2D, cacheTexture_);
  // Drawn pixel for pixel: a text's quad lies on whole pixels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textCache_.width(), textCache_.height(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  // The white block plain fills sample, in the top-left corner (rows go bottom up).
  const std::vector<unsigned char> white(UiTextCache::kWhite * UiTextCache::kWhite * 4, 255);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, textCache_.height() - UiTextCache::kWhite,
                  UiTextCache::kWhite, UiTextCache::kWhite, GL_RGBA, GL_UNSIGNED_BYTE,
                  white.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

void UiRenderer::TextCacheUse::AddQuad(ImDrawList* dl, const UiTextCache::Slot& slot) const {
  // The texture's rows go bottom up.
  const float w = static_cast<float>(cache->width()), h = static_cast<float>(cache->height());
  // The slot remembers where on the screen its text was laid out, so the quad puts it back on
  // those same pixels. For a texture of 1024 rows, a slot at y 256 and 32 high reads v from 0.75
  // down to 0.71875.
  const ImVec2 a(static_cast<float>(slot.screenX), static_cast<float>(slot.screenY));
  dl->AddImage(texture, a, ImVec2(a.x + slot.w, a.y + slot.h), ImVec2(slot.x / w, 1 - slot.y / h),
               ImVec2((slot.x + slot.w) / w, 1 - (slot.y + slot.h) / h));
}

// The texts new to the cache this frame, drawn on the CPU as GL would draw
// them over nothing and uploaded to their slots, to be drawn with ImGui's
// blending like everything else. Drawing them with GL into a framebuffer would make the
// software renderer finish the frame's world first, and a texture that has
// been drawn into costs it a flush each time it is read.
void UiRenderer::DrawTextJobs() {
  if (jobs_.empty()) return;
  unsigned char* atlas = nullptr;
  int aw = 0, ah = 0;
  // The atlas is already built by now, so this hands back its pixels in memory without reading
  // anything from GL.
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&atlas, &aw, &ah);
  const UiAtlasPixels pixels{atlas, aw, ah};
  glBindTexture(GL_TEXTURE_2D, cacheTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  for (const TextJob& job : jobs_) {
    const UiTextCache::Slot& slot = job.slot;
    // Each job starts from transparent black, four floats a pixel, so nothing of the job before
    // shows through.
    jobPixels_.assign(static_cast<size_t>(slot.w) * slot.h * 4, 0.0f);
    // The offset moves the text's top left pixel on the screen to the slot's origin, as the
    // vertices are still in screen positions.
    RasterGlyphs(textScratch_->VtxBuffer.Data + job.firstVertex, job.endVertex - job.firstVertex,
                 ImVec2(static_cast<float>(-slot.screenX), static_cast<float>(-slot.screenY)),
                 pixels, slot.w, slot.h, jobPixels_.data());
    // The texture's rows go bottom up.
    jobBytes_.resize(jobPixels_.size());
    const size_t row = static_cast<size_t>(slot.w) * 4;
    // The last raster row becomes the first byte row, to match the texture's order.
    for (int y = 0; y < slot.h; ++y)
      Unmultiply(jobPixels_.data() + (slot.h - 1 - y) * row, slot.w, jobBytes_.data() + y * row);
    // The slot's y counts from the top and GL's from the bottom: with 1024 rows, y 256 and height
    // 32, the upload starts at row 736, the row AddQuad's lower v points to.
    glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, textCache_.height() - slot.y - slot.h, slot.w, slot.h,
                    GL_RGBA, GL_UNSIGNED_BYTE, jobBytes_.data());
  }
  stats_.cachedTexts = static_cast<int>(jobs_.size());
}

// Makes sure the atlas holds the characters about to be drawn. The whole scene's text is gathered
// when the scene changes, so widgets that appear later seldom need a rebuild; the shown texts are
// read on every call, as they may have changed since. However many characters are new, the atlas
// is rebuilt once.
void UiRenderer::PrepareFont(const Engine& engine, const std::vector<UiItem>& shown,
                             bool sceneChanged) {
  if (!ready_) return;
  scratch_.clear();
  if (sceneChanged) CollectSceneText(engine, scratch_);
  for (const UiItem& it : shown) {
    if (auto* t = dynamic_cast<const Text*>(it.widget)) AppendCodePoints(t->text, scratch_);
    if (auto* b = dynamic_cast<const Button*>(it.widget)) AppendCodePoints(b->label, scratch_);
  }
  bool grew = false;
  for (uint32_t c : scratch_) {
    // The size test comes first, as it guards the index into known_. Control characters such as
    // line breaks have no glyph.
    if (c >= known_.size() || known_[c] || c < 0x20) continue;  // beyond 16 bits: not drawable
    known_[c] = true;
    glyphs_.push_back(c);
    grew = true;
  }
  if (grew) RebuildAtlas();
}

// Picks the first baked size that is at least 92% of the wanted one, so glyphs are mostly shrunk
// and hardly enlarged. 30 pixels needs 27.6 and takes the 28 font; 31 needs 28.52 and takes 48.
// Above about 52 the largest is stretched.
ImFont* UiRenderer::FontFor(float px) const {
  for (ImFont* f : fonts_)
    if (f->FontSize >= px * 0.92f) return f;
  return fonts_.back();
}

// Loads a picture by name the first time and keeps the outcome. A failure is kept too, as an entry
// with id 0, so a missing file is read and logged once and not in every frame. Null tells the
// caller to draw without a picture.
const UiRenderer::Texture* UiRenderer::Sprite(const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second.id ? &it->second : nullptr;
  Texture t;
  // A name with a leading slash is a full path; others are looked up in imagesDir_.
  std::string path = !name.empty() && name[0] == '/' ? name : imagesDir_ + "/" + name;
  int n = 0;
  // The 4 asks for RGBA whatever the file holds, matching the upload below; n receives the file's
  // own channel count.
  unsigned char* px = stbi_load(path.c_str(), &t.width, &t.height, &n, 4);
  // The extension may be left out: "star" is tried as it is and then as "star.png". A path that
  // already ends in .png gets no second try.
  if (!px && (path.size() < 4 || path.compare(path.size() - 4, 4, ".png") != 0)) {
    path += ".png";
    px = stbi_load(path.c_str(), &t.width, &t.height, &n, 4);
  }
  if (!px) {
    Log::Write("Image: cannot read picture \"" + name + "\" (" + path +
               "): " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown error"));
  } else {
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    stbi_image_free(px);
  }
  auto& slot = sprites_[name] = t;
  return slot.id ? &slot : nullptr;
}

// Uploads a picture made at run time, once for each id; pixels changed later under the same id are
// not sent again. A picture whose buffer is shorter than width * height * 4 is refused, since
// glTexImage2D would read past its end.
const UiRenderer::Texture* UiRenderer::Uploaded(
    const std::shared_ptr<const ::yw::Texture>& picture) {
  if (!picture || picture->width <= 0 || picture->height <= 0 ||
      picture->rgba.size() < static_cast<size_t>(picture->width) * picture->height * 4)
    return nullptr;
  auto it = uploads_.find(picture->id);
  if (it != uploads_.end()) return &it->second.gl;
  Upload u;
  u.gl.width = picture->width;
  u.gl.height = picture->height;
  // Does not keep the picture alive: DropUnused frees the GL texture once its last owner lets go.
  u.source = picture;
  glGenTextures(1, &u.gl.id);
  glBindTexture(GL_TEXTURE_2D, u.gl.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, picture->rgba.data());
  return &(uploads_[picture->id] = u).gl;
}

// Runs in Draw before any widget is added, so no texture named in this frame's lists is deleted
// before they are drawn. erase returns the next entry, hence no step in that branch.
void UiRenderer::DropUnused() {
  for (auto it = uploads_.begin(); it != uploads_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.gl.id);
      it = uploads_.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {

// Text laid out in lines, wrapped at the box width, aligned and centred
// vertically; or, for a text moved by its scrollbar, drawn from the top of the
// box moved up by the bar's scroll and cut at the box's edges. Returns the
// height of its lines. With `cache`, a text that is not scrolled and was drawn
// the same way last frame is drawn once into the cache texture and from there.
float DrawText(ImDrawList* dl, ImFont* font, float px, const std::string& text, const UiRect& box,
               int align, const Color& color, float scale, const Scrollbar* scroll = nullptr,
               UiRenderer::TextCacheUse* cache = nullptr) {
  if (text.empty() || px <= 0) return 0;
  // Light text gets a dark shadow to stay readable on a light ground. White has a luminance of 1
  // and pure green 0.59, so both pass; pure red, at 0.3, does not. Nearly transparent text goes
  // without.
  const bool shadow = Luminance(color) > 0.55f && color.a > 0.2f;
  const ImU32 col = Col(color);
  const ImU32 shade = IM_COL32(0, 0, 0, static_cast<int>(110 * color.a));
  // The shadow's offset follows the interface scale but stays at least one pixel, or it would
  // vanish behind the text in small windows.
  const float o = std::max(1.0f, 1.6f * scale);
  UiTextCache::Key key;
  bool wanted = false;
  if (cache && !scroll) {
    // Whatever changes the text's pixels or their place belongs in the key, or an outdated picture
    // would be drawn. Shadow values are zeroed when there is none, so they cannot tell equal texts
    // apart.
    key = UiTextCache::Key{text,
                           font,
                           px,
                           {box.min.x, box.min.y, box.max.x, box.max.y},
                           align,
                           col,
                           shadow ? shade : 0u,
                           shadow ? o : 0};
    // A hit skips the layout altogether and returns the height stored with the slot. Otherwise
    // wanted says whether this text is to be placed in the cache now.
    if (const UiTextCache::Slot* slot = cache->cache->Find(key, wanted)) {
      cache->AddQuad(dl, *slot);
      return slot->height;
    }
  }
  // Laid out into the frame's scratch list when it is to be cached now.
  ImDrawList* out = wanted ? cache->scratch : dl;
  // The list may already hold other texts, so this one's glyphs are found by where they start.
  const int firstVertex = out->VtxBuffer.Size, firstIndex = out->IdxBuffer.Size;
  const float width = std::max(box.size().x, px);
  struct Line {
    const char *begin, *end;
    float w;
  };
  std::vector<Line> lines;
  const char* s = text.data();
  const char* end = s + text.size();
  // The <= gives a text ending in a line break its empty last line: "a\n" makes two lines. At the
  // end of the text, s moves one past end and the loop stops.
  while (s <= end) {
    const char* nl = std::find(s, end, '\n');
    const char* p = s;
    do {
      const char* wrap = font->CalcWordWrapPositionA(px / font->FontSize, p, nl, width);
      if (wrap == p) wrap = p + 1;  // a single glyph wider than the box
      // Also takes back the forced step on an empty line. The loop after it pulls the marks
      // ClosingMarkLength recognises onto this line, even past the width, so they do not open the
      // next one.
      if (wrap > nl) wrap = nl;
      while (const size_t mark = ClosingMarkLength(wrap, nl)) wrap += mark;
      // Spaces at a wrap are dropped on both sides: here from the line's end, so that centring and
      // right alignment go by the visible text, and below from the start of the next.
      const char* e = wrap;
      while (e > p && e[-1] == ' ') --e;
      lines.push_back({p, e, font->CalcTextSizeA(px, FLT_MAX, 0, p, e).x});
      p = wrap;
      while (p < nl && *p == ' ') ++p;
    } while (p < nl);
    s = nl + 1;
  }
  // Lines are 1.15 times the font size apart, with the spare space split above and below. Three
  // lines at 20 pixels are 23 apart and 69 high; in a box 100 high the first starts at 15.5 + 1.5
  // = 17.
  const float lineH = px * 1.15f;
  const float height = lineH * lines.size();
  float y = box.min.y + (box.size().y - height) * 0.5f + (lineH - px) * 0.5f;
  if (scroll) {
    y = box.min.y - ScrolledOffset(scroll->value, height, box.size().y) + (lineH - px) * 0.5f;
    // A scrolled text is not looked up in the cache, so wanted is false and out is dl: the clip
    // applies to the list the glyphs go to.
    dl->PushClipRect(V(box.min), V(box.max), true);
  }
  for (const Line& l : lines) {
    // 0 aligns left, 1 centres and 2 aligns right, each line by its own width.
    float x = box.min.x;
    if (align == 1) x += (box.size().x - l.w) * 0.5f;
    if (align == 2) x += box.size().x - l.w;
    // Drawn before the text so that it lies beneath it.
    if (shadow) out->AddText(font, px, ImVec2(x + o, y + o), shade, l.begin, l.end);
    out->AddText(font, px, ImVec2(x, y), col, l.begin, l.end);
    y += lineH;
  }
  if (scroll) dl->PopClipRect();
  if (!wanted) return height;
  // The whole pixels its glyphs touch; drawn there from the cache, or, when
  // the cache has no room, directly after all.
  ImVec2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
  // Bounds come from the vertices and include the shadow. They are widened to whole pixels: x from
  // 10.3 to 52.1 becomes 10 to 53, a slot 43 wide.
  for (int i = firstVertex; i < out->VtxBuffer.Size; ++i) {
    const ImVec2& p = out->VtxBuffer[i].pos;
    lo = ImVec2(std::min(lo.x, p.x), std::min(lo.y, p.y));
    hi = ImVec2(std::max(hi.x, p.x), std::max(hi.y, p.y));
  }
  const UiTextCache::Slot* slot = nullptr;
  // A text of spaces alone adds no vertices and leaves lo above hi; it gets no slot, and the copy
  // below then has nothing to copy.
  if (lo.x <= hi.x) {
    const int sx = static_cast<int>(std::floor(lo.x)), sy = static_cast<int>(std::floor(lo.y));
    slot = cache->cache->Place(key, static_cast<int>(std::ceil(hi.x)) - sx,
                               static_cast<int>(std::ceil(hi.y)) - sy, sx, sy, height);
  }
  if (slot) {
    // Just the vertex range is noted here. DrawTextJobs rasterises it later in the frame, before
    // the quad added now is drawn, so the scratch list must stay untouched until then.
    cache->jobs->push_back(
        {firstVertex, out->VtxBuffer.Size, firstIndex, out->IdxBuffer.Size, *slot});
    cache->AddQuad(dl, *slot);
  } else {
    // Not cached: the same glyphs into the frame's list.
    const int n = out->IdxBuffer.Size - firstIndex, v = out->VtxBuffer.Size - firstVertex;
    dl->PrimReserve(n, v);
    // Indices counted from the scratch list's start are moved to the new place: index 402 of a
    // text starting at vertex 400 becomes base + 2. As in FillFan, base is read after the reserve.
    const unsigned base = dl->_VtxCurrentIdx;
    for (int i = 0; i < v; ++i) {
      const ImDrawVert& src = out->VtxBuffer[firstVertex + i];
      dl->PrimWriteVtx(src.pos, src.uv, src.col);
    }
    for (int i = 0; i < n; ++i)
      dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + out->IdxBuffer[firstIndex + i] - firstVertex));
  }
  return height;
}

}  // namespace

// Draws one frame: ImGui's frame start, the widgets in the order of items, so later ones lie on
// top, then the video overlay and the corner text, and last Submit. The shapes and text jobs
// gathered on the way are members, cleared here and read by Submit.
void UiRenderer::Draw(const std::vector<UiItem>& items, const UiScaler& scaler,
                      const Button* hovered, const Button* pressed, const Overlay& overlay) {
  if (!ready_) return;
  NewFrame();
  shapes_.clear();
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const float s = scaler.scale();
  jobs_.clear();
  TextCacheUse cacheUse{&textCache_, textScratch_.get(), &jobs_,
                        reinterpret_cast<ImTextureID>(static_cast<intptr_t>(cacheTexture_))};
  TextCacheUse* cache = nullptr;
  if (cacheTexture_) {
    cache = &cacheUse;
    textCache_.BeginFrame();
    // A list of our own is not reset by ImGui's NewFrame. It needs a clip rectangle and the atlas
    // texture before text can be added, as AddText leaves out glyphs beyond the clip.
    textScratch_->_ResetForNewFrame();
    textScratch_->PushClipRect(ImVec2(0, 0), ImGui::GetIO().DisplaySize);
    textScratch_->PushTextureID(ImGui::GetIO().Fonts->TexID);
  }

  DropUnused();
  // Picks the first source that works: the run-time sprite, then the named picture, then a plain
  // rectangle in the image's colour. A picture that cannot be loaded therefore shows as a coloured
  // box.
  auto image = [&](const Image& img, const UiRect& r, float alpha, float light) {
    const float round = img.cornerRadius * s;
    if (const auto& rs = img.runtimeSprite; rs.texture) {
      if (const Texture* t = Uploaded(rs.texture)) {
        const Vec2 tex(static_cast<float>(t->width), static_cast<float>(t->height));
        // The sprite's rectangle is in pixels of its texture and is divided by the size: 64 pixels
        // into a width of 256 is 0.25.
        const Vec2 uv0 = rs.rectMin / tex, uv1 = (rs.rectMin + rs.rectSize) / tex;
        ImageRounded(dl, reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t->id)), V(r.min),
                     V(r.max), V(uv0), V(uv1), Col(img.color, alpha, light), round);
        return;
      }
    }
    if (const Texture* t = img.sprite.empty() ? nullptr : Sprite(img.sprite))
      ImageRounded(dl, reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t->id)), V(r.min),
                   V(r.max), ImVec2(0, 0), ImVec2(1, 1), Col(img.color, alpha, light), round,
                   &shapes_);  // the whole picture: its edge texels reach past its edge
    else
      RectFilled(dl, V(r.min), V(r.max), Col(img.color, alpha, light), round, &shapes_);
  };

  for (const UiItem& it : items) {
    const Widget* w = it.widget;
    const UiRect& r = it.rect;
    // A button is drawn as an image as well, so it has to be tested before the plain Image below,
    // which would otherwise take it and leave out its label.
    if (auto* b = dynamic_cast<const Button*>(w)) {
      // The order sets the priority: a disabled button stays dim even under the pointer, and a
      // pressed one darkens although it is hovered too.
      const float light = !b->interactable ? 0.7f : b == pressed ? 0.82f : b == hovered ? 1.12f : 1;
      const float alpha = b->interactable ? 1.0f : 0.65f;
      image(*b, r, alpha, light);
      if (!b->label.empty()) {
        const float px = b->fontSize * s;
        Color lc = b->labelColor;
        lc.a *= alpha;
        // Leaves 4 units free at each side, so that a wrapped label does not touch the button's
        // edge.
        const UiRect inner{r.min + Vec2(4 * s, 0), r.max - Vec2(4 * s, 0)};
        DrawText(dl, FontFor(px), px, b->label, inner, 1, lc, s, nullptr, cache);
      }
    } else if (auto* f = dynamic_cast<const FillImage*>(w)) {
      const float amount = glm::clamp(f->fillAmount, 0.0f, 1.0f);
      const float round = f->cornerRadius * s;
      const Texture* t = f->sprite.empty() ? nullptr : Sprite(f->sprite);
      const ImTextureID tex = t ? reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t->id))
                                : ImGui::GetIO().Fonts->TexID;
      // The background is drawn in full first and the filled part over it; an amount of 0 leaves
      // the background alone.
      if (f->backColor.a > 0) {
        if (f->fillMethod == FillImage::Radial)
          FillFan(dl, tex, (r.min + r.max) * 0.5f, RadialFillRim(r, 1), r, t, Col(f->backColor));
        else
          RectFilled(dl, V(r.min), V(r.max), Col(f->backColor), round, &shapes_);
      }
      if (amount <= 0) continue;
      if (f->fillMethod == FillImage::Radial) {
        FillFan(dl, tex, (r.min + r.max) * 0.5f, RadialFillRim(r, amount), r, t, Col(f->color));
      } else {
        Vec2 uv0, uv1;
        const UiRect part = LinearFillPart(r, f->fillMethod, amount, uv0, uv1);
        // The radius is held to half the part's shorter side, or the corners would overlap: a part
        // 8 wide and 20 high with a radius of 10 gets 4.
        const float pr = std::min(round, std::min(part.size().x, part.size().y) * 0.5f);
        if (t)
          ImageRounded(dl, tex, V(part.min), V(part.max), V(uv0), V(uv1), Col(f->color), pr);
        else
          RectFilled(dl, V(part.min), V(part.max), Col(f->color), pr, &shapes_);
      }
    } else if (auto* img = dynamic_cast<const Image*>(w)) {
      image(*img, r, 1, 1);
    } else if (auto* raw = dynamic_cast<const RawImage*>(w)) {
      if (const Texture* t = Uploaded(raw->texture))
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t->id)), V(r.min),
                     V(r.max), ImVec2(0, 0), ImVec2(1, 1), Col(raw->color));
      else
        dl->AddRectFilled(V(r.min), V(r.max), Col(raw->color));
    } else if (auto* t = dynamic_cast<const Text*>(w)) {
      const float px = t->fontSize * s;
      Scrollbar* bar = t->scrollbar.get();
      const float height =
          DrawText(dl, FontFor(px), px, t->text, r, t->align, t->color, s, bar, cache);
      // The handle shows the share of the lines that fits.
      if (bar) bar->barSize = height > r.size().y ? r.size().y / height : 1.0f;
    } else if (auto* sb = dynamic_cast<const Scrollbar*>(w)) {
      // Half the shorter side rounds the ends into semicircles, whichever way the bar runs.
      const float round = std::min(r.size().x, r.size().y) * 0.5f;
      RectFilled(dl, V(r.min), V(r.max), Col(sb->color), round, &shapes_);
      const UiRect h = ScrollbarHandle(r, *sb);
      RectFilled(dl, V(h.min), V(h.max), Col(sb->handleColor), round, &shapes_);
    }
  }

  // A negative videoLeft means that no video is running.
  if (overlay.videoLeft >= 0) DrawVideo(dl, scaler, overlay);
  if (!corner_.empty()) {
    // This text keeps its 15 pixels whatever the interface scale, and is placed from its measured
    // size in the bottom right corner.
    const float px = 15;
    ImFont* font = FontFor(px);
    const ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0, corner_.c_str());
    const ImVec2 at(scaler.window.x - size.x - 10, scaler.window.y - size.y - 8);
    RectFilled(dl, ImVec2(at.x - 6, at.y - 4), ImVec2(at.x + size.x + 6, at.y + size.y + 4),
               IM_COL32(0, 0, 0, 150), 4, &shapes_);
    dl->AddText(font, px, at, IM_COL32(255, 255, 255, 235), corner_.c_str());
  }
  // Render closes the lists and makes the draw data, which stays valid until the next NewFrame.
  ImGui::Render();
  Submit(*ImGui::GetDrawData());
}

// The desktop host's stand-in for a phone's full-screen video ad: the frame
// dimmed, a "screen" with a play mark, the seconds left and a progress bar.
void UiRenderer::DrawVideo(ImDrawList* dl, const UiScaler& scaler, const Overlay& o) {
  // Sizes are in interface units times s, so the panel measures 840 by 480 pixels at scale 1 and
  // stays centred in the window.
  const float s = scaler.scale();
  const ImVec2 win(scaler.window.x, scaler.window.y);
  dl->AddRectFilled(ImVec2(0, 0), win, IM_COL32(0, 0, 0, 200));
  const ImVec2 c(win.x * 0.5f, win.y * 0.5f);
  const ImVec2 half(420 * s, 240 * s);
  const ImVec2 a(c.x - half.x, c.y - half.y), b(c.x + half.x, c.y + half.y);
  dl->AddRectFilledMultiColor(a, b, IM_COL32(38, 70, 120, 255), IM_COL32(60, 120, 90, 255),
                              IM_COL32(30, 60, 45, 255), IM_COL32(25, 40, 80, 255));
  dl->AddRect(a, b, IM_COL32(255, 255, 255, 90), 0, 0, 2 * s);
  // A play mark in a ring, turning slowly as the video runs.
  const float ring = 70 * s;
  // The share already played: 12 s left of 30 gives 0.6. A video without a length counts as
  // finished, which avoids dividing by zero.
  const float t = o.videoSeconds > 0 ? 1 - o.videoLeft / o.videoSeconds : 1;
  dl->AddCircleFilled(ImVec2(c.x, c.y - 30 * s), ring, IM_COL32(0, 0, 0, 90), 48);
  // Starts at the top, a quarter turn back from the x axis, and runs clockwise because y points
  // down; 0.6 sweeps 216 degrees.
  dl->PathArcTo(ImVec2(c.x, c.y - 30 * s), ring, -kPi * 0.5f,
                -kPi * 0.5f + 2 * kPi * glm::clamp(t, 0.0f, 1.0f), 48);
  dl->PathStroke(IM_COL32(255, 215, 90, 255), 0, 6 * s);
  const ImVec2 p(c.x - 22 * s, c.y - 30 * s);
  dl->AddTriangleFilled(ImVec2(p.x, p.y - 32 * s), ImVec2(p.x, p.y + 32 * s),
                        ImVec2(p.x + 56 * s, p.y), IM_COL32(255, 255, 255, 235));
  // Rounded up, so 0.2 s still reads as 1 and 0 appears when the time is over.
  const int secs = static_cast<int>(std::ceil(std::max(0.0f, o.videoLeft)));
  const std::string title = "Rewarded video";
  const std::string left = std::to_string(secs) + " s";
  UiRect box{Vec2(a.x, c.y + 60 * s), Vec2(b.x, c.y + 110 * s)};
  // These texts are passed without the cache and are laid out anew each frame.
  DrawText(dl, FontFor(40 * s), 40 * s, title, box, 1, Color(1, 1, 1, 1), s);
  box = UiRect{Vec2(a.x, c.y + 110 * s), Vec2(b.x, c.y + 150 * s)};
  DrawText(dl, FontFor(28 * s), 28 * s, "reward in " + left, box, 1, Color(1, 0.9f, 0.6f, 1), s);
  // Progress along the bottom edge.
  dl->AddRectFilled(ImVec2(a.x, b.y - 8 * s), b, IM_COL32(0, 0, 0, 120));
  // Grows from the left with the same share as the ring: 0.6 fills 504 of the 840 units.
  dl->AddRectFilled(ImVec2(a.x, b.y - 8 * s), ImVec2(a.x + (b.x - a.x) * t, b.y),
                    IM_COL32(255, 215, 90, 255));
  box = UiRect{Vec2(a.x, a.y - 40 * s), Vec2(b.x, a.y - 6 * s)};
  DrawText(dl, FontFor(22 * s), 22 * s, "desktop host - simulated ad", box, 1, Color(1, 1, 1, 0.6f),
           s);
}

// The first part runs even when Init stopped halfway, and frees the GL objects made until then;
// names still 0 are skipped. The rest exists after a complete Init, which ready_ tells.
void UiRenderer::Shutdown() {
  if (atlas_) glDeleteTextures(1, &atlas_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
  if (cacheTexture_) glDeleteTextures(1, &cacheTexture_);
  atlas_ = vbo_ = ibo_ = vao_ = program_ = cacheTexture_ = 0;
  if (!ready_) return;
  // Pictures that failed to load have id 0 and no texture to delete.
  for (auto& [name, t] : sprites_)
    if (t.id) glDeleteTextures(1, &t.id);
  sprites_.clear();
  for (auto& [id, u] : uploads_) glDeleteTextures(1, &u.gl.id);
  uploads_.clear();
  // The scratch list uses the context's shared data and ImGui's allocator, so it goes before the
  // context does.
  textScratch_.reset();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  delete static_cast<ImVector<ImWchar>*>(ranges_);
  ranges_ = nullptr;
  ready_ = false;
}

}  // namespace yw
