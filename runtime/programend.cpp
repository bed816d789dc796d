#include "programend.h"

#include <cstdlib>

namespace rt {

void endProgram(int exitStatus, EndSteps& steps)
{
    steps.closeFiles();
    steps.leave(exitStatus);
    std::abort();  // leave() does not return
}

}  // namespace rt
