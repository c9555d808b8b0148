/*
 * Reads a whole text file in stages: the path is checked, then the file, then its bytes as UTF-8.
 * A stage that fails logs one line and returns an empty string, with found left false until the
 * text is ready to return.
 */
#include "platform/core/TextResources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace yw {

namespace {

// Compares whole parts between slashes or backslashes: "a/../b" is refused, while "a..b/c" passes
// because its dots are only a piece of a longer name.
bool StaysInside(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string LoadTextResource(const Application& app, const std::string& path, bool& found) {
  found = false;
  if (!StaysInside(path)) {
    Log::Write("text resource \"" + path + "\" refused: the path must stay inside the text folder");
    return {};
  }
  const std::string file = app.textResourcesPath() + "/" + path + ".txt";
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
  if (!in.is_open() || !in) {
    Log::Write("text resource \"" + path + "\" not found (" + file + ")");
    return {};
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file sets the fail bit on ss, not on in, so it passes this test and counts as found.
  if (in.bad()) {
    Log::Write("text resource \"" + path + "\" could not be read (" + file + ")");
    return {};
  }
  std::string text = ss.str();
  if (!IsValidUtf8(text)) {
    Log::Write("text resource \"" + path + "\" is not UTF-8 text (" + file + ")");
    return {};
  }
  // A file holding nothing but the mark gives an empty text that is still found.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  found = true;
  return text;
}

std::string LoadTextResource(const Application& app, const std::string& path) {
  bool found = false;
  return LoadTextResource(app, path, found);
}

}  // namespace yw
