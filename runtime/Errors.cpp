/*
 * Throws EPlatformError with the first %s replaced; a format without one stays unchanged.
 */
#include "runtime/Errors.h"

void RaiseError(const char* format, const std::string& fileName) {
    std::string text(format);
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, fileName);
    throw EPlatformError(text);
}
