#include <winregistry.h>

namespace sd {

void registerTillWindows() {}

}  // namespace sd
