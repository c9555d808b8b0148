/*
 * Reads the command line into Args and starts the game either without a window or in one. Parse
 * fills in and checks the values; RunnerMain then refuses combinations that cannot work and picks
 * the mode. A headless run starts a GameSession, plays the script if there is one and then the
 * extra seconds, while a window run copies the options into WindowOptions and hands over to
 * RunWindow. The exit code is 2 for bad arguments or a failed start, and otherwise the script's or
 * the window's own.
 */
#include "app/runner/Runner.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/runner/Script.h"
#include "app/session/GameSession.h"
#include "platform/core/Log.h"

#if YW_HAVE_WINDOW
#include "app/window/Window.h"
#endif

namespace yw {

namespace {

const char* kUsage =
    "usage: yardwork                       play the game in a window\n"
    "       yardwork --headless [options]  run without a window\n"
    "options:\n"
    "  --scene NAME     scene to start in (default: the build list's first scene)\n"
    "  --store PATH     stored-settings file (default: the user's data folder)\n"
    "  --new-store      start from an empty store file\n"
    "  --script FILE    play a runner script\n"
    "  --dt S           fixed frame time in seconds (headless; default 1/60)\n"
    "  --seed N         random seed (default 1)\n"
    "  --seconds S      run S more seconds after the script\n"
    "  --screenshot PNG run in the window and save the last frame (window builds)\n"
    "  --stats          print the 3D view's draw calls, instances and triangles\n"
    "                   once a second (window builds; F3 shows them on screen)\n"
    "  --show-navmesh   draw the navigation mesh over the world (window builds)\n"
    "  --assets DIR     assets folder\n"
    "  --ads MODE       desktop ad host: none (default), simulate or fail\n"
    "  --store-platform VIVO|MI|OPPO  the phone maker's store the host reports\n"
    "  --enable-ad true|false         the host's EnableAD (default true)\n"
    "  --log            keep the diagnostic log on for the whole run\n"
    "  --orientation O  portrait or landscape (default: the window's shape)\n"
    "  --editor         run as inside the development tools (the ads' editor rules)\n";

// Keeps the frame count well inside an int, which RunHeadless casts it to.
constexpr double kMaxFrames = 1e8;  // frames one run may play after its script

struct Args {
  bool headless = false;
  SessionOptions session;
  std::string script;
  std::string screenshot;
  bool stats = false;
  bool showNavMesh = false;
  float dt = 1.0f / 60.0f;
  float seconds = 0;
};

bool Parse(int argc, char** argv, Args& a, std::string& error) {
  // Starts at 1 to pass over the program name. A repeated option overwrites the earlier value.
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    // Takes the next word whatever it looks like, so "--scene --log" asks for a scene called
    // "--log". Moving i on keeps the loop from reading the value as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = k + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (k == "--headless") {
      a.headless = true;
    } else if (k == "--stats") {
      a.stats = true;
    } else if (k == "--show-navmesh") {
      a.showNavMesh = true;
    } else if (k == "--new-store") {
      a.session.newStore = true;
    } else if (k == "--scene") {
      if (!value(a.session.scene)) return false;
    } else if (k == "--store") {
      if (!value(a.session.storePath)) return false;
      // An empty path (an unset variable) must not mean the player's own store.
      if (a.session.storePath.empty()) {
        error = "--store needs a file path";
        return false;
      }
    } else if (k == "--assets") {
      if (!value(a.session.assetsDir)) return false;
    } else if (k == "--orientation") {
      if (!value(v)) return false;
      ScreenOrientation o;
      if (!ParseOrientation(v, o)) {
        error = "--orientation: \"" + v + "\" is neither portrait nor landscape";
        return false;
      }
      a.session.orientation = o;
    } else if (k == "--script") {
      if (!value(a.script)) return false;
    } else if (k == "--screenshot") {
      if (!value(a.screenshot)) return false;
    } else if (k == "--seed") {
      if (!value(v)) return false;
      char* end = nullptr;
      errno = 0;
      const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
      // strtoull accepts a minus sign and wraps the value, so a leading one is refused by hand.
      // The test of *end catches trailing text as in "12x", and ERANGE a number too large for the
      // type, which is why errno is cleared first.
      if (v.empty() || v[0] == '-' || !end || *end || errno == ERANGE) {
        error = "--seed: \"" + v + "\" is not a whole number";
        return false;
      }
      a.session.seed = n;
    } else if (k == "--dt" || k == "--seconds") {
      if (!value(v)) return false;
      char* end = nullptr;
      const double d = std::strtod(v.c_str(), &end);
      // Written as !(d >= 0) so that "nan" is refused too, since comparisons with it are false;
      // the upper bound refuses "inf".
      if (!end || *end || !(d >= 0) || d > 1e9) {
        error = k + ": \"" + v + "\" is not a valid number";
        return false;
      }
      if (k == "--dt") {
        // Zero is accepted for --seconds but not here, because the frame count is divided by dt.
        if (d <= 0 || d > 1) {
          error = "--dt must be between 0 and 1 second";
          return false;
        }
        a.dt = static_cast<float>(d);
      } else {
        a.seconds = static_cast<float>(d);
      }
    } else if (k == "--ads") {
      if (!value(v)) return false;
      if (!ParseDesktopAds(v, a.session.host.ads)) {
        error = "--ads: \"" + v + "\" is not none, simulate or fail";
        return false;
      }
    } else if (k == "--store-platform") {
      if (!value(v)) return false;
      if (v != "VIVO" && v != "MI" && v != "OPPO") {
        error = "--store-platform: \"" + v + "\" is not VIVO, MI or OPPO";
        return false;
      }
      a.session.host.platformName = v;
    } else if (k == "--enable-ad") {
      if (!value(v)) return false;
      if (v != "true" && v != "false") {
        error = "--enable-ad: \"" + v + "\" is not true or false";
        return false;
      }
      a.session.host.enableAD = v == "true";
    } else if (k == "--editor") {
      a.session.editor = true;
    } else if (k == "--log") {
      Log::SetKeepOn(true);
    } else if (k == "--help" || k == "-h") {
      std::cout << kUsage;
      // Ends the process at once, so options after --help are not looked at.
      std::exit(0);
    } else {
      error = "unknown option \"" + k + "\"";
      return false;
    }
  }
  // Tested after the loop because either option may come last. At the default dt, --seconds 60
  // means 3600 frames and passes, while 2000000 would mean 1.2e8 and is refused.
  if (a.seconds / a.dt > kMaxFrames) {
    error = "--seconds: too many frames at this --dt";
    return false;
  }
  return true;
}

int RunHeadless(const Args& a) {
  SessionOptions o = a.session;
  o.lockstep = true;  // scripted runs repeat frame for frame
  GameSession session(o);
  std::string error;
  if (!session.Start(error)) {
    std::cerr << error << "\n";
    return 2;
  }
  int code = 0;
  if (!a.script.empty()) {
    // The script can be read only after Start, since its lines are checked against the running
    // engine's types.
    ScriptPlayer player(session, a.dt, std::cout);
    if (!player.Load(a.script, error)) {
      std::cerr << a.script << ": " << error << "\n";
      return 2;
    }
    code = player.RunAll();
  }
  // A script that failed keeps its code, and the extra seconds are skipped.
  if (code == 0) {
    const int frames = static_cast<int>(std::lround(static_cast<double>(a.seconds) / a.dt));
    for (int i = 0; i < frames && !session.engine().app().quitRequested(); ++i) {
      // No keys are pressed here, but the input is still moved on to a new frame first, as
      // ScriptPlayer::RunFrame does.
      session.engine().input().BeginFrame();
      session.Frame(a.dt);
    }
  }
  session.Shutdown();
  return code;
}

}  // namespace

int RunnerMain(int argc, char** argv) {
  Args a;
  std::string error;
  if (!Parse(argc, argv, a, error)) {
    std::cerr << error << "\n" << kUsage;
    return 2;
  }
  // Refused here and not ignored: RunHeadless reads neither stats nor screenshot, so the option
  // would silently do nothing.
  if (a.headless && a.stats) {
    std::cerr << "--stats counts what the window draws; leave out --headless\n" << kUsage;
    return 2;
  }
  if (a.headless && !a.screenshot.empty()) {
    std::cerr << "--screenshot needs the window; leave out --headless\n" << kUsage;
    return 2;
  }
  if (a.headless) return RunHeadless(a);
#if YW_HAVE_WINDOW
  WindowOptions w;
  // a.dt is not handed over: the fixed frame time applies to headless runs.
  w.scene = a.session.scene;
  w.storePath = a.session.storePath;
  w.assetsDir = a.session.assetsDir;
  w.newStore = a.session.newStore;
  w.seed = a.session.seed;
  w.screenshot = a.screenshot;
  w.script = a.script;
  w.seconds = a.seconds;
  w.host = a.session.host;
  w.stats = a.stats;
  w.showNavMesh = a.showNavMesh;
  w.editor = a.session.editor;
  w.orientation = a.session.orientation;
  return RunWindow(w);
#else
  std::cerr << "this build has no window; run with --headless\n";
  return 2;
#endif
}

}  // namespace yw
