#include "app/QMCPageData.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/QMCPageDataService.h"
#include "app/QMCTitleStateService.h"
#include "core/QMCByteOrder.h"
#include "core/QMCErrorReport.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCLanguage.h"
#include "core/QMCProfileSettings.h"
#include "core/QMCTableString.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/files.h"
#include "platform/paths.h"

using plat::debug::Channel;

namespace {

QMCPageData* g_Current = nullptr;   // the process-wide page data
QMCPageData* g_Loading = nullptr;   // the page data being read, if any
QMCPageData* g_Owned = nullptr;     // made by LoadFromProgramDirectory

// While a file loads, string references resolve against it.
class LoadingScope {
public:
    explicit LoadingScope(QMCPageData* pageData) : m_Previous(g_Loading) { g_Loading = pageData; }
    ~LoadingScope() { g_Loading = m_Previous; }

private:
    QMCPageData* m_Previous;
};

}  // namespace

namespace {
QMCVersionCheck g_VersionCheck = nullptr;
}  // namespace

QMCVersionCheck SetPageDataVersionCheck(QMCVersionCheck check) {
    const QMCVersionCheck previous = g_VersionCheck;
    g_VersionCheck = check;
    return previous;
}

QMCFlag AcceptAnyPageDataVersion(const QMCVersionFile&) { return 1; }

QMCPageData::QMCPageData() = default;

QMCPageData::~QMCPageData() {
    if (g_Current == this) SetCurrent(nullptr);
    if (g_Owned == this) g_Owned = nullptr;
    Release();
}

void QMCPageData::Release() {
    delete m_Added;
    m_Added = nullptr;
    delete m_TemplateStore;
    m_TemplateStore = nullptr;
    delete m_PageArchive;
    m_PageArchive = nullptr;
    delete[] m_DataRegion;
    m_DataRegion = nullptr;
    m_DataSize = 0;
    delete[] m_BlockOffsets;
    m_BlockOffsets = nullptr;
    m_BlockCount = 0;
    delete[] m_Entries;
    m_Entries = nullptr;
    m_StringCount = 0;
    delete[] m_StringBlock;
    m_StringBlock = nullptr;
}

QMCString QMCPageData::GetPageDataName() {
    QMCString name = GetProgramDirectory();
    QMCString file;
    if (!file.LoadString(kStrPageDataName)) file = "pw32.png";
    name.Append(file);
    return name;
}

QMCFlag QMCPageData::Load(const char* fileName) {
    Release();
    // The box names the file and why it could not be opened: "Unable to
    // open PATH, which is not there."
    const auto unopened = [fileName](plat::DWORD error) {
        QMCString title;
        title.LoadString(kMsgTitleName);
        ErrorBoxOk(kMsgPageDataOpen, UnopenedFileText(fileName, error).c_str(), title.CStr());
        return 0;
    };
    // The page data lies in the program's own folder, not on the title's
    // disc: a missing file is named by its path on this machine, without
    // the question that asks for the disc.
    if (FileExists(fileName) == 0) {
        PW_DEBUG(PageData, "%s: no such file", fileName);
        return unopened(plat::ERROR_FILE_NOT_FOUND);
    }
    // Nor is a file that is there but cannot be opened asked about (with
    // the title's drive-letter name and no reason): the one box says why.
    plat::HFILE file = plat::HFILE_ERROR;
    plat::DWORD error = 0;
    {
        plat::QuietErrorMode quiet;
        plat::OFSTRUCT of;
        file = plat::OpenFile(fileName, &of, plat::OF_READ);
        error = of.nErrCode;
    }
    if (file == plat::HFILE_ERROR) {
        PW_DEBUG(PageData, "%s: cannot open (error %lu)", fileName, static_cast<unsigned long>(error));
        return unopened(error);
    }
    const plat::DWORD size = GetFileSizeOf(file);
    if (size == 0xFFFFFFFFu || size > 0x7FFFFFFFu) {
        CloseFile(file);
        return plat::debug::Fail(Channel::PageData, "%s: size %lu unreadable", fileName,
                                 static_cast<unsigned long>(size));
    }
    std::uint8_t* bytes = new (std::nothrow) std::uint8_t[size > 0 ? size : 1];
    if (bytes == nullptr) {
        CloseFile(file);
        PW_DEBUG(PageData, "%s: no memory for %lu bytes", fileName, static_cast<unsigned long>(size));
        ErrorBoxOk(kMsgResourceShortage);
        return 0;
    }
    const plat::LONG got = size > 0 ? ReadFileHuge(file, bytes, static_cast<plat::LONG>(size)) : 0;
    CloseFile(file);
    QMCFlag result = 0;
    m_Damage.clear();
    m_FileName = ShownFilePath(fileName);
    if (got >= 0 && static_cast<plat::DWORD>(got) == size)
        result = LoadFromMemory(bytes, size);
    else
        Refuse("only %ld of its %lu bytes could be read", static_cast<long>(got < 0 ? 0 : got),
               static_cast<unsigned long>(size));
    if (result == 0) {
        PW_DEBUG(PageData, "%s: not loaded", fileName);
        // A file that does not hold together is named with what is wrong;
        // other refusals (a version the program does not take, no memory)
        // have said so already.
        if (!m_Damage.empty()) ReportDamage(fileName);
    }
    delete[] bytes;
    return result;
}

QMCFlag QMCPageData::LoadFromMemory(const std::uint8_t* bytes, std::uint32_t size) {
    Release();
    LoadingScope loading(this);
    const QMCFlag result = Parse(bytes, size);
    if (result == 0) Release();
    return result;
}

QMCFlag QMCPageData::Refuse(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::array<char, 256> text{};
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    m_Damage = text.data();
    return plat::debug::Fail(Channel::PageData, "%s", text.data());
}

void QMCPageData::ReportDamage(const char* fileName) const {
    QMCString title;
    title.LoadString(kMsgTitleName);
    const std::string named = ShownFilePath(fileName) + ", which is damaged: " + m_Damage;
    ErrorBoxOk(kMsgPageDataOpen, named.c_str(), title.CStr());
}

void QMCPageData::ReportDamage(const std::string& what) const {
    const std::string named =
        (m_FileName.empty() ? std::string("the page data") : m_FileName) + ", which is damaged: " + what;
    ErrorBoxOk(kMsgPageDataBlock, named.c_str());
}

void QMCPageData::ReportDamagedBlock(std::int32_t block) const {
    PW_DEBUG(PageData, "block %d cannot be read", static_cast<int>(block));
    ReportDamage("page " + std::to_string(block) + " cannot be read");
}

void QMCPageData::ReportDamagedPanelBlock(std::int32_t block, std::uint32_t pageId) const {
    PW_DEBUG(PageData, "block %d (a panel of page %u) cannot be read", static_cast<int>(block), pageId);
    ReportDamage("block " + std::to_string(block) + ", a panel of page " + std::to_string(pageId) + ", cannot be read");
}

void QMCPageData::ReportRefusedValue(std::uint32_t pageId) const {
    PW_DEBUG(PageData, "page %u holds a value its object refuses", pageId);
    ReportDamage("page " + std::to_string(pageId) + " holds a value its object refuses");
}

void QMCPageData::ReportNoStartPage(std::uint32_t pageId, const std::string& why) const {
    PW_DEBUG(PageData, "start page %u %s", pageId, why.c_str());
    ReportDamage("the start page, " + std::to_string(pageId) + ", " + why);
}

std::size_t QMCPageData::BoxesShown() { return plat::GetMessageBoxLog().size(); }

QMCFlag QMCPageData::Parse(const std::uint8_t* bytes, std::uint32_t size) {
    // Version block and header.
    QMCArchive head(bytes, size);
    m_Version.Read(head);
    if (head.Fail()) return Refuse("version block cut short (file of %u bytes)", size);
    const QMCFlag versionOk = g_VersionCheck != nullptr ? g_VersionCheck(m_Version) : m_Version.CheckAgainstProgram();
    if (versionOk == 0) {
        // The versions compared are the version block's two digits and the
        // first and third characters of the program's own FileVersion: an
        // author who changes either must change the other.
        return plat::debug::Fail(Channel::PageData,
                                 "%s: refused: its version block is for version \"%s\" (country \"%s\"), the "
                                 "program's FileVersion \"%s\" gives \"%s\"",
                                 m_FileName.empty() ? "the page data" : m_FileName.c_str(), m_Version.GetVersion().CStr(),
                                 m_Version.GetCountryCode().CStr(), GetFileVersion().CStr(),
                                 GetProgramShortVersion().CStr());
    }
    std::uint32_t dataOffset = 0, stringSize = 0, templateEnd = 0;
    head.ReadUInt32(dataOffset).ReadUInt32(stringSize).ReadUInt32(templateEnd);
    if (head.Fail()) return Refuse("header cut short (file of %u bytes)", size);
    const std::uint32_t headerEnd = static_cast<std::uint32_t>(head.Tell());

    // The regions must follow one another inside the file.
    if (stringSize > size - headerEnd)
        return Refuse("string block of %u bytes past the end (file of %u bytes)", stringSize, size);
    const std::uint32_t templateStart = headerEnd + stringSize;
    if (templateEnd < templateStart || templateEnd > size)
        return Refuse("template block ends at byte %u, outside %u..%u (file of %u bytes)", templateEnd, templateStart,
                      size, size);
    if (dataOffset < templateEnd || dataOffset > size)
        return Refuse("data offset %u (the page definitions' start) outside %u..%u (file of %u bytes)", dataOffset,
                      templateEnd, size, size);

    if (LoadStringBlock(bytes + headerEnd, stringSize) == 0) return 0;

    // Template block: the store, then the application state.
    QMCArchive templates(bytes + templateStart, templateEnd - templateStart);
    m_TemplateStore = PageDataService().ReadTemplateStore(templates).release();
    if (m_TemplateStore == nullptr)
        return Refuse("template store unreadable (block of %u bytes)", templateEnd - templateStart);
    // A damaged application-state block refuses the whole file: the title
    // must not start on half-read data (its reader has said what it was).
    // The block's reader fails only where its bytes are cut short or out of
    // bounds; reading on from there would take the rest of the block (the
    // place table, the trek records) from a misaligned place.
    // The refusal names the block, as every other damage does: said only on
    // the debug channel, the start-up ended without a word of the file.
    const std::uint32_t storeSize = std::min(static_cast<std::uint32_t>(std::max(templates.Tell(), 0)),
                                             templateEnd - templateStart);
    const std::uint32_t stateSize = templateEnd - templateStart - storeSize;
    if (TitleState().ReadPageDataBlock(templates) == 0) {
        if (stateSize == 0) return Refuse("no title-state block after the global handlers (the title needs one)");
        return Refuse("title-state block of %u bytes cut short or out of bounds", stateSize);
    }

    // Offsets block: the count must fit the block.
    const std::uint32_t offsetsSize = dataOffset - templateEnd;
    if (offsetsSize < 4) return Refuse("offsets block of %u bytes too short", offsetsSize);
    const std::span<const std::uint8_t> offsets(bytes + templateEnd, offsetsSize);
    const std::uint32_t count = QMCByteOrder::ReadBE32(offsets);
    if (count > (offsetsSize - 4) / 4) return Refuse("%u block offsets do not fit %u bytes", count, offsetsSize);
    m_BlockOffsets = new (std::nothrow) std::uint32_t[count > 0 ? count : 1]();
    if (m_BlockOffsets == nullptr) {
        ErrorBoxOk(kMsgResourceShortage);
        return 0;
    }
    // Every block (a page's or an object's definition) must start inside
    // the file: a file cut short is refused here, not page by page later.
    // An index no block was written for holds kNoBlock. The block is named
    // as a page's record is named when it is asked for: by its index, the
    // page id (or, for a template's panel, by that panel).
    m_DataSize = size - dataOffset;
    for (std::uint32_t i = 0; i < count; ++i) {
        m_BlockOffsets[i] = QMCByteOrder::ReadBE32(offsets, 4 + 4 * std::size_t{i});
        if (m_BlockOffsets[i] == kNoBlock || m_BlockOffsets[i] < m_DataSize) continue;
        const unsigned long long at = static_cast<unsigned long long>(dataOffset) + m_BlockOffsets[i];
        std::int32_t panelId = 0, templateId = 0;
        if (PageDataService().FindPanelBlock(*m_TemplateStore, i, panelId, templateId))
            return Refuse("block %u, panel %d of template %d, starts at byte %llu, past the end of the file of %u bytes",
                          i, static_cast<int>(panelId), static_cast<int>(templateId), at, size);
        return Refuse("page %u starts at byte %llu, past the end of the file of %u bytes", i, at, size);
    }
    m_BlockCount = static_cast<std::int32_t>(count);

    // Data region, read later through the page-data archive.
    m_DataRegion = new (std::nothrow) std::uint8_t[m_DataSize > 0 ? m_DataSize : 1];
    if (m_DataRegion == nullptr) {
        ErrorBoxOk(kMsgResourceShortage);
        return 0;
    }
    if (m_DataSize > 0) std::memcpy(m_DataRegion, bytes + dataOffset, m_DataSize);
    m_PageArchive = new (std::nothrow) QMCArchive(m_DataRegion, m_DataSize);
    if (m_PageArchive == nullptr) {
        ErrorBoxOk(kMsgResourceShortage);
        return 0;
    }
    return 1;
}

QMCFlag QMCPageData::LoadStringBlock(const std::uint8_t* bytes, std::uint32_t size) {
    delete[] m_Entries;
    m_Entries = nullptr;
    m_StringCount = 0;
    delete[] m_StringBlock;
    m_StringBlock = nullptr;
    if (size < 4) return Refuse("string block of %u bytes too short", size);
    m_StringBlock = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size) + 1];
    if (m_StringBlock == nullptr) {
        ErrorBoxOk(kMsgResourceShortage);
        return 0;
    }
    std::memcpy(m_StringBlock, bytes, size);
    m_StringBlock[size] = 0;
    // Each string takes at least its two length bytes.
    const std::span<const std::uint8_t> block(m_StringBlock, size);
    const std::uint32_t count = QMCByteOrder::ReadBE32(block);
    if (count > (size - 4) / 2) return Refuse("%u strings do not fit %u bytes", count, size);
    QMCBaseString* entries = new (std::nothrow) QMCBaseString[count > 0 ? count : 1];
    if (entries == nullptr) {
        ErrorBoxOk(kMsgResourceShortage);
        return 0;
    }
    std::uint32_t at = 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (size - at < 2) {
            delete[] entries;
            return Refuse("string %u of %u: length cut short", i, count);
        }
        // The length's high byte is signed: lengths are below 32768.
        const std::int16_t length = static_cast<std::int16_t>(QMCByteOrder::ReadBE16(block, at));
        if (length < 0 || static_cast<std::uint32_t>(length) > size - at - 2) {
            delete[] entries;
            return Refuse("string %u of %u: length %d past the block", i, count, length);
        }
        entries[i] = QMCBaseString(reinterpret_cast<const char*>(m_StringBlock + at + 2), length);
        at += 2 + static_cast<std::uint32_t>(length);
    }
    m_Entries = entries;
    m_StringCount = static_cast<std::int32_t>(count);
    return 1;
}

QMCBaseString QMCPageData::GetTableString(std::int32_t index) const {
    if (index < 0) return QMCBaseString();
    if (index < m_StringCount) return m_Entries[index];
    if (m_Added == nullptr) return QMCBaseString();
    const QMCObject* added = m_Added->GetAt(index - m_StringCount);
    return added != nullptr ? QMCBaseString(*static_cast<const QMCString*>(added)) : QMCBaseString();
}

namespace {

// Appends a copy of the text to the run-time strings. The string block is
// read-only, which the string table reports before it appends.
QMCFlag AddCopy(QMCObList*& list, const QMCBaseString& text) {
    OhNoItsAnError(kMsgTemporaryError, "QMCTableString::add");
    if (list == nullptr) list = new (std::nothrow) QMCObList();
    if (list == nullptr) return 0;
    QMCString* copy = new (std::nothrow) QMCString(text);
    if (copy == nullptr) return 0;
    if (list->AddTail(copy) == 0) {
        delete copy;
        return 0;
    }
    return 1;
}

bool SameBytes(const QMCBaseString& a, const QMCBaseString& b) {
    return a.GetLength() == b.GetLength() && std::memcmp(a.GetData(), b.GetData(), static_cast<std::size_t>(a.GetLength())) == 0;
}

}  // namespace

std::int32_t QMCPageData::AddTableString(const QMCBaseString& text) {
    const std::int32_t count = m_StringCount + (m_Added != nullptr ? m_Added->GetCount() : 0);
    for (std::int32_t i = 0; i < count; ++i) {
        if (GetTableString(i).IsEqual(text)) return i + 1;
    }
    return AddCopy(m_Added, text) != 0 ? count + 1 : 0;
}

void QMCPageData::InternString(QMCBaseString& result, const QMCBaseString& text) {
    const std::int32_t count = m_StringCount + (m_Added != nullptr ? m_Added->GetCount() : 0);
    for (std::int32_t i = 0; i < count; ++i) {
        const QMCBaseString entry = GetTableString(i);
        if (SameBytes(entry, text)) {
            result.AttachString(entry);
            return;
        }
    }
    result.AttachString(AddCopy(m_Added, text) != 0 ? GetTableString(count) : QMCBaseString());
}

std::uint32_t QMCPageData::GetBlockOffset(std::int32_t block) const {
    return (block >= 0 && block < m_BlockCount) ? m_BlockOffsets[block] : 0;
}

QMCArchive* QMCPageData::SeekPageData(std::int32_t block) {
    if (m_PageArchive == nullptr || block < 0 || block >= m_BlockCount) {
        PW_DEBUG(PageData, "page data block %d not among %d", static_cast<int>(block), static_cast<int>(m_BlockCount));
        return nullptr;
    }
    const std::uint32_t offset = m_BlockOffsets[block];
    if (offset > m_DataSize) {
        PW_DEBUG(PageData, "page data block %d at %u past the data (%u bytes)", static_cast<int>(block), offset,
                 m_DataSize);
        return nullptr;
    }
    m_PageArchive->ClearState();
    m_PageArchive->Seek(static_cast<std::int32_t>(offset));
    return m_PageArchive;
}

QMCObject* QMCPageData::TakeTemplateStore() {
    QMCObject* store = m_TemplateStore;
    m_TemplateStore = nullptr;
    return store;
}

QMCPageData* QMCPageData::GetCurrent() { return g_Current; }

void QMCPageData::SetCurrent(QMCPageData* pageData) {
    g_Current = pageData;
    if (pageData != nullptr && pageData->m_StringCount > 0) {
        QMCTableString::SetPackedStrings(pageData->m_Entries, pageData->m_StringCount);
    } else {
        QMCTableString::SetPackedStrings(nullptr, 0);
    }
}

QMCFlag QMCPageData::LoadFromProgramDirectory() {
    ReleaseCurrent();
    QMCPageData* pageData = new (std::nothrow) QMCPageData();
    if (pageData == nullptr) {
        ErrorBoxOk(kMsgResourceShortage);
        return 0;
    }
    const QMCString name = GetPageDataName();
    if (pageData->Load(name.CStr()) == 0) {
        delete pageData;
        return 0;
    }
    g_Owned = pageData;
    SetCurrent(pageData);
    return 1;
}

QMCPageData* QMCPageData::AdoptCurrent() {
    QMCPageData* pageData = g_Owned;
    g_Owned = nullptr;
    return pageData != nullptr ? pageData : g_Current;
}

void QMCPageData::ReleaseCurrent() {
    QMCPageData* owned = g_Owned;
    g_Owned = nullptr;
    if (owned != nullptr) {
        delete owned;
    } else {
        SetCurrent(nullptr);
    }
}

void FailArchive(QMCArchive& archive) {
    std::uint8_t byte = 0;
    archive.Seek(archive.Tell() + static_cast<std::int32_t>(archive.Remaining()));
    archive.Read(&byte, 1);
}

QMCArchive& ReadTableString(QMCArchive& archive, QMCBaseString& text) {
    std::uint32_t reference = 0;
    archive.ReadUInt32(reference);
    if (archive.Fail() || reference == 0) {
        text.AttachString(QMCBaseString());
        return archive;
    }
    const QMCPageData* pageData = g_Loading != nullptr ? g_Loading : g_Current;
    if (pageData == nullptr || reference > static_cast<std::uint32_t>(pageData->GetStringCount())) {
        PW_DEBUG(PageData, "string reference %u outside the string table", reference);
        text.AttachString(QMCBaseString());
        FailArchive(archive);
        return archive;
    }
    text.AttachString(pageData->GetTableString(static_cast<std::int32_t>(reference - 1)));
    return archive;
}

QMCArchive& ReadStringTable(QMCArchive& archive, QMCTableString& table) {
    std::int32_t count = 0;
    archive.ReadCount(count);
    if (archive.Fail() || count <= 0) return archive;
    if (static_cast<std::uint32_t>(count) > archive.Remaining() / 2) {
        PW_DEBUG(PageData, "string table of %d entries longer than its %u bytes", static_cast<int>(count),
                 static_cast<unsigned>(archive.Remaining()));
        FailArchive(archive);
        return archive;
    }
    for (std::int32_t i = 0; i < count && !archive.Fail(); ++i) {
        QMCString text;
        archive.ReadString(text);
        if (!archive.Fail()) table.add(text);
    }
    return archive;
}
