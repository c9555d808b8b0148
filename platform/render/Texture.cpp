/*
 * Makes RGBA textures from a plain colour or from PNG bytes, and sprites that share them. Both
 * makers draw ids from one counter.
 */
#include "platform/render/Texture.h"

#include <stb_image.h>

#include <atomic>
#include <climits>

namespace yw {

namespace {
// Atomic so that textures made on different threads get different ids; starting at 1 leaves 0 for
// a default-made Texture.
std::atomic<uint64_t> nextTextureId{1};
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, const Color& c) {
  auto t = std::make_shared<Texture>();
  t->width = width > 0 ? width : 1;
  t->height = height > 0 ? height : 1;
  t->id = nextTextureId++;
  const auto byte = [](float v) {
    // Adding 0.5 rounds to the nearest byte: 0.5 becomes 128, where plain truncation would give
    // 127.
    return static_cast<unsigned char>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5f);
  };
  const unsigned char px[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
  t->rgba.resize(static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4);
  for (size_t i = 0; i < t->rgba.size(); ++i) t->rgba[i] = px[i % 4];
  return t;
}

std::shared_ptr<const Texture> DecodePng(const std::string& bytes, std::string& error) {
  // The image library reads other formats too, so the PNG signature is tested first.
  if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    error = "not a PNG picture";
    return nullptr;
  }
  // The library takes the length as an int.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = "picture file too large";
    return nullptr;
  }
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the file holds, which is why the copy below counts four
  // bytes a pixel and ignores n.
  unsigned char* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) {
    const char* why = stbi_failure_reason();
    error = std::string("cannot decode PNG: ") + (why ? why : "unknown error");
    return nullptr;
  }
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  t->id = nextTextureId++;
  t->rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(px);
  return t;
}

UrlRequest::Decoder TextureDecoder() {
  return [](const std::string& bytes, std::string& error) -> std::shared_ptr<const void> {
    return DecodePng(bytes, error);
  };
}

Sprite Sprite::Whole(std::shared_ptr<const Texture> t) {
  Sprite s;
  // The size is read before the pointer is moved away; a null texture leaves an empty sprite with
  // a zero rectangle.
  if (t) s.rectSize = Vec2(static_cast<float>(t->width), static_cast<float>(t->height));
  s.texture = std::move(t);
  return s;
}

}  // namespace yw
