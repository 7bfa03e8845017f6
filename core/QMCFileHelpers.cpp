/*
 * Puts thin wrappers around the platform's file, timing, device-context and palette calls, and
 * adds the one dialogue around opening data files. OpenDataFile loops on OpenFile and sends each
 * failure code to a question box: Locate for a missing file, the drive-error messages for codes
 * 100 to 104, and UnopenedFileText for any other code. Each pass ends the loop unless the answer
 * is Retry. TellUnopenedFile shares that text but writes to standard error, once for each distinct
 * text. The file calls hold a QuietErrorMode for as long as they run.
 */
#include "core/QMCFileHelpers.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "core/QMCCoreServices.h"
#include "core/QMCErrorReport.h"
#include "core/QMCFindFile.h"
#include "core/QMCGeometry.h"
#include "core/QMCString.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/win_messages.h"

namespace {

// LocateDataFile; with `cdCheck` false the CD check is not offered again and
// a missing file goes straight to the question.
std::int32_t Locate(const char* name, bool cdCheck, bool* cdChecked) {
    // A wrong volume with the check still allowed runs the CD check once; a successful check
    // answers Retry so the caller opens the file again without a box.
    QMCDataDiscService& disc = DataDisc();
    if (disc.IsDataPathVolumeRight() == 0 && cdCheck) {
        // Set before the check runs, so a second miss after a successful check goes to the
        // question instead of looping on silent retries.
        if (cdChecked) *cdChecked = true;
        if (disc.CheckCdData()) return plat::IDRETRY;
    }
    return ErrorBoxAbortRetryIgnore(1001, name);
}

}  // namespace

plat::HFILE OpenDataFile(const char* name, plat::UINT style, std::int32_t* error) {
    // Holds the quiet error mode for the whole loop, boxes included, and puts the previous mode
    // back on return.
    plat::QuietErrorMode quiet;
    if (!name) name = "";
    plat::HFILE file = plat::HFILE_ERROR;
    bool cdChecked = false;
    std::int32_t answer = 0;
    do {
        answer = 0;  // every pass decides afresh; nothing carries over
        plat::OFSTRUCT of;
        file = plat::OpenFile(name, &of, style);
        const std::int32_t code = of.nErrCode;
        if (error) *error = code;
        // A handle, or a zero error code even without one, ends the loop with no question.
        if (file != plat::HFILE_ERROR || code == 0) break;
        switch (code) {
            case 2:
            case 3:
                // After a CD check that reported success, a file still missing
                // is asked about instead of being retried without end.
                if (!(style & plat::OF_EXIST)) answer = Locate(name, !cdChecked, &cdChecked);
                break;
            case 4: answer = ErrorBoxAbortRetryIgnore(1060, ShownFilePath(name).c_str()); break;
            // Code 20 is not asked about: answer 0 ends the loop and the failed handle is
            // returned.
            case 20: break;
            case 100:
            case 101:
            case 102:
            case 104:
                answer = ErrorBoxAbortRetryIgnore(FileErrorStringId(code), name);
                // Retry reads the drive's volume label before the next open. The label itself is
                // thrown away.
                if (answer == plat::IDRETRY) {
                    if (name[0]) {
                        QMCString label;
                        DataDisc().ReadVolumeLabel(name[0], label);
                    }
                } else if (answer == plat::IDIGNORE) {
                    // Ignore offers the drive-choice dialog. A chosen drive counts as Retry; a
                    // cancelled dialog falls back to the missing-file question, whose answer
                    // decides whether the loop goes on.
                    if (DataDisc().ChooseDriveDialog(2)) answer = plat::IDRETRY;
                    else
                        answer = ErrorBoxAbortRetryIgnore(1001, name);
                }
                break;
            // A file that is there but cannot be opened is named by its path
            // on this machine, with why, where the title's own name (its
            // drive letter) would say neither.
            default: answer = ErrorBoxAbortRetryIgnore(1018, UnopenedFileText(name, code).c_str()); break;
        }
    } while (answer == plat::IDRETRY);
    return file;
}

// A null name is passed on as the empty text, and the CD check is always offered here.
std::int32_t LocateDataFile(const char* name) { return Locate(name ? name : "", true, nullptr); }

std::string ShownFilePath(const char* name) {
    if (name == nullptr) name = "";
    const plat::NativePath native = plat::ResolvePath(name);
    // An empty resolved path means the name maps to nothing on this machine, so the name itself is
    // shown.
    return native.path.empty() ? std::string(name) : native.path;
}

std::string UnopenedFileText(const char* name, plat::DWORD error) {
    const std::string path = ShownFilePath(name);
    const plat::DWORD attributes = plat::GetFileAttributesA(name != nullptr ? name : "");
    // Checked before the error code, so a folder is named as a folder whatever code its open gave.
    if (attributes != plat::INVALID_FILE_ATTRIBUTES && (attributes & plat::FILE_ATTRIBUTE_DIRECTORY) != 0)
        return path + ", which is a folder, not a file";
    switch (error) {
        case plat::ERROR_ACCESS_DENIED: return path + ", which may not be read (access denied)";
        case plat::ERROR_TOO_MANY_OPEN_FILES: return path + ", which cannot be opened: too many files are open";
        case plat::ERROR_FILE_NOT_FOUND:
        case plat::ERROR_PATH_NOT_FOUND: return path + ", which is not there";
        default: return path + ", which cannot be opened (error " + std::to_string(error) + ")";
    }
}

void TellUnopenedFile(const char* name) {
    if (name == nullptr || name[0] == 0) return;
    plat::OFSTRUCT of;
    plat::DWORD error = 0;
    {
        plat::QuietErrorMode quiet;
        // An open that succeeds here returns at once; the probe is only for existence, and its
        // handle is not kept.
        if (plat::OpenFile(name, &of, plat::OF_READ | plat::OF_EXIST) != plat::HFILE_ERROR) return;
        error = of.nErrCode;
    }
    // Missing files are left to their owner, as the header says. Only a file that is there but
    // could not be opened is told.
    if (error == plat::ERROR_FILE_NOT_FOUND || error == plat::ERROR_PATH_NOT_FOUND) return;
    const std::string text = UnopenedFileText(name, error);
    static std::mutex lock;
    // Keyed by the whole text, path and reason, so the same file can be told again if its reason
    // changes. The mutex lets callers on several threads share the set.
    static std::set<std::string> told;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (!told.insert(text).second) return;
    }
    PW_DEBUG(Platform, "unable to open %s", text.c_str());
    std::fprintf(stderr, "pw32: unable to open %s\n", text.c_str());
    std::fflush(stderr);
}

QMCFlag FileExists(const char* nameOrPattern) {
    // Mask 0 means the default mask 0x21. The search handle closes when find goes out of scope.
    QMCFindFile find(nameOrPattern, 0);
    return find.FindFirst();
}

QMCFlag FileExists(const QMCBaseString& nameOrPattern) {
    const QMCString copy(nameOrPattern);
    return FileExists(copy.CStr());
}

plat::DWORD GetFileSizeOf(plat::HFILE file) { return plat::GetFileSize(file, nullptr); }

plat::LONG SeekFile(plat::HFILE file, plat::LONG offset, int origin) {
    plat::QuietErrorMode quiet;
    return plat::_llseek(file, offset, origin);
}

plat::LONG ReadFileBlock(plat::HFILE file, void* buffer, plat::LONG count, plat::DWORD* error) {
    plat::QuietErrorMode quiet;
    const plat::LONG n = plat::_hread(file, buffer, count);
    if (error) *error = plat::GetLastError();
    return n;
}

plat::LONG ReadFileHuge(plat::HFILE file, void* buffer, plat::LONG count, plat::DWORD* error) {
    plat::QuietErrorMode quiet;
    const plat::LONG n = plat::_hread(file, buffer, count);
    // Unlike ReadFileBlock, a successful read reports 0 rather than whatever GetLastError held.
    if (error) *error = n == -1 ? plat::GetLastError() : 0;
    return n;
}

plat::UINT ReadFileLong(plat::HFILE file, void* buffer, plat::UINT count, plat::DWORD* error) {
    plat::QuietErrorMode quiet;
    const plat::UINT n = plat::_lread(file, buffer, count);
    // _lread signals failure as HFILE_ERROR cast to unsigned, so that is the value compared.
    if (error) *error = n == static_cast<plat::UINT>(plat::HFILE_ERROR) ? plat::GetLastError() : 0;
    return n;
}

void CloseFile(plat::HFILE file) { plat::_lclose(file); }

plat::HMMIO MmioOpen(char* name, plat::MMIOINFO* info, plat::DWORD flags) {
    return plat::mmioOpenA(name, info, flags);
}

void QuitProgram() { MainFrameService().Quit(); }

void WaitMilliseconds(plat::DWORD milliseconds) {
    // Sleeping rather than spinning: no messages are handled either way, and
    // the headless clock moves only when asked to.
    const plat::DWORD start = plat::timeGetTime();
    for (;;) {
        const plat::DWORD elapsed = plat::timeGetTime() - start;
        if (elapsed >= milliseconds) break;
        // Sleeps only for what is left, then checks again in case the sleep came back early.
        plat::Sleep(milliseconds - elapsed);
    }
}

plat::DWORD GetTicks() { return plat::GetTickCount(); }

plat::HDC GetScreenDC() { return plat::GetDC(nullptr); }

QMCFlag ReleaseScreenDC(plat::HDC dc) { return plat::ReleaseDC(nullptr, dc) == 1 ? 1 : 0; }

std::int32_t MulDivRound(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) return -1;
    // The 64-bit product cannot overflow for any two 32-bit factors.
    std::int64_t product = static_cast<std::int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t num = product < 0 ? -product : product;
    const std::int64_t den = c < 0 ? -static_cast<std::int64_t>(c) : c;
    // Rounds on magnitudes, so halves go away from zero. For example, 3*1/2 gives (3+1)/2 = 2, and
    // -3*1/2 gives -2.
    std::int64_t q = (num + den / 2) / den;
    if (negative) q = -q;
    // The range test runs on the 64-bit quotient, before it is narrowed.
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<std::int32_t>(q);
}

std::int32_t TwipsToDeviceUnits(std::int32_t twips, plat::HDC dc) {
    plat::HDC use = dc ? dc : GetScreenDC();
    int d = plat::GetDeviceCaps(use, plat::LOGPIXELSY);
    // Only a context fetched here is released; a caller's context stays with the caller.
    if (!dc) ReleaseScreenDC(use);
    // For example, 1440 twips at 96 dpi become 72 units, and 300 twips at 150 dpi give
    // 300*150/1440 = 31.25, rounded to 31.
    if (d == 96 || d == 120) d = 72;
    return MulDivRound(twips, d, 1440);
}

plat::COLORREF NearestPaletteColour(plat::HDC dc, plat::COLORREF colour) {
    plat::HPALETTE palette = dc ? MainFrameService().Palette() : nullptr;
    if (!palette) return colour;
    // Selected as a background palette and put back afterwards, so the context's palette is left
    // as it was.
    plat::HPALETTE old = plat::SelectPalette(dc, palette, plat::TRUE);
    // Bit 0x02000000 makes the value palette-relative, so GetNearestColor looks it up among the
    // selected palette's entries.
    const plat::COLORREF found = plat::GetNearestColor(dc, 0x02000000u | (colour & 0x00FFFFFFu));
    if (old) plat::SelectPalette(dc, old, plat::TRUE);
    return found;
}

void FillRectColour(plat::HDC dc, const plat::RECT& rect, plat::COLORREF colour) {
    if (!dc) return;
    const plat::COLORREF c = NearestPaletteColour(dc, colour);
    plat::HBRUSH brush = plat::CreateSolidBrush(c);
    // The pen has the same colour as the brush, so Rectangle's outline matches its fill.
    plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, c);
    plat::HGDIOBJ oldBrush = brush ? plat::SelectObject(dc, reinterpret_cast<plat::HGDIOBJ>(brush)) : nullptr;
    plat::HGDIOBJ oldPen = pen ? plat::SelectObject(dc, reinterpret_cast<plat::HGDIOBJ>(pen)) : nullptr;
    plat::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    // The old objects go back in before the new ones are deleted, so nothing selected into the
    // context is deleted.
    if (oldPen) plat::SelectObject(dc, oldPen);
    if (oldBrush) plat::SelectObject(dc, oldBrush);
    if (pen) plat::DeleteObject(reinterpret_cast<plat::HGDIOBJ>(pen));
    if (brush) plat::DeleteObject(reinterpret_cast<plat::HGDIOBJ>(brush));
}

void FillRectColour(plat::HDC dc, const QMCRect& rect, plat::COLORREF colour) {
    FillRectColour(dc, rect.ToRECT(), colour);
}

void DrawRectStub(plat::HDC, const plat::RECT&, plat::COLORREF) {}

plat::RECT GetMainClientRect() {
    plat::RECT rect;
    // With no page window open the answer is an empty rectangle at (0, 0):
    // never a rectangle left unset, nor one a failed look-up half filled.
    if (!MainFrameService().MainClientRect(rect)) return plat::RECT{};
    return rect;
}
