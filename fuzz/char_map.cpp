// Fuzz target: a character map read from arbitrary stored data, then used to
// convert text and to build sort kinds. Every index the data holds must stay
// inside the map's tables.
#include <cstddef>
#include <cstdint>

#include "core/QMCArchive.h"
#include "core/QMCSortKind.h"
#include "core/QMCTextKind.h"
#include "core/QMCUnicodeChar.h"

namespace {

std::uint16_t Upper(std::uint16_t c, std::intptr_t) { return ToUpper16(c); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QMCArchive archive(data, static_cast<std::uint32_t>(size));
    QMCCharMapKind map;
    if (!map.Read(archive)) {
        return 0;
    }
    char text[256];
    for (int i = 0; i < 255; ++i) {
        text[i] = static_cast<char>(i + 1);
    }
    text[255] = '\0';
    for (char* p = text; *p != '\0'; p += map.CharLength(p)) {
        map.ToUpper(p);
        map.ToLower(p);
        map.TranslateChar(p);
        map.TranslateCharBack(p);
    }
    for (int i = 0; i < 256; ++i) {
        std::uint16_t partner = 0;
        std::uint16_t back = 0;
        map.GetPair(i, partner, back);
        (void)map.FromUnicode(map.ToUnicode(static_cast<std::uint16_t>(i)));
        map.SetEntry(map.GetWindowsColumn(), i, partner, 0);
        map.SetPair(map.GetWindowsColumn(), partner, back);
    }
    QMCSortKindFromKind keys(map, &Upper);
    (void)keys.FoldString(text);
    QMCTextKindChain chain(map);
    (void)chain.Compare(text, "abc");
    return 0;
}
