/*
 * Builds a throwaway assets folder and checks how the order of scenes comes out of it. The same
 * folder serves two passes: first with a build_list.txt, then without one, when a GameSession is
 * also started to show that it opens the first scene. The process id in the folder name keeps
 * parallel runs apart.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/session/GameSession.h"
#include "platform/core/Log.h"

namespace yw {
namespace {

namespace fs = std::filesystem;

TEST(BuildList, ListedScenesComeFirstInTheirOrderThenTheRestAlphabetically) {
  Log::SetEcho(false);
  // Emptied first so that the "Ghost" line looked for below can come just from this test.
  Log::ClearHistory();
  const fs::path dir = fs::temp_directory_path() / ("yw_build_list_" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  for (const char* name : {"Menu", "Game", "Beta", "Alpha", "Start"})
    std::ofstream(dir / "scenes" / (std::string(name) + ".json")) << R"({"objects": []})";
  // Covers an indented name with a trailing comment, a blank line, a scene without a file and a
  // repeat: Menu stays at its first place, and Ghost is dropped.
  std::ofstream(dir / "scenes" / "build_list.txt")
      << "# the game starts here\nStart\n  Menu  # spaces and comments\n\nGhost\nMenu\nGame\n";
  EXPECT_EQ(ReadBuildList(dir.string()),
            (std::vector<std::string>{"Start", "Menu", "Game", "Alpha", "Beta"}));
  EXPECT_TRUE(Log::Contains("\"Ghost\" has no file"));

  // Without a list file every scene is listed alphabetically; the session
  // starts in the first one unless told otherwise.
  fs::remove(dir / "scenes" / "build_list.txt");
  EXPECT_EQ(ReadBuildList(dir.string()).front(), "Alpha");
  SessionOptions o;
  o.assetsDir = dir.string();
  o.storePath = (dir / "s.db").string();
  GameSession session(o);
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  EXPECT_EQ(session.engine().activeScene(), "Alpha");
  EXPECT_EQ(session.engine().app().streamingAssetsPath(), fs::absolute(dir).string());
  session.Shutdown();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace yw
