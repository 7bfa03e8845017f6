/*
 * Builds the compiled page data in memory and writes it through QMCOutArchive. Strings and
 * data-region blocks are collected through AddString, AddBlock, ReserveBlock and SetBlock.
 * WriteFile then captures the template block as bytes, computes the header's offsets from the
 * string and block sizes, and writes the version, header, string pool, template block, offset
 * table and blocks in that order. Archive output goes through Capture, which writes a scratch file
 * and reads the bytes back, and write failures are kept per thread for TakeWriteFailure.
 */
#include "tools/lib/PageDataWriter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include <unistd.h>

namespace pwtools {

namespace {

// Must match what WriteText writes (a 2-byte length plus the text cut at 32767 bytes), because
// WriteFile computes its offsets from these sizes before writing. Example: "US" counts 4, the
// empty text 2.
std::uint32_t ArchiveStringSize(const std::string& text) {
    return 2 + static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), 32767));
}

void WriteText(QMCOutArchive& out, const std::string& text) {
    out.WriteString(QMCBaseString(text.data(), static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 32767))));
}

}  // namespace

namespace {

// The first write failure on this thread not yet taken.
thread_local std::string t_WriteFailure;

// Notes "cannot write PATH: REASON" (from errno) for TakeWriteFailure and
// in `error` when one is given; answers false.
bool WriteFailed(const std::string& path, int code, std::string* error) {
    // A zero code, as Capture passes when the archive's Close fails, gives "write failed" in place
    // of an errno text.
    const std::string failure = "cannot write " + path + ": " + (code != 0 ? std::strerror(code) : "write failed");
    // Only the first failure is kept until TakeWriteFailure takes it, while `error` always gets
    // the latest one.
    if (t_WriteFailure.empty()) t_WriteFailure = failure;
    if (error != nullptr) *error = failure;
    return false;
}

// What the writer writes, through a scratch file in TMPDIR (else /tmp);
// false with the failure noted when the scratch file cannot be written. The
// file is made here first: the archive's own failure path asks the
// program's main frame, which a tool does not have.
bool Capture(const RecordWriter& writer, std::vector<std::uint8_t>* bytes, std::string* error) {
    // The process id and this atomic counter keep scratch file names apart across processes and
    // across concurrent calls.
    static std::atomic<unsigned> counter{0};
    const char* folder = std::getenv("TMPDIR");
    const std::filesystem::path path = std::filesystem::path(folder != nullptr && *folder != '\0' ? folder : "/tmp") /
                                       ("pw_capture_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(counter.fetch_add(1)) + ".bin");
    // Cleared so that the errno read after a failed open comes from that open.
    errno = 0;
    // The temporary stream creates the file and shows it can be opened before the archive is made
    // on it.
    if (!std::ofstream(path, std::ios::binary)) return WriteFailed(path.string(), errno, error);
    bool written = false;
    {
        // The archive's scope ends before the read-back, so its file is closed first.
        QMCOutArchive out(path.string().c_str());
        if (writer) writer(out);
        written = out.Close() != 0;
    }
    {
        std::ifstream in(path, std::ios::binary);
        // Read back even when Close failed, so callers still get whatever was written.
        bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing.
    std::filesystem::remove(path, ec);
    return written || WriteFailed(path.string(), 0, error);
}

}  // namespace

std::vector<std::uint8_t> CaptureBytes(const RecordWriter& writer) {
    std::vector<std::uint8_t> bytes;
    // The success flag is dropped here, and a failure remains only as the thread's noted failure.
    Capture(writer, &bytes, nullptr);
    return bytes;
}

bool WriteFileBytes(const std::string& path, std::string_view bytes, std::string* error) {
    errno = 0;
    // Truncates an existing file. The write and the close run only while the stream is good, and
    // its final state is the answer.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file) file.close();
    return file || WriteFailed(path, errno, error);
}

// Taking the failure also clears it, so the next failure can be noted.
std::string TakeWriteFailure() { return std::exchange(t_WriteFailure, std::string()); }

bool WriteCapturedFile(const std::string& path, const RecordWriter& writer, std::string* error) {
    std::vector<std::uint8_t> bytes;
    // Short-circuits: when the capture fails, the file at `path` is never opened.
    return Capture(writer, &bytes, error) && WriteFileBytes(path, bytes, error);
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    return WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

PageDataWriter::PageDataWriter() : scriptTables(WriteEmptyScriptTables) {}

std::uint32_t PageDataWriter::AddString(std::string_view text) {
    // The empty text gets no pool entry.
    if (text.empty()) return 0;
    const auto found = m_Index.find(text);
    if (found != m_Index.end()) return found->second;
    m_Strings.emplace_back(text);
    // The size after the push is the 1-based index: "a" then "b" give 1 and 2, and "a" again finds
    // 1 in m_Index. Its std::less<> lookup takes the string_view without building a string.
    const auto index = static_cast<std::uint32_t>(m_Strings.size());
    m_Index.emplace(std::string(text), index);
    return index;
}

std::int32_t PageDataWriter::AddBlock(RecordWriter writer) { return AddBlockBytes(CaptureBytes(writer)); }

std::int32_t PageDataWriter::AddBlockBytes(std::vector<std::uint8_t> bytes) {
    m_Blocks.push_back(std::move(bytes));
    m_Unused.push_back(false);
    // m_Unused stays the same length as m_Blocks, because WriteFile reads both by the same index.
    return static_cast<std::int32_t>(m_Blocks.size()) - 1;
}

std::int32_t PageDataWriter::ReserveBlock() {
    m_Blocks.emplace_back();
    // The empty block adds no bytes, and WriteFile gives it the unused offset until SetBlock fills
    // it.
    m_Unused.push_back(true);
    return static_cast<std::int32_t>(m_Blocks.size()) - 1;
}

bool PageDataWriter::SetBlock(std::int32_t index, const RecordWriter& writer) {
    if (index < 0) return false;
    const auto at = static_cast<std::size_t>(index);
    // Only an index that is reserved, padded or past the end can be filled.
    if (at < m_Blocks.size() && !m_Unused[at]) return false;
    // Pads any gap with unused entries: with two blocks, SetBlock(5) marks 2, 3 and 4 unused and
    // fills 5.
    while (m_Blocks.size() <= at) {
        m_Blocks.emplace_back();
        m_Unused.push_back(true);
    }
    m_Blocks[at] = CaptureBytes(writer);
    m_Unused[at] = false;
    return true;
}

void PageDataWriter::WriteVersion(QMCOutArchive& out, const VersionBlock& v) {
    WriteText(out, v.productCode);
    WriteText(out, v.version);
    WriteText(out, v.platform);
    WriteText(out, v.fourth);
    WriteText(out, v.countryCode);
    WriteText(out, v.description1);
    WriteText(out, v.description2);
}

void PageDataWriter::WriteAction(QMCOutArchive& out, const ActionRecord& record) {
    // Nothing follows the type id when the action has no parameter writer.
    out.WriteActionTypeId(record.type);
    if (record.parameters) record.parameters(out);
}

void PageDataWriter::WriteHandler(QMCOutArchive& out, const HandlerRecord& record) {
    out.WriteEventId(record.event);
    out.WriteCount(static_cast<std::uint32_t>(record.actions.size()));
    for (const ActionRecord& action : record.actions) WriteAction(out, action);
}

void PageDataWriter::WriteHandlers(QMCOutArchive& out, const std::vector<HandlerRecord>& handlers) {
    out.WriteCount(static_cast<std::uint32_t>(handlers.size()));
    for (const HandlerRecord& handler : handlers) WriteHandler(out, handler);
}

void PageDataWriter::WritePanel(QMCOutArchive& out, const PanelRecord& r) {
    out.WritePanelTypeId(r.type);
    out.WriteInt32(r.id);
    out.WriteInt16(r.valueFlag);
    // The value is present only when the flag is non-zero, so a reader must test the same flag.
    if (r.valueFlag != 0) out.WriteUInt32(r.value);
    out.WriteColour(r.colour);
    out.WriteSize(r.size);
    out.WritePoint(r.position);
}

void PageDataWriter::WriteTemplate(QMCOutArchive& out, const TemplateRecord& r) {
    out.WritePageTypeId(r.pageType);
    out.WriteInt32(r.id);
    out.WriteInt16(r.anchorFlag);
    // As with the panel value, the anchor ids, position and rectangle are present only when their
    // flags are non-zero, so the record's length varies.
    if (r.anchorFlag != 0) out.WriteInt32(r.anchorTemplateId).WriteInt32(r.anchorPanelId);
    out.WriteInt16(r.miscWord1);
    out.WriteSize(r.size);
    out.WriteInt16(r.positionFlag);
    if (r.positionFlag != 0) out.WritePoint(r.position);
    out.WriteInt16(r.miscWord2);
    out.WriteInt32(r.edgeValue);
    // Always six 16-bit values with no count before them.
    for (std::int16_t setting : r.frameSettings) out.WriteInt16(setting);
    out.WriteUInt16(r.styleFlags);
    out.WriteInt32(r.miscValue);
    out.WriteInt16(r.singleInstance);
    out.WriteInt16(r.miscWord4);
    out.WriteInt16(r.rectFlag);
    if (r.rectFlag != 0) out.WriteRect(r.rect);
    out.WriteCount(static_cast<std::uint32_t>(r.ids.size()));
    for (std::int32_t id : r.ids) out.WriteInt32(id);
    out.WriteCount(static_cast<std::uint32_t>(r.panelIds.size()));
    for (std::int32_t id : r.panelIds) out.WriteInt32(id);
    out.WriteCount(static_cast<std::uint32_t>(r.panels.size()));
    for (const PanelRecord& panel : r.panels) WritePanel(out, panel);
    WriteHandlers(out, r.handlers);
}

void PageDataWriter::WriteEmptyScriptTables(QMCOutArchive& out) {
    for (int i = 0; i < 4; ++i) out.WriteCount(0);
}

void PageDataWriter::WriteTemplateBlock(QMCOutArchive& out) const {
    out.WriteUInt32(titleName);
    out.WriteSize(size);
    out.WriteUInt32(titleText1);
    out.WriteUInt32(titleText2);
    out.WriteColour(colour);
    out.WriteInt16(titleWord);
    // The constructor installs WriteEmptyScriptTables, and a cleared callback still writes the
    // four empty lists.
    if (scriptTables) {
        scriptTables(out);
    } else {
        WriteEmptyScriptTables(out);
    }
    out.WriteInt32(transparentColour);
    out.WriteCount(static_cast<std::uint32_t>(startPageIds.size()));
    for (std::uint32_t id : startPageIds) out.WriteUInt32(id);
    out.WriteCount(static_cast<std::uint32_t>(templates.size()));
    for (const TemplateRecord& record : templates) WriteTemplate(out, record);
    WriteHandlers(out, globalHandlers);
    // Without appState nothing follows the global handlers.
    if (appState) appState(out);
}

bool PageDataWriter::Write(const std::string& path, std::string* error) const {
    // The file is made in a scratch file and copied: the archive's own
    // failure path asks the program's main frame, which a tool does not
    // have, and takes only paths as the title names them (no "../").
    return WriteCapturedFile(path, [this](QMCOutArchive& out) { WriteFile(out); }, error);
}

void PageDataWriter::WriteFile(QMCOutArchive& out) const {
    // Captured first so that its byte length is known for the header offsets, which come before it
    // in the file.
    const std::vector<std::uint8_t> templateBlock = CaptureBytes([this](QMCOutArchive& out) { WriteTemplateBlock(out); });

    std::uint32_t versionSize = ArchiveStringSize(version.productCode) + ArchiveStringSize(version.version) +
                                ArchiveStringSize(version.platform) + ArchiveStringSize(version.fourth) +
                                ArchiveStringSize(version.countryCode) + ArchiveStringSize(version.description1) +
                                ArchiveStringSize(version.description2);
    // The starting 4 covers the string count written before the pool.
    std::uint32_t stringSize = 4;
    for (const std::string& text : m_Strings) stringSize += ArchiveStringSize(text);
    // The 12 covers the three 32-bit header fields written after the version strings.
    const std::uint32_t headerEnd = versionSize + 12;
    const std::uint32_t templateEnd = headerEnd + stringSize + static_cast<std::uint32_t>(templateBlock.size());
    // The block count and one 4-byte offset per block come before the data region. Example: the
    // default version strings count 9+4+9+2+4+2+2 = 32, so headerEnd is 44. With no strings, a
    // 100-byte template block and two blocks, templateEnd is 148 and dataOffset is 148 + 4 + 8 =
    // 160.
    const std::uint32_t dataOffset = templateEnd + 4 + 4 * static_cast<std::uint32_t>(m_Blocks.size());

    WriteVersion(out, version);
    out.WriteUInt32(dataOffset).WriteUInt32(stringSize).WriteUInt32(templateEnd);
    out.WriteCount(static_cast<std::uint32_t>(m_Strings.size()));
    for (const std::string& text : m_Strings) WriteText(out, text);
    if (!templateBlock.empty()) out.Write(templateBlock.data(), static_cast<std::int32_t>(templateBlock.size()));
    out.WriteCount(static_cast<std::uint32_t>(m_Blocks.size()));
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < m_Blocks.size(); ++i) {
        // Offsets are relative to the data region's start and grow by each block's size. An unused
        // block is always empty, so its 0xFFFFFFFF entry does not move the next offset.
        out.WriteUInt32(m_Unused[i] ? kUnusedBlockOffset : offset);
        offset += static_cast<std::uint32_t>(m_Blocks[i].size());
    }
    for (const auto& block : m_Blocks) {
        // An empty block writes nothing, so the blocks after it start at the offsets already
        // given.
        if (!block.empty()) out.Write(block.data(), static_cast<std::int32_t>(block.size()));
    }
}

}  // namespace pwtools
