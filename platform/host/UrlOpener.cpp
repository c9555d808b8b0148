/*
 * Validates a web address and hands it to a separate opener process. OpenAddress runs
 * CheckAddress, copies the opener's name under the mutex, spawns the program and leaves a detached
 * thread to collect it. The exit status is discarded, so success means the process was started,
 * not that a page appeared.
 */
#include "platform/host/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace yw {

namespace {
std::mutex gMutex;
std::string gOpener = "xdg-open";

// Only `s` is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}
}  // namespace

std::string CheckAddress(const std::string& url) {
  size_t rest = 0;
  if (StartsWithNoCase(url, "https://"))
    rest = 8;
  else if (StartsWithNoCase(url, "http://"))
    rest = 7;
  else
    return "\"" + url + "\" is not an http or https address; not opened";
  if (url.size() == rest || url[rest] == '/') return "\"" + url + "\" names no host; not opened";
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return "the address has a space or a control character; not opened";
  return {};
}

void SetUrlOpener(const std::string& program) {
  std::lock_guard<std::mutex> lock(gMutex);
  gOpener = program;
}

bool OpenAddress(const std::string& url, std::string& why) {
  why = CheckAddress(url);
  if (!why.empty()) return false;
  std::string opener;
  {
    // Copied so that the lock is not held while the process starts.
    std::lock_guard<std::mutex> lock(gMutex);
    opener = gOpener;
  }
  // The address is one argument of the opener, started without a shell.
  std::string arg0 = opener, arg1 = url;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ);
  if (err != 0) {
    why = "no program \"" + opener + "\" to open " + url + " (" + std::strerror(err) + ")";
    return false;
  }
  // Reaped in the background so the opener never lingers as a zombie.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait, which is then repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace yw
