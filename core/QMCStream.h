// Byte streams that hide where the bytes come from: a plain file
// (QMCFileStream), a RIFF file through the multimedia I/O calls
// (QMCMmioStream), or one entry of the packed data library
// (QMCLibraryEntryStream, core/QMCLibrary.h).
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "platform/mmio.h"
#include "platform/win_types.h"

class QMCStream : public QMCObject {
public:
    explicit QMCStream(const char* name);
    ~QMCStream() override;

    // Bytes delivered (base: 0).
    virtual std::int32_t Read(void* buffer, std::int32_t count);
    // Origin 0 start, 1 current, 2 end; the new position (base: 0).
    virtual std::int32_t Seek(std::int32_t offset, std::int32_t origin);
    // RIFF chunks (base: 0 and nothing).
    virtual plat::MMRESULT Descend(plat::MMCKINFO* chunk, const plat::MMCKINFO* parent, plat::UINT flags);
    virtual void Ascend(plat::MMCKINFO* chunk);
    // The multimedia I/O handle (base: null).
    virtual plat::HMMIO GetHandle();

    const QMCString& GetName() const { return m_Name; }
    // 1 after a successful operation.
    QMCFlag IsOk() const { return m_Ok; }

protected:
    QMCString m_Name;
    QMCFlag m_Ok = 0;
};

// A data file opened with OpenDataFile (so a missing file brings up the open
// conversation); ok when it opened without error. Closed when destroyed.
class QMCFileStream : public QMCStream {
public:
    QMCFileStream(const char* name, plat::UINT openMode);
    ~QMCFileStream() override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;
    plat::HFILE GetFile() const { return m_File; }
    std::int32_t GetError() const { return m_Error; }

private:
    std::int32_t m_Error = 0;
    plat::HFILE m_File = plat::HFILE_ERROR;
};

// A RIFF file through mmioOpen; ok when the handle is not null.
class QMCMmioStream : public QMCStream {
public:
    QMCMmioStream(const char* name, plat::DWORD openFlags);
    ~QMCMmioStream() override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;
    plat::MMRESULT Descend(plat::MMCKINFO* chunk, const plat::MMCKINFO* parent, plat::UINT flags) override;
    void Ascend(plat::MMCKINFO* chunk) override;
    plat::HMMIO GetHandle() override { return m_Handle; }
    std::int32_t GetResult() const { return m_Result; }

private:
    std::int32_t m_Result = 0;
    plat::HMMIO m_Handle = nullptr;
};
