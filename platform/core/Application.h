#pragma once
// Application facts: what the game may ask about the program it runs in.
//
// - The screen orientation follows the window's shape (wider than tall is
//   landscape) unless a start option fixes it.
// - The target frame rate is what the window paces its frames to; 0 or less
//   runs as fast as frames come.
// - The streaming-assets folder holds files read at run time by URL request
//   (UrlRequest); off Android its URL is "file://" + its absolute path.
// - Text resources are UTF-8 files under the assets' "texts" folder, looked up
//   by a relative path without extension (TextResources.h).
#include <optional>
#include <string>

namespace yw {

enum class ScreenOrientation { Portrait = 0, Landscape = 1 };

// "portrait" / "landscape"; false for anything else.
bool ParseOrientation(const std::string& text, ScreenOrientation& out);
const char* OrientationName(ScreenOrientation o);

class Application {
 public:
#if defined(__ANDROID__)
  static constexpr bool kAndroid = true;
#else
  static constexpr bool kAndroid = false;
#endif

  // The window (or the runner) reports the screen's size whenever it changes.
  void SetScreenSize(int width, int height);
  int screenWidth() const {
    return width_;
  }
  int screenHeight() const {
    return height_;
  }
  // A fixed orientation (a start option); nullopt follows the window's shape.
  void SetOrientationOverride(std::optional<ScreenOrientation> o) {
    override_ = o;
  }
  ScreenOrientation orientation() const;

  int targetFrameRate = 60;

  // Lockstep: work started on a worker thread in one frame (URL requests,
  // background scene loads) is finished, waiting if need be, by the end of
  // the next frame, so headless runs repeat frame for frame. Off in the
  // window, where frames never wait for it.
  bool lockstepBackground = false;

  // Asks the program to end after this frame (the window closes; a headless
  // run stops playing).
  void Quit() {
    quitRequested_ = true;
  }
  bool quitRequested() const {
    return quitRequested_;
  }

  // Absolute folder of the files read at run time (assets/).
  void SetStreamingAssetsPath(const std::string& absolutePath);
  const std::string& streamingAssetsPath() const {
    return streamingAssets_;
  }
  // URL of a file in the streaming-assets folder: on Android the folder is
  // already a URL; elsewhere "file://" goes in front of the path.
  std::string StreamingAssetUrl(const std::string& fileName) const;
  // Folder of the text resources: <streaming assets>/texts.
  std::string textResourcesPath() const {
    return streamingAssets_ + "/texts";
  }

 private:
  int width_ = 1280, height_ = 720;
  std::optional<ScreenOrientation> override_;
  std::string streamingAssets_ = "assets";
  bool quitRequested_ = false;
};

}  // namespace yw
