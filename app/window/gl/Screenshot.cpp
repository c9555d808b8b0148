#include "app/window/gl/Screenshot.h"

#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/window/gl/Gl.h"

namespace yw {

bool WriteScreenshot(const std::string& path, int width, int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "the window has no pixels to read";
    return false;
  }
  // RGBA is the one read-back format OpenGL ES always offers.
  const size_t row = static_cast<size_t>(width) * 3, rgbaRow = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> pixels(rgbaRow * height), flipped(row * height);
  while (glGetError() != GL_NO_ERROR) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (glGetError() != GL_NO_ERROR) {
    error = "the frame could not be read back";
    return false;
  }
  // OpenGL's first row is the bottom one.
  for (int y = 0; y < height; ++y) {
    const unsigned char* src = &pixels[(height - 1 - y) * rgbaRow];
    unsigned char* dst = &flipped[y * row];
    for (int x = 0; x < width; ++x, src += 4, dst += 3) std::memcpy(dst, src, 3);
  }
  // Written beside the target and renamed, so a failed write leaves no half file.
  const std::string tmp = path + ".part";
  if (!stbi_write_png(tmp.c_str(), width, height, 3, flipped.data(), static_cast<int>(row))) {
    error = "cannot write \"" + path + "\"";
    std::remove(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot write \"" + path + "\"";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace yw
