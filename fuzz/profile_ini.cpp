// Profile files of any content: every read stays in bounds, and a write
// reads back while the rest of the file survives.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_services.h"
#include "platform/profile.h"

namespace {

const std::string& WorkFile() {
    static const std::string path = FuzzScratchFolder() + "/f.ini";
    return path;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& file = WorkFile();
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    using namespace plat;
    char sections[4096];
    const DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", sections, sizeof sections, file.c_str());
    Check(n < sizeof sections);
    for (const char* s = sections; s < sections + n && *s; s += std::strlen(s) + 1) {
        char keys[4096];
        const DWORD k = GetPrivateProfileStringA(s, nullptr, "", keys, sizeof keys, file.c_str());
        Check(k < sizeof keys);
        for (const char* key = keys; key < keys + k && *key; key += std::strlen(key) + 1) {
            char value[64];
            Check(GetPrivateProfileStringA(s, key, "d", value, sizeof value, file.c_str()) < sizeof value);
            GetPrivateProfileIntA(s, key, 7, file.c_str());
        }
    }
    char small[3];
    // The default cut to the buffer, or whatever value the data gives "b".
    Check(GetPrivateProfileStringA("a", "b", "default", small, sizeof small, file.c_str()) <= 2);

    // A write must read back, and a key of another section must keep its value.
    char before[64] = "";
    const bool haveOther = n > 0 && std::strcmp(sections, "Fuzz") != 0;
    char firstKey[256] = "";
    if (haveOther) {
        char keys[4096];
        const DWORD k = GetPrivateProfileStringA(sections, nullptr, "", keys, sizeof keys, file.c_str());
        if (k > 0 && std::strlen(keys) < sizeof firstKey) {
            std::strcpy(firstKey, keys);
            GetPrivateProfileStringA(sections, firstKey, "", before, sizeof before, file.c_str());
        }
    }
    if (WritePrivateProfileStringA("Fuzz", "Key", "Value", file.c_str())) {
        char value[16];
        GetPrivateProfileStringA("fuzz", "KEY", "", value, sizeof value, file.c_str());
        Check(std::strcmp(value, "Value") == 0);
        if (firstKey[0] && std::strpbrk(sections, "]") == nullptr) {
            char after[64] = "";
            GetPrivateProfileStringA(sections, firstKey, "", after, sizeof after, file.c_str());
            // The same section name may also be "Fuzz" in another case.
            if (strcasecmp(sections, "fuzz") != 0) Check(std::strcmp(before, after) == 0);
        }
    }
    return 0;
}
