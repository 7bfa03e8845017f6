// Version records: what a title disc or data directory carries (product
// code, version, country code and texts). A record is built from the data
// drive's volume label for the CD check, read from the data version file
// "QMMMDAT.VER" for the CD error dialog's description, or read from the
// version block at the start of the page data and compared with the running
// program.
//
// File form: seven archive strings (a 16-bit big-endian length and its
// bytes): product code, version (two digits), platform, fourth field,
// country code (two letters), description first line, second line.
#pragma once

#include "core/QMCObject.h"
#include "core/QMCString.h"

class QMCArchive;

// The version file names.
extern const QMCString g_DataVersionFileName;  // "QMMMDAT.VER"
extern const QMCString g_PageVersionFileName;  // "QMMMPAG.VER"

// String ids of this family.
enum : std::int32_t {
    kStrDataVersionFile = 1203,   // replaces "QMMMDAT.VER" when present
    kMsgCountryCodeMismatch = 1251,
    kMsgVersionNumberMismatch = 1266,
};

class QMCVersionRecord : public QMCObject {
public:
    QMCVersionRecord() = default;
    // The product code is the first 8 characters of the text; flag 1.
    explicit QMCVersionRecord(const char* text);
    QMCVersionRecord(const QMCVersionRecord& other);
    QMCVersionRecord& operator=(const QMCVersionRecord& other);
    ~QMCVersionRecord() override;

    // Reads the five text fields in order.
    void Read(QMCArchive& archive);

    QMCString GetProductCode() const { return m_ProductCode; }
    QMCString GetVersion() const { return m_Version; }
    QMCString GetCountryCode() const { return m_CountryCode; }

    // 0 when the expected volume label is set and differs (ignoring case)
    // from the product code, else 1.
    QMCFlag CheckProduct() const;
    // Compares the country code and the version with the running program;
    // a mismatch asks Retry/Cancel (1251, 1266) and checks again on Retry.
    // 1 when they match, 0 on Cancel.
    QMCFlag CheckAgainstProgram() const;

    QMCString m_ProductCode;
    QMCString m_Version;
    QMCString m_Platform;
    QMCString m_Fourth;
    QMCString m_CountryCode;
    QMCFlag m_Flag = 0;
};

class QMCVersionFile : public QMCVersionRecord {
public:
    QMCVersionFile() = default;
    // Reads the named file when it exists and opens; IsRead tells.
    explicit QMCVersionFile(const char* fileName);
    ~QMCVersionFile() override;

    // The record's five strings, then the two description lines.
    void Read(QMCArchive& archive);
    QMCFlag IsRead() const { return m_Flag; }
    // First description line, "\n", second line.
    QMCString GetDescription() const;

    QMCString m_Description2;
    QMCString m_Description1;
};

// The program's two version digits: the first and third characters of the
// file version ("1.0" gives "10").
QMCString GetProgramShortVersion();
// The data version file of a data path: the path, "\" and string 1203 (else
// "QMMMDAT.VER").
QMCString GetDataVersionFileName(const QMCBaseString& dataPath);
