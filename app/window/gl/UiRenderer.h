#pragma once
// Draws the on-screen interface with Dear ImGui's draw lists: panels, pictures,
// fill bars, buttons, scrollbars and texts in WenQuanYi Micro Hei, whose atlas
// holds ASCII plus every character the scene's texts use (rebuilt when a
// scene loads or a new character shows up).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/window/core/UiBatches.h"
#include "app/window/core/UiLayout.h"
#include "app/window/core/UiTextCache.h"
#include "app/window/gl/Gl.h"

struct SDL_Window;
struct ImFont;
struct ImDrawList;

namespace yw {

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Needs the window's current GL context. `imagesDir` holds the pictures.
  bool Init(SDL_Window* window, void* glContext, bool gles, std::string imagesDir,
            std::string& error);
  // Hands window events to ImGui (keyboard focus, display size).
  void ProcessEvent(const void* sdlEvent);
  // Adds the characters of every text in the scene to the font; call between
  // frames (after a scene load and before drawing).
  void PrepareFont(const Engine& engine, const std::vector<UiItem>& shown, bool sceneChanged);
  // What the window draws over the game's interface.
  struct Overlay {
    // The desktop host's full-screen video: seconds left (negative: none) of videoSeconds.
    float videoLeft = -1;
    float videoSeconds = 0;
  };
  // Draws `items` on top of the frame. `hovered`/`pressed` light up a button.
  void Draw(const std::vector<UiItem>& items, const UiScaler& scaler, const Button* hovered,
            const Button* pressed, const Overlay& overlay);
  void Shutdown();
  // What the last frame's interface handed to GL (texts drawn into the
  // cache texture not counted).
  struct Stats {
    int vertices = 0, triangles = 0, draws = 0;
    int cachedTexts = 0;  // drawn into the cache texture this frame
  };
  const Stats& stats() const { return stats_; }
  // A line of small text in the bottom-right corner (the stats counter); empty: none.
  void SetCornerText(std::string text) { corner_ = std::move(text); }

  // A text drawn into the cache texture this frame: its glyphs in the
  // frame's scratch list, and where they go.
  struct TextJob {
    int firstVertex, endVertex, firstIndex, endIndex;
    UiTextCache::Slot slot;
  };
  // What drawing a text needs to go through the cache.
  struct TextCacheUse {
    UiTextCache* cache;
    ImDrawList* scratch;
    std::vector<TextJob>* jobs;
    void* texture;
    // The text's quad, taken from its slot.
    void AddQuad(ImDrawList* dl, const UiTextCache::Slot& slot) const;
  };

 private:
  struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
  };
  const Texture* Sprite(const std::string& name);
  // A picture made at run time, uploaded on first use; uploads of pictures no
  // one holds any more are dropped.
  const Texture* Uploaded(const std::shared_ptr<const ::yw::Texture>& picture);
  void DropUnused();
  ImFont* FontFor(float pixels) const;
  void DrawVideo(ImDrawList* dl, const UiScaler& scaler, const Overlay& overlay);
  void RebuildAtlas();
  void UploadAtlas();
  void NewFrame();
  void Submit(const ImDrawData& data);
  void InitTextCache();
  void DrawTextJobs();
  bool Known(uint32_t cp) const { return cp < known_.size() && known_[cp]; }

  bool ready_ = false;
  SDL_Window* window_ = nullptr;
  std::string corner_;
  uint64_t lastTicks_ = 0;
  GLuint program_ = 0;
  GLint projection_ = -1;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, atlas_ = 0;
  UiShapes shapes_;
  UiDrawWork work_;
  // The text cache: its texture, filled from the glyphs in `textScratch_`.
  UiTextCache textCache_;
  GLuint cacheTexture_ = 0;
  std::unique_ptr<ImDrawList> textScratch_;
  std::vector<TextJob> jobs_;
  std::vector<float> jobPixels_;
  std::vector<unsigned char> jobBytes_;
  Stats stats_;
  std::string imagesDir_;
  std::vector<unsigned char> fontData_;
  std::vector<bool> known_;       // code points in the atlas
  std::vector<uint32_t> glyphs_;  // the same, as a list
  std::vector<uint32_t> scratch_;
  std::vector<ImFont*> fonts_;                        // the one face at a few sizes, smallest first
  void* ranges_ = nullptr;                            // ImVector<ImWchar> kept alive for the atlas
  std::unordered_map<std::string, Texture> sprites_;  // id 0: could not be read
  struct Upload {
    Texture gl;
    std::weak_ptr<const ::yw::Texture> source;
  };
  std::unordered_map<uint64_t, Upload> uploads_;  // by picture id
};

}  // namespace yw
