// Byte sources of the image and sound decoders: a whole file or library
// entry in memory (QMCMemoryBuffer), an input-file stream (QMCFileBuffer)
// and a forwarder to a QMCStream (QMCStreamBuffer). The decoder does not
// know which kind it reads.
#pragma once

#include <cstdint>
#include <fstream>

#include "core/QMCObject.h"
#include "core/QMCPtrArray.h"
#include "core/QMCString.h"
#include "platform/win_types.h"

class QMCArchive;
class QMCStream;
class QMCLibraryStream;

class QMCBuffer {
public:
    QMCBuffer() = default;
    QMCBuffer(const QMCBuffer&) = delete;
    QMCBuffer& operator=(const QMCBuffer&) = delete;
    virtual ~QMCBuffer();
    // 1 on success, 0 on failure.
    virtual QMCFlag Open(const char* fileName) = 0;
    // The next byte, -1 when there is none.
    virtual std::int32_t GetByte() = 0;
    // Reads count bytes and answers count (whatever arrived).
    virtual std::int32_t ReadBlock(void* buffer, std::int32_t count) = 0;
    // Reads up to count bytes and answers the number delivered.
    virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
    // Origin 0 from the start, 1 from the current place, 2 from the end.
    virtual std::int32_t Seek(std::int32_t offset, std::int32_t origin) = 0;
};

// A whole file or library entry in one heap block. Reads stop at the end of
// the block: GetByte answers -1 there, ReadBlock fills what is missing with
// zeros, Read answers what it copied; Seek keeps the place inside the block.
class QMCMemoryBuffer : public QMCBuffer {
public:
    QMCMemoryBuffer() = default;
    ~QMCMemoryBuffer() override;
    // Loads the whole data file (OpenDataFile, mode 0).
    QMCFlag Open(const char* fileName) override;
    std::int32_t GetByte() override;
    std::int32_t ReadBlock(void* buffer, std::int32_t count) override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    // Answers 0.
    std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;

    // Loads the whole open file; closes it afterwards when `close` is 1
    // (whether or not the load succeeded). 1 when the whole file is in memory.
    QMCFlag LoadFromFile(plat::HFILE file, QMCFlag close);
    // Loads a whole library entry. 1 when every byte came.
    QMCFlag LoadFromStream(QMCLibraryStream* stream);

    const std::uint8_t* GetData() const { return m_Base; }
    std::uint32_t GetSize() const { return m_Size; }
    std::uint32_t GetPosition() const { return static_cast<std::uint32_t>(m_Current - m_Base); }

private:
    void Release();
    bool Allocate(std::uint32_t size);

    std::uint8_t* m_Base = nullptr;  // owned
    std::uint8_t* m_End = nullptr;
    std::uint8_t* m_Current = nullptr;
    std::uint32_t m_Size = 0;
};

class QMCFileBuffer : public QMCBuffer {
public:
    QMCFileBuffer() = default;
    ~QMCFileBuffer() override;
    // Opens an existing file for reading (binary); 1 when it opened.
    QMCFlag Open(const char* fileName) override;
    std::int32_t GetByte() override;
    std::int32_t ReadBlock(void* buffer, std::int32_t count) override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    // The new position, -1 on failure. A seek after the end was reached works.
    std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;

private:
    std::ifstream m_Stream;
};

class QMCStreamBuffer : public QMCBuffer {
public:
    QMCStreamBuffer() = default;
    ~QMCStreamBuffer() override;
    // Streams are set, not opened: answers 0.
    QMCFlag Open(const char* fileName) override;
    // 1 for a non-null stream (not owned).
    QMCFlag SetStream(QMCStream* stream);
    // The byte, or 0 when none came.
    std::int32_t GetByte() override;
    std::int32_t ReadBlock(void* buffer, std::int32_t count) override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    // The stream's Seek; on a library entry the answer is where the entry
    // starts in the library file, else the stream's new position.
    std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;

private:
    QMCStream* m_Stream = nullptr;
};

// A new heap copy of the text; the caller owns it.
QMCString* MakeString(const char* text);
// Elements of a string pointer array are equal when they are the same
// object or their texts are equal without regard to case.
QMCFlag StringElementsEqual(const QMCBaseString* a, const QMCBaseString* b);
// Reads one string (QMCArchive::ReadString) and appends it to the array as a
// new string. 1 when it was read and appended; a string that could not be
// read or appended is not kept.
QMCFlag ReadStringElement(QMCArchive& archive, QMCStringArray& array);
