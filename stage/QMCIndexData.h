// IndexData, the lists' own data source: entries read from a list index
// file, each one or more text lines high, each pointing at a target record
// in the same file that says what choosing it does. Linear, the lists' own
// style: items follow one another along one direction, each as many units
// long as its source says, a unit being the style's item step in pixels.
//
// The binary index file (".ind", big-endian): entry count N, pool size P,
// N entries of four 32-bit values (text offset in the pool, line end,
// source position, target offset in the file), the pool of NUL-terminated
// texts, then the target records. The text form (".idx"): one entry a
// line, its text up to a comma ('*' stands for a comma), the rest ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "core/QMCString.h"
#include "stage/QMCListDataSource.h"

class QMCTextReader;

struct QMCIndexEntry {
    std::uint32_t textOffset = 0;
    std::uint32_t lineEnd = 0;
    std::uint32_t sourcePosition = 0;
    std::uint32_t targetOffset = 0;
};

// Target record kinds.
enum : std::int16_t {
    kIndexTargetOpenPage = 8,
};

// The entries and texts of one index file. A binary file whose entries and
// pool do not fit it, that is cut short, or whose line end passes the largest
// list position is refused whole. Texts end in the pool (one NUL follows its
// last byte), and a text offset outside it reads as the empty text; a target
// outside the file is not checked here, and fails its read when chosen.
class QMCIndexTable {
public:
    // The binary form from the archive's start; at most `maximum` entries.
    QMCFlag ReadBinary(QMCArchive& archive, std::uint32_t maximum);
    // The text form: texts only (no targets), at most `maximum` entries and
    // `poolLimit` bytes of texts; line ends are left 0 for the caller.
    QMCFlag ReadText(QMCTextReader& reader, std::uint32_t maximum, std::uint32_t poolLimit);
    void Clear();

    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Entries.size()); }
    const QMCIndexEntry& GetEntry(std::int32_t index) const { return m_Entries[static_cast<std::size_t>(index)]; }
    QMCIndexEntry& GetEntry(std::int32_t index) { return m_Entries[static_cast<std::size_t>(index)]; }
    // The entry's text; "" for an index outside the table.
    const char* GetText(std::int32_t index) const;
    std::uint32_t GetPoolSize() const { return static_cast<std::uint32_t>(m_Pool.size()); }

private:
    std::vector<QMCIndexEntry> m_Entries;
    std::vector<char> m_Pool;
};

class QMCIndexData : public QMCListData {
public:
    // Entries of the text form go into a pool of this many bytes.
    static constexpr std::uint32_t kTextPoolSize = 50000;

    QMCIndexData();
    ~QMCIndexData() override;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCDisplayObject* owner) override;
    QMCFlag Load(QMCDisplayObject* owner) override;

    // Binary files (".ind" in the program's folder) when on, else text
    // files (".idx" in the current folder). On from the start.
    static void SetPackedMode(QMCFlag packed);
    static QMCFlag IsPackedMode();

    // Reads the binary form from the archive into the table (maximum count
    // entries); the list is empty when it is refused.
    QMCFlag LoadTable(QMCArchive& archive);

    // The file name with the extension (none given: the mode's).
    QMCString GetIndexFileName(const char* extension = nullptr) const;
    // Runs the entry's target record (the choose callback); 0 when there is
    // none or the file cannot give it.
    QMCFlag ChooseEntry(std::int32_t index);
    // The first entry whose text is not less than the text (type-ahead).
    std::int32_t FindEntry(const char* text);
    // The entry whose lines hold the line position; -1 past the end.
    std::int32_t EntryAtLine(std::int32_t position) const;
    std::int32_t LineEnd(std::int32_t index) const;

    const QMCIndexTable& GetTable() const { return m_Table; }
    QMCParagraphStyle* GetParagraphStyle() const { return m_ParagraphStyle; }
    QMCTextStyle* GetTextStyle() const;
    QMCFlag IsTextForm() const { return m_TextForm; }
    std::uint32_t GetMaximumCount() const { return m_MaximumCount; }

private:
    QMCFlag LoadBinary();
    QMCFlag LoadText(QMCDisplayObject* owner);

    QMCIndexTable m_Table;
    QMCString m_FileName;
    QMCString m_SecondName;
    std::uint32_t m_MaximumCount = 0;
    std::int32_t m_ParagraphStyleId = 0;
    QMCParagraphStyle* m_ParagraphStyle = nullptr;
    QMCFlag m_TextForm = 0;
};

class QMCLinearListStyle : public QMCListStyle {
public:
    QMCLinearListStyle();
    ~QMCLinearListStyle() override;

    // Takes the list's data source; the extent becomes the end of the last
    // item (unchanged for an empty list).
    QMCFlag Load(QMCDisplayObject* owner) override;
    QMCListData* GetData() const { return m_Data; }

private:
    QMCListData* m_Data = nullptr;
};
