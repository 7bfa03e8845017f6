// Replay files: any bytes parse into commands or a clear error, and the
// commands parsed keep to their ranges.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<plat::replay::Command> commands;
    std::string error;
    // A failed parse must give an error that starts with "line ", since rfind at position 0 tests
    // a prefix.
    if (!plat::replay::Parse(text, &commands, &error)) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    // Command lines must rise strictly, so the first one is at least 1.
    int lastLine = 0;
    for (const auto& c : commands) {
        if (c.line <= lastLine) std::abort();
        lastLine = c.line;
        switch (c.kind) {
            case plat::replay::Command::Wait:
                if (c.a < 0) std::abort();
                break;
            case plat::replay::Command::Move:
            case plat::replay::Command::Click:
            case plat::replay::Command::DoubleClick:
            case plat::replay::Command::Clicks:
                // Clicks needs a count from 1 to 100 and a gap that is not negative, and every
                // pointer kind keeps both coordinates in the signed 16-bit range.
                if (c.kind == plat::replay::Command::Clicks && (c.count < 1 || c.count > 100 || c.apart < 0)) std::abort();
                if (c.a < -32768 || c.a > 32767 || c.b < -32768 || c.b > 32767) std::abort();
                break;
            case plat::replay::Command::Key:
                // The key code must lie from 1 to 255.
                if (c.vk == 0 || c.vk > 0xFF) std::abort();
                break;
            case plat::replay::Command::Shot:
                // A shot needs a name.
                if (c.text.empty()) std::abort();
                break;
            default:
                break;
        }
    }
    return 0;
}
