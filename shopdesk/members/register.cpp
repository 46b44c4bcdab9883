#include <winregistry.h>

namespace sd {

void registerMembersWindows() {}

}  // namespace sd
