#pragma once
// Pictures made at run time: a decoded RGBA texture, and a sprite cut from it.
// The window uploads a texture the first time something shows it and drops
// the upload once no one holds the texture any more.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/UrlRequest.h"

namespace yw {

struct Texture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // width x height x 4, top row first
  uint64_t id = 0;                  // unique per texture made in this run

  // A texture of the given size filled with one colour (tests, placeholders).
  static std::shared_ptr<Texture> Solid(int width, int height, const Color& c);
};

// Decodes PNG bytes; null with a reason when they are not a readable PNG.
std::shared_ptr<const Texture> DecodePng(const std::string& bytes, std::string& error);
// A URL request decoder that produces a readable texture from a PNG.
UrlRequest::Decoder TextureDecoder();

// A rectangle of a texture (pixels, from the top-left) with a pivot (0..1).
struct Sprite {
  std::shared_ptr<const Texture> texture;
  Vec2 rectMin{0, 0};
  Vec2 rectSize{0, 0};
  Vec2 pivot{0.5f, 0.5f};

  // The whole texture with its pivot at the centre.
  static Sprite Whole(std::shared_ptr<const Texture> t);
  explicit operator bool() const { return texture != nullptr; }
};

}  // namespace yw
