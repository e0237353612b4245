/*
 * Reads from the environment whether to keep picture information: yes, unless the variable is
 * exactly "0".
 */
#include "core/files/picture_information.h"

#include <cstdlib>
#include <cstring>

namespace core {

bool KeepPictureInformationFromEnvironment() {
    const char* value = std::getenv(kKeepPictureInformationVariable);
    return value == nullptr || std::strcmp(value, "0") != 0;
}

}  // namespace core
