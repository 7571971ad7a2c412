#include "platform/PrivateProfile.h"

namespace kvplat {

uint32_t GetPrivateProfileString(const char*, const char*, const char* def, char* buffer, uint32_t size,
                                 const char*) {
    if (!buffer || size == 0)
        return 0;
    buffer[0] = 0;
    (void)def;
    return 0;
}

int32_t GetPrivateProfileInt(const char*, const char*, int32_t def, const char*) { return def; }

bool WritePrivateProfileString(const char*, const char*, const char*, const char*) { return false; }

}  // namespace kvplat
