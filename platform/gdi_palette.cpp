// Logical palettes and the emulated system palette: realisation into the
// screen record's palette, palette animation and nearest-colour queries.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/gdi_internal.h"

namespace plat {
namespace detail {

namespace {
// Compared by handle value. The palette may since have been deleted, so each use checks
// FindPalette before trusting this or g_Map.
HPALETTE g_Realised = nullptr;  // the palette realised in the foreground
// Indexed by logical index, giving a system slot 0..255.
std::vector<int> g_Map;         // its logical -> system indexes
// With SYSPAL_STATIC, slots 0–9 and 246–255 are kept from realisation and from animation.
UINT g_SysPalUse = SYSPAL_STATIC;

bool IsStaticSlot(int i) { return i < 10 || i >= 246; }

// The last realisation worked out: what it started from and what it made.
// A palette realised again onto the same screen colours (every picture a
// page loads realises the title's palette) takes that answer as it is.
struct LastRealisation {
    bool valid = false;
    UINT sysPalUse = 0;
    // A cached answer is reused only when the screen palette matches this exactly, flags included.
    std::array<PALETTEENTRY, 256> screenBefore{};
    std::vector<PALETTEENTRY> entries;
    std::array<PALETTEENTRY, 256> screenAfter{};
    std::vector<int> map;
};
LastRealisation g_Last;

// Compares peFlags too, unlike the change counts below, which compare RGB only.
bool SameColours(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue && a.peFlags == b.peFlags;
}
bool SameEntries(const PALETTEENTRY* a, const PALETTEENTRY* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!SameColours(a[i], b[i])) return false;
    return true;
}
}  // namespace

// The realised palette answers from g_Map. Otherwise, an unknown palette falls back to the default
// palette, and an out-of-range index gives 0. PC_EXPLICIT entries name their system slot in peRed.
// Other entries take their own slot when it holds the same RGB, and the nearest system colour
// otherwise.
int SystemIndexOf(HPALETTE palette, int li) {
    if (palette != nullptr && palette == g_Realised && FindPalette(g_Realised) != nullptr && li >= 0 &&
        li < static_cast<int>(g_Map.size())) {
        return g_Map[li];
    }
    const PaletteObj* pal = FindPalette(palette);
    if (pal == nullptr) pal = FindPalette(DefaultPalette());
    if (li < 0 || li >= static_cast<int>(pal->entries.size())) return 0;
    const PALETTEENTRY& e = pal->entries[li];
    const auto& sys = GetScreen().palette;
    if (e.peFlags & PC_EXPLICIT) return e.peRed;
    // Default-palette indexes 0–9 are slots 0–9, and the others start at 246. For example, 10 →
    // 246 and 19 → 255.
    if (pal->stock) return li < 10 ? li : 236 + li;  // the default palette is the static colours
    // Not realised: the nearest colour of the system palette, its own slot first.
    if (li < 256 && sys[li].peRed == e.peRed && sys[li].peGreen == e.peGreen && sys[li].peBlue == e.peBlue) return li;
    return NearestIndex(sys.data(), 256, e.peRed, e.peGreen, e.peBlue);
}

}  // namespace detail

using namespace detail;

// Needs version 0x300 and at least one entry. The entries are copied, so the caller's LOGPALETTE
// can go afterwards.
HPALETTE CreatePalette(const LOGPALETTE* lp) {
    if (lp == nullptr || lp->palVersion != 0x300 || lp->palNumEntries == 0) return nullptr;
    auto p = std::make_unique<PaletteObj>();
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return reinterpret_cast<HPALETTE>(Register(std::move(p)));
}

// The flag is stored in the current DC state (so SaveDC/RestoreDC carry it). RealizePalette
// consults it.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr || FindPalette(palette) == nullptr) return nullptr;
    HGDIOBJ prev = SelectObject(hdc, palette);
    dc->st.paletteBackground = forceBackground != FALSE;
    return reinterpret_cast<HPALETTE>(prev);
}

// Answers the number of system slots whose RGB changed. Memory DCs, stock palettes and a missing
// palette answer 0 without touching the screen.
UINT RealizePalette(HDC hdc) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr) return GDI_ERROR;
    HPALETTE h = reinterpret_cast<HPALETTE>(dc->st.palette);
    PaletteObj* pal = FindPalette(h);
    if (pal == nullptr || pal->stock || dc->kind == DcObj::Memory) return 0;
    const bool haveForeground = g_Realised != nullptr && FindPalette(g_Realised) != nullptr;
    // This applies only while another palette is realised in the foreground and still exists;
    // otherwise a background palette is realised as usual.
    if (dc->st.paletteBackground && haveForeground && g_Realised != h) {
        return 0;  // a background palette maps onto the colours already there
    }
    Screen& scr = GetScreen();
    // A cache hit requires the same system-palette use, the same screen colours beforehand and the
    // same entries. SetPaletteEntries or AnimatePalette changing the entries therefore forces a
    // full realisation.
    if (g_Last.valid && g_Last.sysPalUse == g_SysPalUse && g_Last.entries.size() == pal->entries.size() &&
        SameEntries(g_Last.screenBefore.data(), scr.palette.data(), 256) &&
        SameEntries(g_Last.entries.data(), pal->entries.data(), pal->entries.size())) {
        UINT changed = 0;
        for (int s = 0; s < 256; ++s) {
            const auto& a = scr.palette[s];
            const auto& b = g_Last.screenAfter[s];
            if (a.peRed != b.peRed || a.peGreen != b.peGreen || a.peBlue != b.peBlue) ++changed;
        }
        scr.palette = g_Last.screenAfter;
        if (changed) scr.Touch();
        g_Realised = h;
        g_Map = g_Last.map;
        return changed;
    }
    // The cache is refilled as the work proceeds and marked valid only once the new map is stored.
    g_Last.valid = false;
    g_Last.sysPalUse = g_SysPalUse;
    g_Last.screenBefore = scr.palette;
    g_Last.entries = pal->entries;
    std::array<PALETTEENTRY, 256> sys = scr.palette;
    std::array<bool, 256> used{};
    // At the start, only the protected static slots count as taken.
    for (int i = 0; i < 256; ++i) used[i] = IsStaticSlot(i) && g_SysPalUse == SYSPAL_STATIC;
    const int n = static_cast<int>(pal->entries.size());
    std::vector<int> map(n, 0);
    std::vector<bool> placed(n, false);
    // Explicit entries and entries that collapse onto a static colour first.
    for (int i = 0; i < n; ++i) {
        const PALETTEENTRY& e = pal->entries[i];
        if (e.peFlags & PC_EXPLICIT) {
            map[i] = e.peRed;
            placed[i] = true;
        } else if ((e.peFlags & (PC_NOCOLLAPSE | PC_RESERVED)) == 0) {
            for (int s = 0; s < 256; ++s) {
                if (used[s] && sys[s].peRed == e.peRed && sys[s].peGreen == e.peGreen && sys[s].peBlue == e.peBlue) {
                    map[i] = s;
                    placed[i] = true;
                    break;
                }
            }
        }
    }
    // The others take their own slot when it is free (so a palette laid out
    // around the static colours is realised one to one), then the rest the
    // next free slot.
    for (int i = 0; i < n && i < 256; ++i) {
        if (placed[i] || used[i]) continue;
        const PALETTEENTRY& e = pal->entries[i];
        used[i] = true;
        sys[i] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
        map[i] = i;
        placed[i] = true;
    }
    for (int i = 0; i < n; ++i) {
        if (placed[i]) continue;
        const PALETTEENTRY& e = pal->entries[i];
        int slot = -1;
        for (int s = 0; s < 256; ++s) {
            if (!used[s]) {
                slot = s;
                break;
            }
        }
        // All 256 slots are taken, so the entry maps to the nearest colour as built so far, which
        // may be another entry's slot.
        if (slot < 0) {
            map[i] = NearestIndex(sys.data(), 256, e.peRed, e.peGreen, e.peBlue);
            continue;
        }
        used[slot] = true;
        sys[slot] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
        map[i] = slot;
    }
    // Counts slots whose RGB differs from the screen before, which is the value RealizePalette
    // returns.
    UINT changed = 0;
    for (int s = 0; s < 256; ++s) {
        const auto& a = scr.palette[s];
        const auto& b = sys[s];
        if (a.peRed != b.peRed || a.peGreen != b.peGreen || a.peBlue != b.peBlue) ++changed;
    }
    scr.palette = sys;
    if (changed) scr.Touch();
    g_Realised = h;
    g_Map = std::move(map);
    g_Last.screenAfter = sys;
    g_Last.map = g_Map;
    g_Last.valid = true;
    return changed;
}

// Only PC_RESERVED entries change, and the loop stops at the palette's end. The screen is updated
// only when this palette is the realised one, and never in a protected static slot. Answers TRUE
// even when nothing changed.
BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    PaletteObj* pal = FindPalette(palette);
    if (pal == nullptr || entries == nullptr) return FALSE;
    const bool realised = palette == g_Realised;
    Screen& scr = GetScreen();
    bool touched = false;
    for (UINT k = 0; k < count; ++k) {
        const UINT i = start + k;
        if (i >= pal->entries.size()) break;
        PALETTEENTRY& e = pal->entries[i];
        if ((e.peFlags & PC_RESERVED) == 0) continue;
        e.peRed = entries[k].peRed;
        e.peGreen = entries[k].peGreen;
        e.peBlue = entries[k].peBlue;
        if (realised && i < g_Map.size()) {
            const int s = g_Map[i];
            if (s >= 0 && s < 256 && !(IsStaticSlot(s) && g_SysPalUse == SYSPAL_STATIC)) {
                scr.palette[s] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
                touched = true;
            }
        }
    }
    if (touched) scr.Touch();
    return TRUE;
}

// A null buffer asks for the entry count. Copies are clipped to the palette; for example, 16
// entries with start 10 and count 20 copy 6.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    PaletteObj* pal = FindPalette(palette);
    if (pal == nullptr) return 0;
    const UINT n = static_cast<UINT>(pal->entries.size());
    if (entries == nullptr) return n;
    if (start >= n) return 0;
    const UINT k = std::min(count, n - start);
    std::copy(pal->entries.begin() + start, pal->entries.begin() + start + k, entries);
    return k;
}

// Only the logical palette changes. The screen follows at the next RealizePalette, which misses
// the cache because the entries now differ.
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    PaletteObj* pal = FindPalette(palette);
    if (pal == nullptr || pal->stock || entries == nullptr) return 0;
    const UINT n = static_cast<UINT>(pal->entries.size());
    if (start >= n) return 0;
    const UINT k = std::min(count, n - start);
    std::copy(entries, entries + k, pal->entries.begin() + start);
    return k;
}

// Allows 1 to 1024 entries. Entries added by growing are all zero.
BOOL ResizePalette(HPALETTE palette, UINT count) {
    PaletteObj* pal = FindPalette(palette);
    if (pal == nullptr || pal->stock || count == 0 || count > 1024) return FALSE;
    pal->entries.resize(count);
    return TRUE;
}

// The DC is not consulted. A null buffer asks for the size of the system palette, always 256.
UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* entries) {
    if (entries == nullptr) return 256;
    if (start >= 256) return 0;
    const UINT k = std::min(count, 256 - start);
    const auto& sys = GetScreen().palette;
    for (UINT i = 0; i < k; ++i) entries[i] = sys[start + i];
    return k;
}

// A PALETTEINDEX value (high byte 1) takes its low 16 bits, and an out-of-range index gives 0. Any
// other form is matched by its RGB bytes.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF c) {
    PaletteObj* pal = FindPalette(palette);
    if (pal == nullptr || pal->entries.empty()) return CLR_INVALID;
    if ((c >> 24) == 0x01) {
        const UINT i = c & 0xFFFF;
        return i < pal->entries.size() ? i : 0;
    }
    return static_cast<UINT>(NearestIndex(pal->entries.data(), static_cast<int>(pal->entries.size()), GetRValue(c),
                                          GetGValue(c), GetBValue(c)));
}

// A DC with no surface gets just the resolved RGB. Otherwise the colour is turned into the value
// the surface would store and back, so the answer is what drawing would actually show.
COLORREF GetNearestColor(HDC hdc, COLORREF c) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr) return CLR_INVALID;
    Surface s;
    if (!MakeSurface(dc, &s)) return ResolveRgb(dc, c);
    return ValueRgb(s, ColourValue(dc, s, c));
}

// Only the two known values are accepted, and the previous one is returned. The change shows at
// the next realisation, and the cache is keyed on it.
UINT SetSystemPaletteUse(HDC, UINT use) {
    if (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC) return SYSPAL_ERROR;
    const UINT prev = g_SysPalUse;
    g_SysPalUse = use;
    return prev;
}

UINT GetSystemPaletteUse(HDC) { return g_SysPalUse; }

}  // namespace plat
