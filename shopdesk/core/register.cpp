#include "winregistry.h"

namespace sd {

void registerCoreWindows() {}

}  // namespace sd
