// File, timing and drawing helpers between the title and the platform calls.
// The one piece of policy is OpenDataFile: a data file that cannot be opened
// leads to a conversation with the user (retry after changing the disc,
// ignore, or quit). File calls run with the critical-error boxes switched off
// (SetErrorMode) and put the previous mode back before they return.
#pragma once

#include <cstdint>
#include <string>

#include "core/QMCObject.h"
#include "platform/gdi.h"
#include "platform/mmio.h"
#include "platform/win_types.h"

class QMCBaseString;
class QMCRect;

// Opens a data file with OpenFile and the given style. On failure asks the
// user by the error code (missing file: LocateDataFile; too many open files:
// message 1060; drive errors: their message; others: 1018) and tries again
// while the answer is Retry. Answers the handle, -1 on failure (after Ignore);
// `error` (optional) receives the last OpenFile error code, 0 for none.
plat::HFILE OpenDataFile(const char* name, plat::UINT style, std::int32_t* error);
// A missing data file: when the data path's disc is the right one, asks
// Abort/Retry/Ignore with message 1001; otherwise runs the CD check and
// answers Retry (4) when it succeeds, else asks with message 1001.
std::int32_t LocateDataFile(const char* name);
// The file's path on this machine: the Linux path the title's name stands
// for, else the name itself.
std::string ShownFilePath(const char* name);
// A file that could not be opened as the user is told of it: its path on
// this machine, then why, from the open's error code (OFSTRUCT nErrCode):
// "/home/me/atlas/cd/DATA/atlas.dib, which may not be read (access denied)".
std::string UnopenedFileText(const char* name, plat::DWORD error);
// Says on standard error, once a file, why a file that is there could not
// be opened where no box tells of it (a sound, say); a missing file is not
// told (its owner decides).
void TellUnopenedFile(const char* name);
// 1 when a file search on the name or pattern finds a first match.
QMCFlag FileExists(const char* nameOrPattern);
QMCFlag FileExists(const QMCBaseString& nameOrPattern);

plat::DWORD GetFileSizeOf(plat::HFILE file);
// Origin 0 start, 1 current, 2 end. The new position, -1 on failure.
plat::LONG SeekFile(plat::HFILE file, plat::LONG offset, int origin);
// Bytes read (-1 on failure); `error` receives GetLastError after every read.
plat::LONG ReadFileBlock(plat::HFILE file, void* buffer, plat::LONG count, plat::DWORD* error = nullptr);
// Bytes read (-1 on failure); `error` is 0, or GetLastError when the read failed.
plat::LONG ReadFileHuge(plat::HFILE file, void* buffer, plat::LONG count, plat::DWORD* error = nullptr);
plat::UINT ReadFileLong(plat::HFILE file, void* buffer, plat::UINT count, plat::DWORD* error = nullptr);
void CloseFile(plat::HFILE file);
plat::HMMIO MmioOpen(char* name, plat::MMIOINFO* info, plat::DWORD flags);

// Ends the program through the main frame service (QMCCoreServices.h):
// the program's closes the main window (WM_CLOSE, sent) and exits with
// code 0; a test's stand-in may return.
void QuitProgram();
// Waits without handling messages until the time has passed.
void WaitMilliseconds(plat::DWORD milliseconds);
plat::DWORD GetTicks();

plat::HDC GetScreenDC();
QMCFlag ReleaseScreenDC(plat::HDC dc);
// twips * LOGPIXELSY / 1440 (rounded), where 96 and 120 dpi count as 72; a
// null context means the screen.
std::int32_t TwipsToDeviceUnits(std::int32_t twips, plat::HDC dc);
// The colour the application palette gives for `colour` on the context;
// the colour unchanged without a context or a palette.
plat::COLORREF NearestPaletteColour(plat::HDC dc, plat::COLORREF colour);
// Fills and outlines the rectangle in the nearest colour.
void FillRectColour(plat::HDC dc, const plat::RECT& rect, plat::COLORREF colour);
void FillRectColour(plat::HDC dc, const QMCRect& rect, plat::COLORREF colour);
// Does nothing.
void DrawRectStub(plat::HDC dc, const plat::RECT& rect, plat::COLORREF colour);
// The client rectangle of the first open page window, in screen coordinates
// (empty when there is none).
plat::RECT GetMainClientRect();

// MulDiv: a * b / c rounded to the nearest, -1 when c is 0 or the result
// does not fit in 32 bits.
std::int32_t MulDivRound(std::int32_t a, std::int32_t b, std::int32_t c);
