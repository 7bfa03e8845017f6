// Code-page calls over the generated tables of platform/codepage_tables.cpp.
#include "platform/codepages.h"

#include "platform/codepage_tables.h"
#include "platform/font_internal.h"

namespace plat {

namespace {

const cpdata::CodePageData* FindCodePage(UINT codePage) {
    for (int i = 0; i < cpdata::kCodePageCount; ++i) {
        if (cpdata::kCodePages[i].codePage == codePage) {
            return &cpdata::kCodePages[i];
        }
    }
    return nullptr;
}

const cpdata::CodePageData* g_Current = FindCodePage(1252);

// The partner of a double-byte code in a sorted pair list, or the code itself.
unsigned short FindPair(const unsigned short* pairs, int count, unsigned short code) {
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

BOOL IsDBCSLeadByte(BYTE byte) { return g_Current->lead[byte] ? TRUE : FALSE; }

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte) {
    const cpdata::CodePageData* cp = FindCodePage(codePage);
    return (cp != nullptr && cp->lead[byte]) ? TRUE : FALSE;
}

LPSTR CharNextA(LPCSTR p) {
    if (p == nullptr) {
        return nullptr;
    }
    char* q = const_cast<char*>(p);
    if (*q == '\0') {
        return q;
    }
    if (g_Current->lead[static_cast<unsigned char>(*q)] && q[1] != '\0') {
        return q + 2;
    }
    return q + 1;
}

DWORD CharUpperBuffA(LPSTR text, DWORD length) { return ChangeCase(text, length, true); }

DWORD CharLowerBuffA(LPSTR text, DWORD length) { return ChangeCase(text, length, false); }

std::string AnsiToUtf8(const char* text, int count) {
    std::string out;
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

}  // namespace plat
