// The printer dialog: choosing a printer, or taking the default one.
#include <cstring>
#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "platform/debug.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/printer.h"

namespace plat {

namespace {

// Must match the id of the list box in the "PWPRINT" dialog template.
constexpr int kPrinterList = 1139;

// Lives on PrintDlgA's stack while the dialog runs. The dialog procedure reaches it through
// g_Open.
struct DialogState {
    PRINTDLGA* record = nullptr;
    std::vector<PrintDestination> destinations;
    std::string current;  // the printer the record holds, else the default
    // Stays empty until OK or a double click picks a printer.
    std::string chosen;
};

// The device name of a names block, empty when there is none.
std::string DeviceOfNames(HGLOBAL names) {
    if (names == nullptr) return {};
    const std::size_t size = GlobalSize(names);
    const auto* block = static_cast<const char*>(GlobalLock(names));
    if (block == nullptr) return {};
    DEVNAMES head{};
    std::string device;
    // The header must fit and the device offset must lie inside the block. strnlen is bounded by
    // the block's end, so a name without a terminator is still read no further than the block.
    if (size > sizeof(head)) {
        std::memcpy(&head, block, sizeof(head));
        if (head.wDeviceOffset >= sizeof(head) && head.wDeviceOffset < size) {
            device.assign(block + head.wDeviceOffset, strnlen(block + head.wDeviceOffset, size - head.wDeviceOffset));
        }
    }
    GlobalUnlock(names);
    return device;
}

HGLOBAL MakeNames(const std::string& device, bool isDefault) {
    // The output name depends only on whether the destination is the PDF one.
    const std::string output = device == kSaveAsPdfName ? kPdfOutputName : kPrinterOutputName;
    // Layout: the DEVNAMES head, then the driver, device and output names, each followed by a
    // terminating zero. A 6-letter device puts outputAt 7 bytes past deviceAt.
    const std::size_t driverAt = sizeof(DEVNAMES);
    const std::size_t deviceAt = driverAt + std::strlen(kPrintDriverName) + 1;
    const std::size_t outputAt = deviceAt + device.size() + 1;
    const std::size_t size = outputAt + output.size() + 1;
    // The offsets are WORDs, so a block longer than 0xFFFF could not be addressed.
    if (size > 0xFFFF) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* p = static_cast<char*>(GlobalLock(block));
    if (p == nullptr) {
        if (block != nullptr) GlobalFree(block);
        return nullptr;
    }
    DEVNAMES head;
    head.wDriverOffset = static_cast<WORD>(driverAt);
    head.wDeviceOffset = static_cast<WORD>(deviceAt);
    head.wOutputOffset = static_cast<WORD>(outputAt);
    head.wDefault = isDefault ? DN_DEFAULTPRN : 0;
    std::memcpy(p, &head, sizeof(head));
    std::memcpy(p + driverAt, kPrintDriverName, std::strlen(kPrintDriverName) + 1);
    std::memcpy(p + deviceAt, device.c_str(), device.size() + 1);
    std::memcpy(p + outputAt, output.c_str(), output.size() + 1);
    GlobalUnlock(block);
    return block;
}

// The device mode of a printer: its page size and resolution as its DC has them.
HGLOBAL MakeMode(const std::string& device) {
    HDC dc = CreateDCA(kPrintDriverName, device.c_str(), nullptr, nullptr);
    if (dc == nullptr) return nullptr;
    DEVMODEA mode;
    std::strncpy(mode.dmDeviceName, device.c_str(), sizeof(mode.dmDeviceName) - 1);
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PRINTQUALITY | DM_YRESOLUTION;
    // One resolution, read from LOGPIXELSX, serves both axes.
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    mode.dmPrintQuality = static_cast<short>(dpi);
    mode.dmYResolution = static_cast<short>(dpi);
    // The paper's size, not the printable area's.
    mode.dmPaperWidth = static_cast<short>(GetDeviceCaps(dc, PHYSICALWIDTH) * 254 / dpi);
    // The sizes are in tenths of a millimetre. For example, 2480 dots at 300 dpi gives
    // 2480*254/300 = 2099 after integer division.
    mode.dmPaperLength = static_cast<short>(GetDeviceCaps(dc, PHYSICALHEIGHT) * 254 / dpi);
    // The DC served only for measuring. The mode block built below does not depend on it.
    DeleteDC(dc);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
    void* p = GlobalLock(block);
    if (p == nullptr) {
        if (block != nullptr) GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, &mode, sizeof(mode));
    GlobalUnlock(block);
    return block;
}

// Puts the chosen printer into the record (freeing the old blocks) and, when
// asked, makes its DC. Answers the error, 0 for none.
DWORD Choose(PRINTDLGA* record, const std::string& device, bool isDefault) {
    // Both blocks are made before the record is touched, so a failure leaves the caller's old
    // blocks in place.
    HGLOBAL names = MakeNames(device, isDefault);
    HGLOBAL mode = MakeMode(device);
    if (names == nullptr || mode == nullptr) {
        if (names != nullptr) GlobalFree(names);
        if (mode != nullptr) GlobalFree(mode);
        PW_DEBUG(Platform, "PrintDlg: printer \"%s\" cannot be set up", device.c_str());
        return PDERR_PRINTERNOTFOUND;
    }
    if (record->hDevNames != nullptr) GlobalFree(record->hDevNames);
    if (record->hDevMode != nullptr) GlobalFree(record->hDevMode);
    record->hDevNames = names;
    record->hDevMode = mode;
    // The DC is built from the new mode, so its paper and resolution match what the record now
    // holds. If the DC fails, the record keeps the new blocks anyway.
    if ((record->Flags & PD_RETURNDC) != 0) {
        const auto* m = static_cast<const DEVMODEA*>(GlobalLock(mode));
        record->hDC = CreateDCA(kPrintDriverName, device.c_str(), nullptr, m);
        GlobalUnlock(mode);
        if (record->hDC == nullptr) return PDERR_CREATEICFAILURE;
    }
    return 0;
}

// The dialog open now (one at a time: it is modal).
DialogState* g_Open = nullptr;

LRESULT PrintDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_INITDIALOG see whatever g_Open holds at that moment.
    DialogState* state = g_Open;
    switch (message) {
    case WM_INITDIALOG: {
        // lParam is the &state that PrintDlgA passed to DialogBoxParamA.
        state = g_Open = reinterpret_cast<DialogState*>(lParam);
        if ((state->record->Flags & PD_PRINTSETUP) != 0) SetWindowTextA(dialog, "Print Setup");
        int selected = 0;
        for (std::size_t i = 0; i < state->destinations.size(); ++i) {
            const std::string& name = state->destinations[i].name;
            SendDlgItemMessageA(dialog, kPrinterList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            // The record's printer is preselected. If it is not in the list, the first entry stays
            // selected.
            if (name == state->current) selected = static_cast<int>(i);
        }
        SendDlgItemMessageA(dialog, kPrinterList, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
        return TRUE;
    }
    case WM_COMMAND: {
        // The low word is the control id; the high word is the notification.
        const int id = static_cast<int>(wParam & 0xFFFF);
        const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
        const bool pick = id == IDOK || (id == kPrinterList && code == LBN_DBLCLK);
        if (pick && state != nullptr) {
            const LRESULT index = SendDlgItemMessageA(dialog, kPrinterList, LB_GETCURSEL, 0, 0);
            // With nothing selected (a negative index), the dialog stays open.
            if (index < 0 || index >= static_cast<LRESULT>(state->destinations.size())) return TRUE;
            state->chosen = state->destinations[static_cast<std::size_t>(index)].name;
            // A result of 1 is the only one that PrintDlgA takes as a pick.
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    // Cleared so that later messages cannot reach state on a stack that PrintDlgA has already
    // left.
    case WM_DESTROY: g_Open = nullptr; return FALSE;
    default: return FALSE;
    }
}

}  // namespace

BOOL PrintDlgA(PRINTDLGA* record) {
    // Cleared first, so every return leaves this call's own extended error.
    detail::SetCommDlgExtendedError(0);
    // Two record sizes are accepted: kPrintDlgRecordSize and this build's own sizeof.
    if (record == nullptr || (record->lStructSize != kPrintDlgRecordSize && record->lStructSize != sizeof(PRINTDLGA))) {
        detail::SetCommDlgExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    record->hDC = nullptr;
    // No dialog is shown here. The record must not already hold blocks, because they would be
    // replaced without being freed.
    if ((record->Flags & PD_RETURNDEFAULT) != 0) {
        if (record->hDevMode != nullptr || record->hDevNames != nullptr) {
            detail::SetCommDlgExtendedError(PDERR_INITFAILURE);
            return FALSE;
        }
        const DWORD error = Choose(record, DefaultPrintDestination(), true);
        // For the default printer, "not found" is reported as "no default printer".
        detail::SetCommDlgExtendedError(error == PDERR_PRINTERNOTFOUND ? PDERR_NODEFAULTPRN : error);
        return error == 0 ? TRUE : FALSE;
    }
    DialogState state;
    state.record = record;
    state.destinations = ListPrintDestinations();
    // The current printer comes from the record's names block, else from the default.
    state.current = DeviceOfNames(record->hDevNames);
    if (state.current.empty()) state.current = DefaultPrintDestination();
    const INT_PTR result =
        DialogBoxParamA(nullptr, "PWPRINT", record->hwndOwner, PrintDialogProc, reinterpret_cast<LPARAM>(&state));
    if (result == -1) {
        PW_DEBUG(Platform, "PrintDlg: the dialog cannot open");
        detail::SetCommDlgExtendedError(PDERR_INITFAILURE);
        return FALSE;
    }
    // A cancel returns FALSE with the extended error left at 0, which is how a caller tells a
    // cancel from a failure. The record is left untouched.
    if (result != 1 || state.chosen.empty()) return FALSE;
    // The names block gets DN_DEFAULTPRN only when the pick is also the default printer.
    const DWORD error = Choose(record, state.chosen, state.chosen == DefaultPrintDestination());
    detail::SetCommDlgExtendedError(error);
    return error == 0 ? TRUE : FALSE;
}

}  // namespace plat
