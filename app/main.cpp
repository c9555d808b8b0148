// yardwork: the player's game in a window, or --headless for scripted runs.
#include "app/runner/Runner.h"

int main(int argc, char** argv) {
  return yw::RunnerMain(argc, argv);
}
