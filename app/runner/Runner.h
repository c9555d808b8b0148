#pragma once
namespace yw {
// Entry point of the yardwork executable (window or --headless).
int RunnerMain(int argc, char** argv);
}  // namespace yw
