#pragma once
// Text resources: UTF-8 files under the application's text folder, looked up
// by a relative path without extension ("隐私政策清单文本/权限清单" reads
// texts/隐私政策清单文本/权限清单.txt).
#include <string>

namespace yw {

class Application;

// The text of the resource, without a leading byte-order mark. A missing or
// unreadable file, a path that leaves the text folder (absolute, or with a
// ".." part) or bytes that are not UTF-8 give "" and one log line naming it.
std::string LoadTextResource(const Application& app, const std::string& path);
// The same, with found=false when nothing could be read (an empty file is found).
std::string LoadTextResource(const Application& app, const std::string& path, bool& found);

}  // namespace yw
