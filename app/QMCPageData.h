// The compiled page data file ("pw32.png", string 5402, in the program's
// directory). In file order it holds:
//   version block   seven archive strings (product code, version, platform,
//                   fourth field, country code, two description lines)
//   header          data offset D, string block size S, template block end T
//   string block    from P (the header's end) for S bytes: a 32-bit count N,
//                   then N strings of a 16-bit length and that many bytes
//   template block  P + S to T: the template store's data, then the
//                   application state's data
//   offsets block   T to D: a 32-bit count M, then M 32-bit block offsets
//   data region     D to the end: panel and object definitions; block offset
//                   k is measured from D
// Every number is big-endian. A string reference elsewhere in the page data
// is a 32-bit 1-based index into the string block, 0 for none.
//
// QMCPageData loads the file, keeps the string block with its entries, the
// block offsets and the data region (in memory, read through an archive
// whose position 0 is D), and holds the template store. The main frame takes
// the whole object over at start-up (QMCMainFrame::SetPageData). Every
// count, offset and length read from the file is checked against the region
// that holds it; a file that does not fit is refused as a whole.
//
// The template store and the application state belong to higher layers:
// the page data service reads the store (QMCPageDataService::
// ReadTemplateStore), the title state its block after it
// (QMCTitleStateService::ReadPageDataBlock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QMCArchive.h"
#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "app/QMCVersionRecord.h"

class QMCTableString;

// The comparison of a file's version block with the running program;
// QMCVersionRecord::CheckAgainstProgram unless a test replaces it.
using QMCVersionCheck = QMCFlag (*)(const QMCVersionFile& block);
// Replaces the comparison (null: the program's own) and answers the one it
// replaces.
QMCVersionCheck SetPageDataVersionCheck(QMCVersionCheck check);
// A check that accepts every version (tests, tools, fuzz targets and
// benchmarks that read files of any version).
QMCFlag AcceptAnyPageDataVersion(const QMCVersionFile& block);

// Replaces the version comparison for the life of the scope (tests and
// tools that read page data of any version).
class QMCVersionCheckScope {
public:
    explicit QMCVersionCheckScope(QMCVersionCheck check) : m_Previous(SetPageDataVersionCheck(check)) {}
    ~QMCVersionCheckScope() { SetPageDataVersionCheck(m_Previous); }
    QMCVersionCheckScope(const QMCVersionCheckScope&) = delete;
    QMCVersionCheckScope& operator=(const QMCVersionCheckScope&) = delete;

private:
    QMCVersionCheck m_Previous;
};

class QMCPageData : public QMCObject {
public:
    // The offset of an index of the offsets block with no block behind it.
    static constexpr std::uint32_t kNoBlock = 0xFFFFFFFFu;

    QMCPageData();
    ~QMCPageData() override;
    QMCPageData(const QMCPageData&) = delete;
    QMCPageData& operator=(const QMCPageData&) = delete;

    // The program's directory followed by string 5402.
    static QMCString GetPageDataName();

    // Loads the named file (the steps above). Answers 1, or 0 after
    // reporting: 1134 when the file cannot be opened or does not hold
    // together (named with what is wrong), 1019 when memory runs out; a
    // refused version or an application state that does not read answers 0
    // without a message of its own. On 0 nothing of the file is kept.
    QMCFlag Load(const char* fileName);
    // The same over bytes already in memory (the fuzz target, tests).
    QMCFlag LoadFromMemory(const std::uint8_t* bytes, std::uint32_t size);

    // Builds the string block from its bytes: 1, or 0 when the count or a
    // length runs past the block.
    QMCFlag LoadStringBlock(const std::uint8_t* bytes, std::uint32_t size);

    // Entry i (zero-based) of the string block, then of the strings added
    // at run time; an empty view outside them.
    QMCBaseString GetTableString(std::int32_t index) const;
    // The 1-based index of the text among the strings (ignoring case),
    // adding a copy when it is absent. The string block is read-only:
    // adding reports message 1068 first, as the string table does.
    std::int32_t AddTableString(const QMCBaseString& text);
    // The string equal to the text (comparing bytes), added as above when
    // there is none; `result` views its characters.
    void InternString(QMCBaseString& result, const QMCBaseString& text);
    std::int32_t GetStringCount() const { return m_StringCount; }
    const QMCBaseString* GetStringEntries() const { return m_Entries; }

    // The data region's archive (position 0 is the first byte after the
    // offsets block); null before a successful load.
    QMCArchive* GetPageData() { return m_PageArchive; }
    // Seeks the data region's archive to block k of the offset table and
    // answers it; null when k is outside the table or its offset outside
    // the data region.
    QMCArchive* SeekPageData(std::int32_t block);
    // Message 1136 in an OK box: the file named, and the block (a page's
    // record) that could not be read from it. The title goes on; the
    // page asked for does not open.
    void ReportDamagedBlock(std::int32_t block) const;
    // The same for the block of a template's panel that a page needs.
    void ReportDamagedPanelBlock(std::int32_t block, std::uint32_t pageId) const;
    // The same for a page whose records read whole but hold a value that
    // one of its objects refuses when it is set up (a scroll bar's repeat
    // parameters out of their range, say).
    void ReportRefusedValue(std::uint32_t pageId) const;
    // The same for a start page that names no page, and why (the title
    // cannot start).
    void ReportNoStartPage(std::uint32_t pageId, const std::string& why) const;
    // Notes the boxes shown so far; BoxShownSince answers whether one came
    // after. A reader that refused its record for a reason of its own and
    // said so in a box (an animation that cannot be had) is not reported as
    // damage as well.
    static std::size_t BoxesShown();
    static bool BoxShownSince(std::size_t boxes) { return BoxesShown() != boxes; }
    std::int32_t GetBlockCount() const { return m_BlockCount; }
    std::uint32_t GetBlockOffset(std::int32_t block) const;
    std::uint32_t GetDataRegionSize() const { return m_DataSize; }

    const QMCVersionFile& GetVersionBlock() const { return m_Version; }

    // The template store read from the file (null before a load); the main
    // frame takes it over with TakeTemplateStore, after which this object no
    // longer deletes it.
    QMCObject* GetTemplateStore() const { return m_TemplateStore; }
    QMCObject* TakeTemplateStore();

    // The process-wide page data that ReadTableString and the string table
    // answer from (not owned). Setting it also puts the string table into
    // page-data mode over this object's entries (null leaves the mode).
    static QMCPageData* GetCurrent();
    static void SetCurrent(QMCPageData* pageData);

    // Start-up: loads GetPageDataName() into a new object that becomes the
    // current page data and is owned here until ReleaseCurrent (or until the
    // main frame adopts it with AdoptCurrent). 1 on success.
    static QMCFlag LoadFromProgramDirectory();
    // Hands the loaded object to the caller (who then owns it); it stays
    // the current one.
    static QMCPageData* AdoptCurrent();
    // Deletes the object LoadFromProgramDirectory made (when not adopted)
    // and clears the current page data.
    static void ReleaseCurrent();

private:
    void Release();
    QMCFlag Parse(const std::uint8_t* bytes, std::uint32_t size);
    // Message 1136 in an OK box: the file named as damaged, and what of it.
    void ReportDamage(const std::string& what) const;

    QMCVersionFile m_Version;
    std::int32_t m_StringCount = 0;
    QMCBaseString* m_Entries = nullptr;   // m_StringCount views into m_StringBlock
    std::uint8_t* m_StringBlock = nullptr;  // S + 1 bytes, the last one 0
    std::uint32_t* m_BlockOffsets = nullptr;
    std::int32_t m_BlockCount = 0;
    std::uint8_t* m_DataRegion = nullptr;
    std::uint32_t m_DataSize = 0;
    QMCArchive* m_PageArchive = nullptr;
    QMCObject* m_TemplateStore = nullptr;
    QMCObList* m_Added = nullptr;  // owned strings added at run time

private:
    // Keeps why the file is refused and says it on the page-data channel;
    // answers 0.
    QMCFlag Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Message 1134 naming the file and what is wrong with it.
    void ReportDamage(const char* fileName) const;

    std::string m_Damage;    // why the last file was refused as damaged, if it was
    std::string m_FileName;  // the file loaded, as the user knows it
};

// Reads a 32-bit string reference: 0 makes the string empty, n makes it
// the (n-1)-th entry of the page data being loaded or, outside a load, of
// the current page data (a view attaches without copying, an owned string
// copies). A reference past the string block (or with no page data) gives
// the empty string and puts the archive into its fail state, so that the
// record holding it is refused.
QMCArchive& ReadTableString(QMCArchive& archive, QMCBaseString& text);

// Reads a 32-bit count, then that many archive strings appended to the
// table. A count larger than the data could hold reads nothing and fails
// the archive.
QMCArchive& ReadStringTable(QMCArchive& archive, QMCTableString& table);

// Puts the archive into its fail state (every later read delivers
// nothing); readers use it to refuse a value they cannot accept.
void FailArchive(QMCArchive& archive);

enum : std::int32_t {
    kMsgResourceShortage = 1019,
    kMsgTemporaryError = 1068,     // "Temporary Error %s"
    kMsgPageDataOpen = 1134,       // "Unable to open %s.\n'%s' will now terminate."
    kMsgPageDataBlock = 1136,      // "Unable to open file %s."
    kStrPageDataName = 5402,       // "pw32.png"
};
