/*
 * Builds version records and checks them against the expected disc label and the running program.
 * A record gets its product code from text, or reads five archive strings in file order;
 * QMCVersionFile reads two more description strings from a named file when it is constructed.
 * CheckProduct compares the product code with the expected volume label, and CheckAgainstProgram
 * compares the country code and then the version, asking Retry/Cancel on a mismatch. m_Flag is 1
 * for a record built from text, and for a file once it has opened and been read.
 */
#include "app/QMCVersionRecord.h"

#include "app/QMCDataPath.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCLanguage.h"
#include "platform/debug.h"

const QMCString g_DataVersionFileName("QMMMDAT.VER");
const QMCString g_PageVersionFileName("QMMMPAG.VER");

QMCVersionRecord::QMCVersionRecord(const char* text) {
    const QMCBaseString label(text);
    // A longer text is cut to eight characters ("ABCDEFGHIJ" gives "ABCDEFGH"); a shorter one is
    // kept whole.
    m_ProductCode = label.GetLength() > 8 ? label.Left(8) : QMCString(label);
    m_Flag = 1;
}

QMCVersionRecord::QMCVersionRecord(const QMCVersionRecord& other)
    : QMCObject(other),
      m_ProductCode(other.m_ProductCode),
      m_Version(other.m_Version),
      m_Platform(other.m_Platform),
      m_Fourth(other.m_Fourth),
      m_CountryCode(other.m_CountryCode),
      m_Flag(other.m_Flag) {}

QMCVersionRecord& QMCVersionRecord::operator=(const QMCVersionRecord& other) {
    if (this != &other) {
        m_ProductCode = other.m_ProductCode;
        m_Version = other.m_Version;
        m_Platform = other.m_Platform;
        m_Fourth = other.m_Fourth;
        m_CountryCode = other.m_CountryCode;
        m_Flag = other.m_Flag;
    }
    return *this;
}

QMCVersionRecord::~QMCVersionRecord() = default;

// The order must match the file form, because each string is read straight into its field. Failure
// is not checked here; callers look at archive.Fail() afterwards.
void QMCVersionRecord::Read(QMCArchive& archive) {
    archive.ReadString(m_ProductCode);
    archive.ReadString(m_Version);
    archive.ReadString(m_Platform);
    archive.ReadString(m_Fourth);
    archive.ReadString(m_CountryCode);
}

QMCFlag QMCVersionRecord::CheckProduct() const {
    const QMCString expected = GetExpectedVolumeLabel();
    // An empty expected label turns the check off, so any product code passes.
    if (!expected.IsEmpty() && m_ProductCode.IsDifferent(expected)) {
        PW_DEBUG(App, "version: product code \"%s\" is not the expected \"%s\"", m_ProductCode.CStr(), expected.CStr());
        return 0;
    }
    return 1;
}

namespace {

// "d.d" of a two-character version.
QMCString DottedVersion(const QMCBaseString& v) {
    // Characters 0 and 1 with a dot between them: "10" gives "1.0". When the first character is 0
    // the dot is cut as well, so the text comes out empty instead of ".".
    char text[4] = {v.GetAt(0), '.', v.GetAt(1), 0};
    if (text[0] == 0) text[1] = 0;
    return QMCString(text);
}

}  // namespace

QMCString GetProgramShortVersion() {
    const QMCString version = GetFileVersion();
    // The separator at index 1 is skipped. A zero first character empties the result, so a missing
    // file version gives "" and not a lone second character.
    char text[3] = {version.GetAt(0), version.GetAt(2), 0};
    if (text[0] == 0) text[1] = 0;
    return QMCString(text);
}

QMCFlag QMCVersionRecord::CheckAgainstProgram() const {
    // An answer of 4 runs both checks again. 1 or 5 counts as a pass, and any other answer fails.
    std::int32_t result = 1;
    do {
        // Each pass starts from a match, so a check that passes after Retry
        // ends the loop.
        result = 1;
        // A language outside the table has no country code: a mismatch.
        const char* country = ::GetCountryCode();
        const QMCString programCountry(country != nullptr ? country : "");
        if (country == nullptr || programCountry.IsDifferent(m_CountryCode)) {
            PW_DEBUG(App, "version: country code \"%s\" is not the program's \"%s\"", m_CountryCode.CStr(),
                     programCountry.CStr());
            result = ErrorBoxRetryCancel(kMsgCountryCodeMismatch, programCountry.CStr(), m_CountryCode.CStr());
            // This jumps to the loop test and skips the version check, so a country mismatch that
            // is not answered 4 ends the loop without comparing versions.
            continue;
        }
        const QMCString shortVersion = GetProgramShortVersion();
        if (shortVersion.IsDifferent(m_Version)) {
            PW_DEBUG(App, "version: version \"%s\" is not the program's \"%s\"", m_Version.CStr(), shortVersion.CStr());
            result = ErrorBoxRetryCancel(kMsgVersionNumberMismatch, DottedVersion(shortVersion).CStr(),
                                         DottedVersion(m_Version).CStr());
        }
    } while (result == 4);
    return (result == 1 || result == 5) ? 1 : 0;
}

QMCVersionFile::QMCVersionFile(const char* fileName) {
    // A missing or unopenable file leaves m_Flag at 0, so IsRead answers 0 and every field stays
    // empty.
    m_Flag = 0;
    if (fileName == nullptr || FileExists(fileName) == 0) {
        PW_DEBUG(App, "version file %s: not found", fileName != nullptr ? fileName : "(no name)");
        return;
    }
    QMCArchive archive(0, fileName);
    if (archive.IsOpen() == 0 || archive.Fail() != 0) {
        PW_DEBUG(App, "version file %s: cannot be opened", fileName);
        return;
    }
    Read(archive);
    // A short read is only logged. It still counts as read, and the fields it reached keep their
    // values.
    if (archive.Fail() != 0) PW_DEBUG(App, "version file %s: cut short", fileName);
    m_Flag = 1;
}

QMCVersionFile::~QMCVersionFile() = default;

void QMCVersionFile::Read(QMCArchive& archive) {
    // The base's five strings come first, then the two description lines, which makes the seven
    // strings of the file form.
    QMCVersionRecord::Read(archive);
    archive.ReadString(m_Description1);
    archive.ReadString(m_Description2);
}

QMCString QMCVersionFile::GetDescription() const {
    // "Disc" and "Two" give "Disc\nTwo"; two empty lines give "\n".
    QMCString text(m_Description1);
    text.Append("\n");
    text.Append(m_Description2);
    return text;
}

QMCString GetDataVersionFileName(const QMCBaseString& dataPath) {
    QMCString name(dataPath);
    name.Append("\\");
    QMCString fromTable;
    // The table string is used only when it loads and is not empty. Otherwise "C:\TITLE" gives
    // "C:\TITLE\QMMMDAT.VER".
    if (fromTable.LoadString(kStrDataVersionFile) != 0 && !fromTable.IsEmpty()) {
        name.Append(fromTable);
    } else {
        name.Append(g_DataVersionFileName);
    }
    return name;
}
