/*
 * Converts orientation names, works out the current orientation from an override or the last
 * accepted screen size, and builds streaming-asset URLs.
 */
#include "platform/core/Application.h"

namespace yw {

bool ParseOrientation(const std::string& text, ScreenOrientation& out) {
  if (text == "portrait") {
    out = ScreenOrientation::Portrait;
    return true;
  }
  if (text == "landscape") {
    out = ScreenOrientation::Landscape;
    return true;
  }
  return false;
}

const char* OrientationName(ScreenOrientation o) {
  return o == ScreenOrientation::Portrait ? "portrait" : "landscape";
}

void Application::SetScreenSize(int width, int height) {
  // If either side is zero or negative, both old values stay, so the shape never mixes two
  // reports.
  if (width > 0 && height > 0) {
    width_ = width;
    height_ = height;
  }
}

ScreenOrientation Application::orientation() const {
  if (override_) return *override_;
  // A square screen, such as 720 by 720, counts as landscape.
  return width_ >= height_ ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
}

void Application::SetStreamingAssetsPath(const std::string& absolutePath) {
  // Trailing slashes go because later joins add their own: "/data/assets//" becomes
  // "/data/assets".
  streamingAssets_ = absolutePath;
  while (streamingAssets_.size() > 1 && streamingAssets_.back() == '/') streamingAssets_.pop_back();
}

std::string Application::StreamingAssetUrl(const std::string& fileName) const {
  const std::string path = streamingAssets_ + "/" + fileName;
  if (kAndroid) return path;
  return "file://" + path;
}

}  // namespace yw
