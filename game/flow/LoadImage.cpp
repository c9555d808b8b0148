/*
 * Shows pictures by name from a cache shared by all instances, reading a file when the name is not
 * there yet. OnCreated serves the component's own object and Start serves the facade's two panels.
 * Both give a cached picture straight to HandleTexure, or start LoadTexture, which gets there once
 * the read has ended. HandleTexure is also where the cache is filled.
 */
#include "game/flow/LoadImage.h"

#include "admodule/AdEmpty.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/UrlRequest.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"

namespace yw {

namespace {
std::unordered_map<std::string, std::shared_ptr<const Texture>>& Cache() {
  // A function-local static is built on first use, so the cache is ready whichever code asks
  // first.
  static std::unordered_map<std::string, std::shared_ptr<const Texture>> cache;
  return cache;
}
int gReads = 0;

std::shared_ptr<const Texture> Cached(const std::string& name) {
  // Uses find because operator[] would insert an empty entry for a missing name, and HandleTexure
  // would then count it as cached.
  auto it = Cache().find(name);
  return it == Cache().end() ? nullptr : it->second;
}

// Colours whichever of the three picture types the target is; any other type is left alone.
void Tint(Component* target, const Color& c) {
  if (auto* img = dynamic_cast<Image*>(target))
    img->color = c;
  else if (auto* sr = dynamic_cast<SpriteRenderer*>(target))
    sr->color = c;
  else if (auto* raw = dynamic_cast<RawImage*>(target))
    raw->color = c;
}
}  // namespace

void LoadImage::Register(TypeRegistry& r) {
  // Needed because imageType is a plain int that could hold any number, and ImageName would
  // quietly turn a bad one into "MainBG".
  r.Add<LoadImage>().Field("imageType", &LoadImage::imageType).Validate([](const LoadImage& l) {
    return l.imageType < MainBG || l.imageType > Loading2
               ? std::string("imageType: must be 0 MainBG, 1 Loading1 or 2 Loading2")
               : std::string();
  });
}

const char* LoadImage::ImageName(int type) {
  switch (type) {
    case Loading1:
      return "Loading1";
    case Loading2:
      return "Loading2";
    default:
      return "MainBG";
  }
}

const std::unordered_map<std::string, std::shared_ptr<const Texture>>& LoadImage::textureCache() {
  return Cache();
}

int LoadImage::readsStarted() {
  return gReads;
}

void LoadImage::ResetCacheForTest() {
  // The read counter is reset along with the cache, so a test counts from zero.
  Cache().clear();
  gReads = 0;
}

Component* LoadImage::FirstTarget() const {
  if (auto* img = object().GetComponent<Image>()) return img;
  if (auto* sr = object().GetComponent<SpriteRenderer>()) return sr;
  if (auto* raw = object().GetComponent<RawImage>()) return raw;
  return nullptr;
}

void LoadImage::OnCreated() {
  const std::string name = ImageName(imageType);
  Component* target = FirstTarget();
  if (!target) {
    Log::Write("加载插图脚本未正确挂载到游戏对象上");
    return;
  }
  if (auto cached = Cached(name)) {
    HandleTexure(target, name, cached);
  } else {
    Tint(target, Color{0, 0, 0, 1});
    // The routine gets a handle, not the raw pointer, because the target may be gone by the time
    // the read ends.
    engine().StartRoutine(this, LoadTexture(Handle<Component>(target), name));
  }
}

void LoadImage::Start() {
  AdEmpty* ad = AdEmpty::Instance();
  if (!ad) {
    Log::Write("LoadImage: no ad facade; its loading panels are not filled");
    return;
  }
  for (const char* name : {"Loading1", "Loading2"}) {
    // The name is wrapped in std::string to compare its text; == on two char pointers would
    // compare addresses.
    SceneObject* panel = std::string(name) == "Loading1" ? ad->Loading1.get() : ad->Loading2.get();
    Image* target = panel ? panel->GetComponent<Image>() : nullptr;
    if (!target) {
      Log::Write(std::string("LoadImage: the ad facade's ") + name + " has no on-screen image");
      // One unusable panel does not stop the other from being filled.
      continue;
    }
    // Unlike OnCreated, this does not blacken the panel while its picture is being read.
    if (auto cached = Cached(name))
      HandleTexure(target, name, cached);
    else
      engine().StartRoutine(this, LoadTexture(Handle<Component>(target), name));
  }
}

// Both parameters are taken by value, since the routine goes on after its caller has returned and
// a reference could dangle.
Routine LoadImage::LoadTexture(Handle<Component> image, std::string imageName) {
  const std::string url = engine().app().StreamingAssetUrl(imageName + ".png");
  // Counted when the read is asked for, so failed reads are included.
  ++gReads;
  auto request = UrlRequest::Get(engine(), url, TextureDecoder());
  auto read = [request] { return request->isDone(); };
  co_await WaitUntil{read};
  if (!request->succeeded()) {
    Log::Write("LoadImage: " + request->error());
    co_return;
  }
  // The target may have gone with its scene while the file was read.
  HandleTexure(image.get(), imageName, request->decodedAs<Texture>());
}

void LoadImage::HandleTexure(Component* obj, const std::string& imageName,
                             std::shared_ptr<const Texture> tex) {
  // Without a texture neither the target nor the cache is touched.
  if (!tex) return;
  // dynamic_cast of a null obj gives null, so a vanished target matches no branch and the picture
  // is still cached for later use.
  if (auto* img = dynamic_cast<Image*>(obj)) {
    img->runtimeSprite = Sprite::Whole(tex);
    img->color = Color{1, 1, 1, 1};
  } else if (auto* sr = dynamic_cast<SpriteRenderer*>(obj)) {
    sr->sprite = Sprite::Whole(tex);
    sr->color = Color{1, 1, 1, 1};
  } else if (auto* raw = dynamic_cast<RawImage*>(obj)) {
    raw->texture = tex;
    raw->color = Color{1, 1, 1, 1};
  }
  // Also true when two reads of one name overlap: the second shows its own texture, but the cache
  // keeps the first.
  if (Cache().count(imageName))
    Log::Write(imageName + "图片已经存在, 从缓存中取");
  else
    Cache().emplace(imageName, std::move(tex));
}

}  // namespace yw
