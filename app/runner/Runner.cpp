#include "app/runner/Runner.h"
namespace yw {
int RunnerMain(int, char**) { return 0; }
}  // namespace yw
