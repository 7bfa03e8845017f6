// File and mmio streams.
#include "core/QMCStream.h"

#include "core/QMCFileHelpers.h"

// A null name is kept as an empty string, so m_Name always holds a text.
QMCStream::QMCStream(const char* name) : m_Name(name ? name : "") {}
QMCStream::~QMCStream() = default;
// The base stream delivers nothing and never changes m_Ok, so it stays 0.
std::int32_t QMCStream::Read(void*, std::int32_t) { return 0; }
std::int32_t QMCStream::Seek(std::int32_t, std::int32_t) { return 0; }
plat::MMRESULT QMCStream::Descend(plat::MMCKINFO*, const plat::MMCKINFO*, plat::UINT) { return 0; }
void QMCStream::Ascend(plat::MMCKINFO*) {}
plat::HMMIO QMCStream::GetHandle() { return nullptr; }

QMCFileStream::QMCFileStream(const char* name, plat::UINT openMode) : QMCStream(name) {
    m_File = OpenDataFile(name, openMode, &m_Error);
    // Ok needs both a usable handle and a zero error, because the open reports its error apart
    // from the handle.
    m_Ok = (m_File != plat::HFILE_ERROR && m_Error == 0) ? 1 : 0;
}

QMCFileStream::~QMCFileStream() {
    if (m_File != plat::HFILE_ERROR) CloseFile(m_File);
}

std::int32_t QMCFileStream::Read(void* buffer, std::int32_t count) {
    if (m_File == plat::HFILE_ERROR || count < 0) {
        m_Ok = 0;
        return 0;
    }
    plat::DWORD error = 0;
    // m_Error is replaced by the error of every read, including reads that succeed.
    plat::LONG n = ReadFileBlock(m_File, buffer, count, &error);
    m_Error = static_cast<std::int32_t>(error);
    if (n < 0) n = 0;
    // A short read clears ok but still returns the bytes it got: asking for 100 bytes with 40 left
    // gives 40 and IsOk 0.
    m_Ok = n == count ? 1 : 0;
    return n;
}

std::int32_t QMCFileStream::Seek(std::int32_t offset, std::int32_t origin) {
    if (m_File == plat::HFILE_ERROR) {
        m_Ok = 0;
        return -1;
    }
    // A successful seek leaves m_Ok as it was; only a missing file clears it.
    return SeekFile(m_File, offset, origin);
}

QMCMmioStream::QMCMmioStream(const char* name, plat::DWORD openFlags) : QMCStream(name) {
    m_Handle = MmioOpen(const_cast<char*>(m_Name.CStr()), nullptr, openFlags);
    m_Ok = m_Handle ? 1 : 0;
}

QMCMmioStream::~QMCMmioStream() {
    if (m_Handle) m_Ok = plat::mmioClose(m_Handle, 0) == 0 ? 1 : 0;
}

std::int32_t QMCMmioStream::Read(void* buffer, std::int32_t count) {
    if (!m_Handle || count < 0) {
        m_Ok = 0;
        return 0;
    }
    plat::LONG n = plat::mmioRead(m_Handle, static_cast<char*>(buffer), count);
    if (n < 0) n = 0;
    m_Ok = n == count ? 1 : 0;
    return n;
}

std::int32_t QMCMmioStream::Seek(std::int32_t offset, std::int32_t origin) {
    if (!m_Handle) {
        m_Ok = 0;
        return -1;
    }
    plat::LONG at = plat::mmioSeek(m_Handle, offset, origin);
    // Ok is set when the new position equals the offset given: seeking to 12 from the start
    // returns 12 and sets ok to 1.
    m_Ok = at == offset ? 1 : 0;
    return at;
}

plat::MMRESULT QMCMmioStream::Descend(plat::MMCKINFO* chunk, const plat::MMCKINFO* parent, plat::UINT flags) {
    if (!m_Handle) {
        m_Ok = 0;
        // Without a handle the call reports MMIOERR_CANNOTREAD and keeps it in m_Result, as a
        // failed descend would.
        m_Result = plat::MMIOERR_CANNOTREAD;
        return m_Result;
    }
    m_Result = static_cast<std::int32_t>(plat::mmioDescend(m_Handle, chunk, parent, flags));
    m_Ok = m_Result == 0 ? 1 : 0;
    return static_cast<plat::MMRESULT>(m_Result);
}

void QMCMmioStream::Ascend(plat::MMCKINFO* chunk) {
    if (!m_Handle) {
        m_Ok = 0;
        return;
    }
    // Ascend always passes 0 flags; its result is kept in m_Result for GetResult.
    m_Result = static_cast<std::int32_t>(plat::mmioAscend(m_Handle, chunk, 0));
    m_Ok = m_Result == 0 ? 1 : 0;
}
