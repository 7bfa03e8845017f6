// Writer of the compiled page data (pw32.png): the version block, the
// header, the string block (a pool that hands out 1-based indexes), the
// template block (title header, script tables, start page ids, template
// records with their panel records and handler records, global handler
// records, then the application state's data), the offsets block and the
// data region. Everything is written through QMCOutArchive.
//
// Records are plain structures; parts that belong to other records (action
// parameters, script tables, the application state, data-region blocks)
// are RecordWriter callbacks, so each later record kind adds its own writer
// function without changing this one. The static Write... functions write
// one record each and can be used on their own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCGeometry.h"
#include "script/QMCScriptTypeIds.h"
#include "tools/lib/PageArea.h"

namespace pwtools {

using RecordWriter = std::function<void(QMCOutArchive&)>;

// The seven strings at the start of the file.
struct VersionBlock {
    std::string productCode = "QMVRPLW";
    // The running program's two version digits (file version 1.20...) and
    // the country code of its language (US English): the loader compares
    // both before it reads anything else.
    std::string version = "12";
    std::string platform = "Windows";
    std::string fourth;
    std::string countryCode = "US";
    std::string description1;
    std::string description2;
};

struct ActionRecord {
    std::int16_t type = KwAct::NULL_ACT;
    RecordWriter parameters;          // the action's own parameters (may be empty)
};

struct HandlerRecord {
    std::int16_t event = KwEvt::NULL_EVT;
    std::vector<ActionRecord> actions;
};

struct PanelRecord {
    std::int16_t type = KwPanel::Display;
    std::int32_t id = 0;
    std::int16_t valueFlag = 0;       // the value is written only when non-zero
    std::uint32_t value = 0;
    QMCColour colour;
    QMCSize size;
    QMCPoint position;
};

struct TemplateRecord {
    std::int16_t pageType = KwPage::BASE_PAGE;
    std::int32_t id = 0;
    std::int16_t anchorFlag = 0;      // anchor ids written only when non-zero
    std::int32_t anchorTemplateId = 0;
    std::int32_t anchorPanelId = 0;
    std::int16_t miscWord1 = 0;
    // The page's size; 0x0 takes it from the panels. A page that fills the
    // window below its caption is PageAreaSize() (PageArea.h).
    QMCSize size;
    std::int16_t positionFlag = 0;    // position written only when non-zero
    QMCPoint position;
    std::int16_t miscWord2 = 0;
    std::int32_t edgeValue = 0;
    std::int16_t frameSettings[6] = {};
    std::uint16_t styleFlags = 0;
    std::int32_t miscValue = 0;
    std::int16_t singleInstance = 0;
    std::int16_t miscWord4 = 0;
    std::int16_t rectFlag = 0;        // rectangle written only when non-zero
    QMCRect rect;
    std::vector<std::int32_t> ids;
    std::vector<std::int32_t> panelIds;
    std::vector<PanelRecord> panels;
    std::vector<HandlerRecord> handlers;
};

class PageDataWriter {
public:
    PageDataWriter();

    // The 1-based index of the text in the string pool, adding it when it
    // is new (equal texts share an index). The empty text is 0.
    std::uint32_t AddString(std::string_view text);
    std::uint32_t GetStringCount() const { return static_cast<std::uint32_t>(m_Strings.size()); }

    // Appends a block to the data region; answers its index in the offset
    // table (0-based, in order of adding).
    std::int32_t AddBlock(RecordWriter writer);
    std::int32_t AddBlockBytes(std::vector<std::uint8_t> bytes);
    // Puts a block at a fixed index (a page id), leaving the indexes below
    // it that hold no block unused: their offsets point past the data, so a
    // page change to one of them finds no data. False when the index is
    // negative or already holds a block.
    bool SetBlock(std::int32_t index, const RecordWriter& writer);
    // Leaves the next index without a block, for SetBlock to fill later (a
    // page that parts of the title added after the blocks that follow it
    // write); answers the index.
    std::int32_t ReserveBlock();

    // Writes the whole file (a relative path is taken from the current
    // folder); false when it could not be written, with "cannot write
    // PATH: REASON" in `error` when one is given.
    bool Write(const std::string& path, std::string* error = nullptr) const;
    // The whole file into an archive.
    void WriteFile(QMCOutArchive& out) const;

    VersionBlock version;
    // The title header (string references come from AddString). The name
    // stays within the page data: the window's caption and the boxes take
    // pw32's own string 1200 (resources/strings/core.str).
    std::uint32_t titleName = 0;
    // The title's window, its 20-pixel caption included: the page area
    // below the caption is kPageAreaWidth x kPageAreaHeight (PageArea.h).
    QMCSize size{640, 480};
    std::uint32_t titleText1 = 0;
    std::uint32_t titleText2 = 0;
    QMCColour colour;
    std::int16_t titleWord = 0;
    // The global script tables; by default four empty lists.
    RecordWriter scriptTables;
    std::int32_t transparentColour = 255;
    std::vector<std::uint32_t> startPageIds;
    std::vector<TemplateRecord> templates;
    std::vector<HandlerRecord> globalHandlers;
    // The application state's data after the global handlers (none by default).
    RecordWriter appState;

    // One record each.
    static void WriteVersion(QMCOutArchive& out, const VersionBlock& version);
    static void WriteTemplate(QMCOutArchive& out, const TemplateRecord& record);
    static void WritePanel(QMCOutArchive& out, const PanelRecord& record);
    static void WriteHandler(QMCOutArchive& out, const HandlerRecord& record);
    static void WriteAction(QMCOutArchive& out, const ActionRecord& record);
    static void WriteHandlers(QMCOutArchive& out, const std::vector<HandlerRecord>& handlers);
    // Four empty counted lists: two variable blocks, a procedure block and
    // the built-in table.
    static void WriteEmptyScriptTables(QMCOutArchive& out);
    // The whole template block (the header's fields through appState).
    void WriteTemplateBlock(QMCOutArchive& out) const;

private:
    std::vector<std::string> m_Strings;
    std::map<std::string, std::uint32_t, std::less<>> m_Index;
    std::vector<std::vector<std::uint8_t>> m_Blocks;
    std::vector<bool> m_Unused;  // indexes SetBlock skipped
    static constexpr std::uint32_t kUnusedBlockOffset = 0xFFFFFFFFu;
};

// What the writer writes, as bytes (written through a scratch file in
// TMPDIR; when that cannot be written, what was had, with the failure left
// for TakeWriteFailure).
std::vector<std::uint8_t> CaptureBytes(const RecordWriter& writer);

// Writes the bytes as the file at `path`, as a tool writes (a relative path
// from the current folder, no box: a tool has no window); false when that
// failed, with "cannot write PATH: REASON" in `error` when one is given.
bool WriteFileBytes(const std::string& path, std::string_view bytes, std::string* error = nullptr);
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
// What the writer writes, as the file at `path`; false when the scratch
// file or the file could not be written, with the error as WriteFileBytes.
bool WriteCapturedFile(const std::string& path, const RecordWriter& writer, std::string* error = nullptr);

// The first failure of WriteFileBytes or of a scratch file on this thread
// since the last call, as "cannot write PATH: REASON" (empty when none):
// the file builders that answer only true or false leave the file and the
// reason here.
std::string TakeWriteFailure();

}  // namespace pwtools
