// pc::TimedWaitStarts: nothing to do on DOS (the host takes its screenshots there).
#include "platform/pc.h"

namespace pc {

void TimedWaitStarts() {}

}  // namespace pc
