/*
 * Locates the title's data at start-up and repairs the data path later. CheckDataPath accepts any
 * valid path; CheckCdData also needs a CD-ROM or remote drive, then runs CheckCdVolume, which
 * matches the volume label through QMCVersionRecord and shows the CD error dialog until it matches
 * or the user aborts. Prompt loops repeat on Yes or Retry but stop when the dialog runner is
 * missing or a dialog cannot open. OfferDataPathRepair runs once a run, guarded by a file-level
 * flag, and first tries a path cut from the missing file's path.
 */
#include "app/QMCDataPath.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/QMCDataPathDialog.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageWindowService.h"
#include "app/QMCVersionRecord.h"
#include "core/QMCCoreServices.h"
#include "core/QMCErrorReport.h"
#include "core/QMCFindFile.h"
#include "core/QMCProfileSettings.h"
#include "platform/debug.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/win_messages.h"
#include "platform/windows.h"

using plat::debug::Channel;

namespace {

// Message box answers the loops compare with: Retry of Abort/Retry/Ignore, Yes of Yes/No.
constexpr std::int32_t kAnswerRetry = 4;
constexpr std::int32_t kAnswerYes = 6;

// Set by the first OfferDataPathRepair of the run.
QMCFlag g_RepairOffered = 0;
// The description the CD error dialog shows (an empty string by default).
const QMCString g_EmptyDescription;

// Builds the drive's root with the letter upper-cased, e.g. 'd' gives "D:\"; `root` must hold four
// characters.
void DriveRoot(char letter, char root[4]) {
    root[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    root[1] = ':';
    root[2] = '\\';
    root[3] = 0;
}

// For a network path ("\\server\...") this is a backslash, not a drive letter.
char FirstLetter(const QMCBaseString& path) { return path.GetAt(0); }

// The directory part of a path as the runtime's splitter gives it: after an
// optional "X:" drive, everything up to and including the last separator.
QMCString DirectoryPart(const QMCBaseString& path) {
    // Example: "D:\TITLE\DATA" gives "\TITLE\"; "D:", "D:DATA" and "DATA" give the empty string.
    const char* text = path.GetData();
    std::size_t start = (std::strlen(text) >= 2 && text[1] == ':') ? 2 : 0;
    const char* lastSep = nullptr;
    for (const char* p = text + start; *p != 0; ++p) {
        if (*p == '\\' || *p == '/') lastSep = p;
    }
    if (lastSep == nullptr) return QMCString();
    return QMCString(QMCBaseString(text + start, static_cast<std::int32_t>(lastSep - (text + start) + 1)));
}

plat::HWND MainWindow() { return QMCMainFrame::GetMainWindow(); }

}  // namespace

QMCString GetExpectedVolumeLabel() {
    QMCString label(GetVolumeLabelSetting());
    // The setting wins; string 1083 is loaded only when the setting is empty.
    if (label.IsEmpty()) label.LoadString(kStrApplicationKey);
    return label;
}

QMCFlag ReadVolumeLabel(char letter, QMCString& label) {
    // Emptied first, so any failure leaves the label empty.
    label.Empty();
    char root[4];
    DriveRoot(letter, root);
    plat::QuietErrorMode errorMode;
    std::int32_t answer = 0;
    do {
        char buffer[256] = {};
        // The buffer has 256 bytes and 255 is passed, so the label always ends with a zero.
        if (plat::GetVolumeInformationA(root, buffer, 255, nullptr, nullptr, nullptr, nullptr, 0)) {
            label = buffer;
            return 1;
        }
        answer = 0;
        PW_DEBUG(App, "drive %c: no volume label (error %lu)", letter,
                 static_cast<unsigned long>(plat::GetLastError()));
        const std::int32_t id = FileErrorStringId(static_cast<std::int32_t>(plat::GetLastError()));
        // Only errors that map to a message string ask the user; an unmapped error, Abort or
        // Ignore ends the loop and answers 0.
        if (id != 0) answer = ErrorBoxAbortRetryIgnore(id);
    } while (answer == kAnswerRetry);
    return 0;
}

QMCFlag IsCdRomDrive(char letter) { return GetDriveTypeOf(letter) == plat::DRIVE_CDROM ? 1 : 0; }

QMCFlag IsRemoteDrive(char letter) { return GetDriveTypeOf(letter) == plat::DRIVE_REMOTE ? 1 : 0; }

plat::UINT GetDriveTypeOf(char letter) {
    char root[4];
    DriveRoot(letter, root);
    // The error mode stays quiet for the scope of the query, so a drive without media shows no
    // system box.
    plat::QuietErrorMode errorMode;
    return plat::GetDriveTypeA(root);
}

// A remote drive counts only when its label can be read, which may itself show the
// Abort/Retry/Ignore box.
QMCFlag IsLabelledRemoteDrive(char letter) {
    if (IsRemoteDrive(letter) == 0) return 0;
    QMCString label;
    return ReadVolumeLabel(letter, label);
}

// Example: mode 1 with CD-ROM drives E and F answers 2 and stores 'E'; `first` is 0 when nothing
// matches.
std::int32_t FindDrives(char* first, std::int32_t mode) {
    std::int32_t count = 0;
    if (first != nullptr) *first = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        bool match = false;
        switch (mode) {
            case kDriveModeCdRom:
                match = IsCdRomDrive(letter) != 0;
                break;
            case kDriveModeRemoteOrCdRom:
                // The remote test runs first; the CD-ROM test runs only when it fails.
                match = IsLabelledRemoteDrive(letter) != 0 || IsCdRomDrive(letter) != 0;
                break;
            case kDriveModeRemote:
                match = IsLabelledRemoteDrive(letter) != 0;
                break;
            default:
                // Modes 0 and 7, and any other value, match every drive whose type is not unknown.
                match = GetDriveTypeOf(letter) != plat::DRIVE_UNKNOWN;
                break;
        }
        if (!match) continue;
        if (count == 0 && first != nullptr) *first = letter;
        ++count;
    }
    return count;
}

std::int32_t FindCdRomDrives(char* first) { return FindDrives(first, kDriveModeCdRom); }

QMCFlag IsDataPathValid(const QMCBaseString& path) {
    if (path.IsEmpty()) return plat::debug::Fail(Channel::App, "data path: not set");
    QMCString pattern(path);
    // Example: "D:\DATA" is searched as "D:\DATA\*".
    pattern.Append("\\*");
    // A path beginning with two backslashes is a network path and skips the drive-type test.
    const bool network = path.GetLength() >= 2 && path.GetAt(0) == '\\' && path.GetAt(1) == '\\';
    if (!network && GetDriveTypeOf(FirstLetter(path)) == plat::DRIVE_UNKNOWN)
        return plat::debug::Fail(Channel::App, "data path %s: no such drive", path.GetData());
    // A bare drive ("D:") names the drive's current directory: nothing to search.
    if (DirectoryPart(path).IsEmpty()) return 1;
    plat::QuietErrorMode errorMode;
    std::int32_t answer = 0;
    do {
        answer = 0;
        // A new search is made on each pass, so a disc inserted after Retry is found; any match
        // makes the path valid.
        QMCFindFile find(pattern.CStr());
        if (find.FindFirst() != 0) return 1;
        QMCString label;
        // The not-ready box shows only for a local CD-ROM drive whose volume cannot be read; in
        // every other case the answer stays 0 and the loop ends.
        if (!network && IsCdRomDrive(FirstLetter(path)) != 0) {
            // An empty drive: say so and let the user insert the disc.
            char root[4];
            DriveRoot(FirstLetter(path), root);
            char buffer[256] = {};
            if (!plat::GetVolumeInformationA(root, buffer, 255, nullptr, nullptr, nullptr, nullptr, 0)) {
                PW_DEBUG(App, "data path %s: the disc drive is empty", path.GetData());
                answer = ErrorBoxAbortRetryIgnore(kMsgCdRomNotReady);
            }
        }
    } while (answer == kAnswerRetry);
    return plat::debug::Fail(Channel::App, "data path %s: nothing found there", path.GetData());
}

QMCFlag CheckDataPath() {
    const QMCString& path = GetDataPath();
    // An empty path is not validated at all; the user is asked with the directory chooser mode.
    if (!path.IsEmpty() && IsDataPathValid(path) != 0) return 1;
    return AskForDataPath(kDriveModeDirectory);
}

QMCFlag CheckCdData() {
    const QMCString path(GetDataPath());
    const char letter = FirstLetter(path);
    // The volume check below runs both when the path was usable and after a new path was chosen.
    const bool usable = IsDataPathValid(path) != 0 && (IsCdRomDrive(letter) != 0 || IsRemoteDrive(letter) != 0);
    if (!usable && AskForDataPath(kDriveModeRemoteOrCdRom) == 0) return 0;
    return CheckCdVolume();
}

QMCFlag AskForDataPath(std::int32_t mode) {
    char first = 0;
    // Without any drive of the asked-for kind the user gets an error box and is not asked for a
    // path.
    if (FindDrives(&first, mode) == 0) {
        PW_DEBUG(App, "data path: no drive of the kind asked for (mode %d)", static_cast<int>(mode));
        ErrorBoxOk(kMsgNoCdRomDrives);
        return 0;
    }
    const QMCString path(GetDataPath());
    QMCFlag chosen = 0;
    std::int32_t answer = 0;
    do {
        // An empty data path shows the "not set" box, any other the "invalid" box with the path
        // filled in.
        answer = path.IsEmpty() ? ErrorBoxYesNo(kMsgDataPathNotSet) : ErrorBoxYesNo(kMsgDataPathInvalid, path.CStr());
        if (answer == kAnswerYes) {
            chosen = ChooseDriveDialog(mode);
            // A chooser that cannot open would be offered for ever.
            if (chosen != 0 || DialogRunnerMissing()) break;
        }
    } while (answer == kAnswerYes);
    return chosen;
}

QMCFlag ChooseDriveDialog(std::int32_t mode) {
    // The mode goes to the dialog as its parameter, so one procedure serves both choosers.
    const int templateId = mode == kDriveModeDirectory ? kDlgDirectoryChooser : kDlgDriveChooser;
    const plat::LRESULT drive =
        RunDialog(templateId, MainWindow(), DataPathDialogProc, static_cast<plat::LPARAM>(mode));
    // -1 is Cancel (or a dialog that could not open).
    if (drive < 1 || drive > 26) return 0;
    return 1;
}

QMCFlag CheckCdVolume() {
    QMCString path(GetDataPath());
    const QMCString expected = GetExpectedVolumeLabel();
    // Without an expected label no dialog is shown; the check fails at once.
    if (expected.IsEmpty()) return plat::debug::Fail(Channel::App, "disc check: no expected volume label");
    QMCFlag result = 0;
    for (;;) {
        result = 0;
        QMCString label;
        // An empty data path leaves the label empty, and the version record is built from that
        // empty label.
        if (!path.IsEmpty()) ReadVolumeLabel(FirstLetter(path), label);
        const QMCVersionRecord record(label.CStr());
        if (record.CheckProduct() != 0) {
            result = 1;
            break;
        }
        PW_DEBUG(App, "disc check: volume \"%s\" of %s is not \"%s\"", label.CStr(), path.CStr(), expected.CStr());
        const QMCVersionFile file(GetDataVersionFileName(path).CStr());
        // The description lives in this pass of the loop and is handed to the dialog by address,
        // so it stays valid for the whole RunDialog call.
        const QMCString description = file.IsRead() != 0 ? file.GetDescription() : g_EmptyDescription;
        const plat::LRESULT answer =
            RunDialog(kDlgCdError, MainWindow(), CdErrorDialogProc, reinterpret_cast<plat::LPARAM>(&description));
        // Select Drive reads the data path again, since the chooser may have stored a new one;
        // Retry checks the same path again.
        if (answer == kIdCdSelectDrive) {
            path = GetDataPath();
            continue;
        }
        if (answer == kIdCdRetry) continue;
        // Abort, or a dialog that could not open (which would otherwise ask
        // again for ever): the check fails.
        break;
    }
    return result;
}

plat::LRESULT CdErrorDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_INITDIALOG) {
        QMCString title;
        // The title is set only when string 1200 loads; otherwise the template's title stays.
        if (title.LoadString(1200) != 0) plat::SetWindowTextA(dialog, title.CStr());
        const QMCString& path = GetDataPath();
        if (!path.IsEmpty()) {
            const auto* description = reinterpret_cast<const QMCString*>(lParam);
            QMCString label;
            ReadVolumeLabel(FirstLetter(path), label);
            // The label looked for closes the text, a help to a title's
            // author: a disc labelled with a title's own label (not yet named
            // in VolumeLabel=) would otherwise show only the label refused.
            char text[1024];
            // The text is cut at 1024 bytes when it is longer.
            std::snprintf(text, sizeof text, "Drive %s on Volume %s\n%s\nThe title looks for Volume %s.", path.CStr(),
                          label.CStr(), description != nullptr ? description->CStr() : "",
                          GetExpectedVolumeLabel().CStr());
            plat::HWND control = plat::GetDlgItem(dialog, kIdCdErrorText);
            if (control != nullptr) plat::SetWindowTextA(control, text);
        }
        return 1;
    }
    if (message == plat::WM_COMMAND) {
        // The control id is the low word of wParam.
        const auto id = static_cast<std::int32_t>(wParam & 0xFFFF);
        // Only the three buttons end the box: Escape and the close box
        // (Cancel) are ignored, so that a stray key does not end the start-up.
        if (id == kIdCdAbort || id == kIdCdRetry) {
            EndRunDialog(dialog, id);
        } else if (id == kIdCdSelectDrive) {
            // Select Drive ends the box only when the chooser chose a drive; otherwise the box
            // stays open.
            if (ChooseDriveDialog(kDriveModeCdRom) != 0) EndRunDialog(dialog, kIdCdSelectDrive);
        }
        return 1;
    }
    // Other messages answer 0 and are left to the default dialog handling.
    return 0;
}

QMCFlag IsDataPathVolumeRight() {
    const QMCString expected = GetExpectedVolumeLabel();
    // Without an expected label any volume is right.
    if (expected.IsEmpty()) return 1;
    const QMCString path(GetDataPath());
    QMCString label;
    if (!path.IsEmpty()) ReadVolumeLabel(FirstLetter(path), label);
    // Example: the label "MYTITLE_DISC2" is compared as "MYTITLE_".
    const QMCString first8 = label.GetLength() > 8 ? label.Left(8) : label;
    return first8.IsDifferent(expected) ? 0 : 1;
}

QMCFlag DeriveDataPath(QMCString& path) {
    const QMCString name = PageWindows().CurrentPageDirectory();
    // No current page directory name means no candidate.
    if (name.IsEmpty()) return 0;
    // A directory name of "\" answers 1 and leaves the path as it is.
    if (std::strcmp(name.CStr(), "\\") == 0) return 1;
    // Upper-cased copy of the path, searched for the name as it is stored.
    std::string copy(path.CStr());
    // Only the copy is upper-cased; the name is searched as stored, so it matches only in upper
    // case.
    for (char& c : copy) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::size_t offset = 0;
    for (;;) {
        const std::size_t i = copy.find(name.CStr());
        if (i == std::string::npos) break;
        // `offset` adds up the positions of all matches, ending one past the start of the last
        // one. Example: "D:\TITLE\PAGES\X.DAT" with "PAGES" finds index 9, offset 10; nothing is
        // found in "AGES\X.DAT", and the path becomes "D:\TITLE\".
        offset += i + 1;
        if (i + 1 >= copy.size()) break;
        copy.erase(0, i + 1);
    }
    // The copy is cut only where the name was found before its last
    // character: a name found nowhere else leaves it whole, and no path.
    if (QMCString(copy.c_str()).IsEqual(path) != 0) return 0;
    path = path.Left(static_cast<std::int32_t>(offset - 1));
    return 1;
}

QMCFlag OfferDataPathRepair(const char* filePath) {
    if (g_RepairOffered != 0) return 0;
    // The flag is set before any box shows, so a declined or failed offer is not made again until
    // ResetDataPathRepairOffer.
    g_RepairOffered = 1;
    // A null file path is treated as empty.
    QMCString candidate(filePath != nullptr ? filePath : "");
    if (DeriveDataPath(candidate) != 0) {
        // Yes stores the derived path and ends the offer; No falls through to the chooser loop.
        if (ErrorBoxYesNo(kMsgDataPathDerived, candidate.CStr()) == kAnswerYes) {
            WriteDataPath(candidate.CStr());
            return 1;
        }
    }
    QMCFlag chosen = 0;
    std::int32_t answer = 0;
    do {
        // Each pass shows the current data path in the message.
        answer = ErrorBoxYesNo(kMsgDataPathIncorrect, GetDataPath().CStr());
        if (answer == kAnswerYes) {
            chosen = ChooseDriveDialog(kDriveModeDirectory);
            if (chosen != 0 || DialogRunnerMissing()) break;
        }
    } while (answer == kAnswerYes);
    return chosen;
}

void ResetDataPathRepairOffer() { g_RepairOffered = 0; }

QMCDataDiscService& GetDataPathDisc() {
    // A local class forwarding to the free functions; the "::" prefix is needed because the
    // members of the same names hide them.
    class DataPathDisc final : public QMCDataDiscService {
    public:
        QMCFlag ReadVolumeLabel(char driveLetter, QMCString& label) override {
            return ::ReadVolumeLabel(driveLetter, label);
        }
        QMCFlag ChooseDriveDialog(std::int32_t mode) override { return ::ChooseDriveDialog(mode); }
        QMCFlag IsDataPathVolumeRight() override { return ::IsDataPathVolumeRight(); }
        QMCFlag CheckCdData() override { return ::CheckCdData(); }
    };
    // One static object serves every caller.
    static DataPathDisc disc;
    return disc;
}
