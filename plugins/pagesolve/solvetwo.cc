// The group solver's pass over a stack with two right-hand sides per page, in a file of its
// own so that the passes compile side by side.
#include "plugins/pagesolve/stackpaged.h"

namespace numplug {

void solvetwo(const stackpass& p, std::ptrdiff_t m, std::ptrdiff_t n) { solvepass<2>(p, m, n); }

}  // namespace numplug
