// The data-path chooser: one dialog procedure for dialog 1010 (choose a
// directory, mode 7) and dialog 1107 (choose a drive, other modes). It ends
// with the chosen drive number (1 for A to 26 for Z) on OK, after storing
// the new data path (WriteDataPath), and with -1 on Cancel.
#pragma once

#include <cstdint>

#include "platform/dialogs.h"
#include "platform/win_types.h"

constexpr std::uint16_t kDirectoryChooserDialog = 1010;
constexpr std::uint16_t kDriveChooserDialog = 1107;
constexpr int kChooserDriveCombo = 1100;
constexpr int kChooserDirectoryList = 1101;
constexpr int kChooserScratchList = 1102;

plat::LRESULT DataPathDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

void LoadChooserBitmaps();
void FreeChooserBitmaps();
void FillDriveCombo(plat::HWND combo, plat::HWND scratch);
void FillDirectoryList(plat::HWND list, plat::HWND scratch, const char* path);
void DrawChooserItem(const plat::DRAWITEMSTRUCT* item, bool isCombo);
void DrawTransparentBitmap(plat::HDC dc, int x, int y, plat::HBITMAP bitmap, plat::COLORREF key);
// GetDriveTypeA of the drive's root for indexes below 26, else 0xFFFF.
std::uint32_t DriveTypeOfIndex(int index);
// The dialog state (tests): the current drive (1-26, -1 before the dialog
// opened) and the current path.
int GetChooserCurrentDrive();
const char* GetChooserCurrentPath();
