#pragma once
// Reads the bound framebuffer back and writes it as a PNG (top row first).
#include <string>

namespace yw {
bool WriteScreenshot(const std::string& path, int width, int height, std::string& error);
}  // namespace yw
