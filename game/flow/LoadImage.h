#pragma once
// The illustration loader: shows one of the large pictures ("MainBG",
// "Loading1", "Loading2"), read at run time from <name>.png in the
// streaming-assets folder, on the first picture target of its own object (an
// on-screen image, else a sprite renderer, else a raw image).
//
// Pictures read once stay in one cache for the whole run, shared by every
// LoadImage; a cached picture is shown at once, with a log line saying it came
// from the cache. An uncached one is read by URL request: the target turns
// black until it arrives, and stays black when the read fails (the error is
// logged, nothing is cached, and the next LoadImage tries again).
//
// Before its first frame each LoadImage also fills the ad facade's two
// loading panels, "Loading1" then "Loading2", from the cache or by reading.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/Routine.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

struct Texture;

class LoadImage : public Component {
 public:
  static constexpr const char* kTypeName = "LoadImage";
  static void Register(TypeRegistry& r);

  enum ImageType { MainBG = 0, Loading1 = 1, Loading2 = 2 };
  int imageType = MainBG;

  static const char* ImageName(int type);
  // Reads `imageName`.png and hands it to HandleTexure; a failed read logs
  // the request's error and leaves `image` as it is.
  Routine LoadTexture(Handle<Component> image, std::string imageName);
  // Shows `tex` on `obj` in opaque white and records it in the cache.
  static void HandleTexure(Component* obj, const std::string& imageName,
                           std::shared_ptr<const Texture> tex);

  // The application-wide cache (never cleared while the program runs).
  static const std::unordered_map<std::string, std::shared_ptr<const Texture>>& textureCache();
  // Picture files asked for so far in this run (tests: the cache saves reads).
  static int readsStarted();
  // Empties the cache: for tests that need a fresh program.
  static void ResetCacheForTest();

  void OnCreated() override;
  void Start() override;

 private:
  Component* FirstTarget() const;
};

}  // namespace yw
