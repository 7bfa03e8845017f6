// Code-page calls over the generated tables of platform/codepage_tables.cpp.
#include "platform/codepages.h"

#include <cstdint>
#include <vector>

#include "platform/codepage_tables.h"
#include "platform/font_internal.h"

namespace plat {

namespace {

// A linear search of the generated table. Null means the code page is unknown, and SetACP,
// IsValidCodePage and IsDBCSLeadByteEx all rely on that.
const cpdata::CodePageData* FindCodePage(UINT codePage) {
    for (int i = 0; i < cpdata::kCodePageCount; ++i) {
        if (cpdata::kCodePages[i].codePage == codePage) {
            return &cpdata::kCodePages[i];
        }
    }
    return nullptr;
}

// Set during static initialization. The calls below read g_Current without a null check, so they
// depend on 1252 being in the table.
const cpdata::CodePageData* g_Current = FindCodePage(1252);

// The partner of a double-byte code in a sorted pair list, or the code itself.
unsigned short FindPair(const unsigned short* pairs, int count, unsigned short code) {
    // The pairs lie flat: entry mid has its key at 2*mid and its partner at 2*mid+1. With count 0,
    // hi is -1, the loop never runs and the code comes back unchanged.
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        unsigned short key = pairs[2 * mid];
        if (key == code) {
            return pairs[2 * mid + 1];
        }
        if (key < code) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return code;
}

DWORD ChangeCase(LPSTR text, DWORD length, bool upper) {
    if (text == nullptr) {
        return 0;
    }
    // Each table is chosen once from the direction. A single-byte code page then goes through the
    // 256-entry table, and a double-byte character goes through the pair search.
    const cpdata::CodePageData* cp = g_Current;
    const unsigned char* single = upper ? cp->upper : cp->lower;
    const unsigned short* pairs = upper ? cp->pairsUp : cp->pairsLow;
    int pairCount = upper ? cp->pairsUpCount : cp->pairsLowCount;
    DWORD i = 0;
    while (i < length) {
        auto b = static_cast<unsigned char>(text[i]);
        if (cp->lead[b]) {
            if (i + 1 >= length) {
                break;  // a lead byte without its trail byte stays as it is
            }
            // The lead byte is the high half. For example, bytes 0x82 0x60 become code 0x8260, and
            // the mapped code is written back high byte first.
            auto code = static_cast<unsigned short>((b << 8) | static_cast<unsigned char>(text[i + 1]));
            unsigned short mapped = FindPair(pairs, pairCount, code);
            text[i] = static_cast<char>(mapped >> 8);
            text[i + 1] = static_cast<char>(mapped & 0xFF);
            i += 2;
        } else {
            text[i] = static_cast<char>(single[b]);
            i += 1;
        }
    }
    // The answer is always length, even when a final lead byte stops the walk one byte early. Null
    // text answers 0.
    return length;
}

}  // namespace

UINT GetACP() { return g_Current->codePage; }

BOOL SetACP(UINT codePage) {
    const cpdata::CodePageData* cp = FindCodePage(codePage);
    if (cp == nullptr) {
        return FALSE;
    }
    g_Current = cp;
    return TRUE;
}

BOOL IsValidCodePage(UINT codePage) { return FindCodePage(codePage) != nullptr ? TRUE : FALSE; }

// Only the current code page is consulted. IsDBCSLeadByteEx answers FALSE for an unknown code page
// instead of failing.
BOOL IsDBCSLeadByte(BYTE byte) { return g_Current->lead[byte] ? TRUE : FALSE; }

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte) {
    const cpdata::CodePageData* cp = FindCodePage(codePage);
    return (cp != nullptr && cp->lead[byte]) ? TRUE : FALSE;
}

LPSTR CharNextA(LPCSTR p) {
    if (p == nullptr) {
        return nullptr;
    }
    // The cast drops const only so the pointer can be handed back as LPSTR. Nothing is written
    // through it.
    char* q = const_cast<char*>(p);
    if (*q == '\0') {
        return q;
    }
    // A lead byte just before the NUL steps by one only, so the caller never walks past the
    // terminator.
    if (g_Current->lead[static_cast<unsigned char>(*q)] && q[1] != '\0') {
        return q + 2;
    }
    return q + 1;
}

DWORD CharUpperBuffA(LPSTR text, DWORD length) { return ChangeCase(text, length, true); }

DWORD CharLowerBuffA(LPSTR text, DWORD length) { return ChangeCase(text, length, false); }

std::string AnsiToUtf8(const char* text, int count) {
    std::string out;
    // Each character decoded from the current code page is encoded as UTF-8. For example, U+00E9
    // gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
    for (const detail::TextChar& c : detail::DecodeText(GetACP(), text, count)) {
        const std::uint32_t u = c.unicode;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18));
            out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

namespace {

// The code points of UTF-8 text; a byte that starts no well-formed
// character (a stray continuation, an overlong or cut-off sequence, a
// surrogate) is skipped.
std::vector<std::uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<std::uint32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int more = 0;
        std::uint32_t u = 0;
        std::uint32_t least = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // The lead byte sets the number of continuation bytes and the least value that length may
        // carry. So the overlong C0 80 builds u = 0, which is below 0x80, and is dropped.
        if ((b & 0xE0) == 0xC0) {
            more = 1;
            u = b & 0x1Fu;
            least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            more = 2;
            u = b & 0x0Fu;
            least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            more = 3;
            u = b & 0x07u;
            least = 0x10000;
        } else {
            ++i;
            continue;
        }
        // All `more` continuation bytes must lie inside the text and have the form 10xxxxxx, or
        // the sequence counts as cut off.
        bool whole = i + static_cast<std::size_t>(more) < text.size();
        for (int k = 1; whole && k <= more; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) whole = false;
            else u = (u << 6) | (c & 0x3Fu);
        }
        if (!whole || u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
            // Only one byte is skipped on failure, so the bytes after it are examined again as
            // possible starts.
            ++i;
            continue;
        }
        out.push_back(u);
        i += static_cast<std::size_t>(more) + 1;
    }
    return out;
}

}  // namespace

std::string Utf8ToAnsi(const std::string& text) {
    const UINT cp = GetACP();
    std::string out;
    // A reverse lookup by trial. For each non-ASCII code point, every byte from 0x80 up is decoded
    // (in a double-byte page, every lead byte with each trail from 0x40), and the first match is
    // kept. A code point that nothing matches adds no bytes.
    for (const std::uint32_t u : DecodeUtf8(text)) {
        if (u < 0x80) {
            out += static_cast<char>(u);
            continue;
        }
        // (What the tables give for a byte that stands for nothing.)
        if (u == 0xFFFD || u == 0xFFFF) continue;
        // The code page's byte (or lead and trail bytes) that decodes to it.
        bool found = false;
        for (int b = 0x80; b < 0x100 && !found; ++b) {
            const char one = static_cast<char>(b);
            if (IsDBCSLeadByteEx(cp, static_cast<BYTE>(b))) {
                for (int t = 0x40; t < 0x100 && !found; ++t) {
                    const char two[2] = {one, static_cast<char>(t)};
                    const std::vector<detail::TextChar> c = detail::DecodeText(cp, two, 2);
                    // The two bytes must form one character that uses both of them; a lead byte
                    // followed by a trail that decodes on its own does not count.
                    if (c.size() == 1 && c[0].bytes == 2 && c[0].unicode == u) {
                        out.append(two, 2);
                        found = true;
                    }
                }
                // A lead byte is never tried on its own as a single-byte character.
                continue;
            }
            const std::vector<detail::TextChar> c = detail::DecodeText(cp, &one, 1);
            if (c.size() == 1 && c[0].unicode == u) {
                out += one;
                found = true;
            }
        }
    }
    return out;
}

}  // namespace plat
