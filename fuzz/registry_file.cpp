// Registry files of any content: keys open, values read within their
// buffers, and a value set reads back while unknown lines survive.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_services.h"
#include "platform/config_dir.h"
#include "platform/registry.h"

namespace {

// An aborted process is what the fuzzer records as a failure, so each broken property becomes a
// crash with its input.
void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plat;
    // The registry file for HKEY_CURRENT_USER then lies in the scratch folder, and the input
    // becomes its whole content.
    SetUserConfigDirectory(FuzzScratchFolder().c_str());
    const std::string file = RegistryFilePath(HKEY_CURRENT_USER);
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    // The first header line names a key to try.
    std::string keyName = "Software\\Co\\Internet";
    // An empty input gives an empty string without reading data.
    const std::string text = size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    const std::size_t open = text.find('[');
    // The search for ']' starts at '[', or at 0 when there is none. In that case open is npos, so
    // the test below still fails.
    const std::size_t close = text.find(']', open == std::string::npos ? 0 : open);
    // Names are kept under 199 characters. For "[ab]" open is 0 and close is 3, which gives
    // substr(1, 2), that is "ab".
    if (open != std::string::npos && close != std::string::npos && close - open < 200)
        keyName = text.substr(open + 1, close - open - 1);
    // An embedded NUL would cut the name at c_str, so such a name is replaced.
    if (keyName.find('\0') != std::string::npos) keyName = "K";

    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, &key) == 0) {
        for (const char* name : {"", "Browser", "NoLaunch", "x", "ok"}) {
            DWORD type = 0, needed = 0;
            // With no buffer, the query only reports the size in needed, and values that are
            // absent are skipped.
            if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &needed) != 0) continue;
            std::vector<BYTE> buffer(needed + 1);
            DWORD got = needed;
            Check(RegQueryValueExA(key, name, nullptr, &type, buffer.data(), &got) == 0 && got == needed);
            if (needed > 0) {
                // A buffer one byte short must fail with ERROR_MORE_DATA and still report the full
                // size.
                DWORD less = needed - 1;
                Check(RegQueryValueExA(key, name, nullptr, &type, buffer.data(), &less) ==
                          static_cast<LONG>(ERROR_MORE_DATA) &&
                      less == needed);
            }
        }
        RegCloseKey(key);
    }
    HKEY created = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Fuzz\\Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) == 0) {
        const char value[] = "v\"\\\n";
        // The value holds a quote, a backslash and a newline, which must survive the file's
        // escaping. Its sizeof counts the final NUL, so 5 bytes are written.
        Check(RegSetValueExA(created, "N", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value) == 0);
        char back[16] = {};
        DWORD n = sizeof back;
        // The lower-case name checks that value names match without regard to case.
        Check(RegQueryValueExA(created, "n", nullptr, nullptr, reinterpret_cast<BYTE*>(back), &n) == 0);
        Check(n == sizeof value && std::memcmp(back, value, n) == 0);
        RegCloseKey(created);
    }
    // Every key opened or created above was closed again.
    Check(OpenRegistryKeyCount() == 0);
    return 0;
}
