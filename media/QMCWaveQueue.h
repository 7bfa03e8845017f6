// The chunk queue that feeds an animation's sound to the wave device: a
// ring of buffers, each filled from the animation's byte source and written
// to the device in order; the device gives each back as MM_WOM_DONE to the
// window the queue was started with. QMCMemoryBlock is the reusable store
// of one chunk.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/QMCObject.h"
#include "platform/waveout.h"

class QMCPicsSource;

// Statuses of the memory block and the queue (those of the animation player).
enum QMCChunkStatus : std::int16_t {
    kChunkOk = 0,
    kChunkBadSize = 1,     // a size below 1, or a buffer still in the device
    kChunkShortRead = 5,   // the source did not deliver the bytes
    kChunkNoMemory = 6,
    kChunkDeviceRefused = 13,  // the wave device would not open for the format
};

class QMCMemoryBlock {
public:
    static constexpr std::uint32_t kMoveable = 0x0002;
    static constexpr std::uint32_t kShare = 0x2000;

    explicit QMCMemoryBlock(std::uint32_t flags = kMoveable) : m_Flags(flags) {}
    // Fills the block with `size` bytes of the source; the block is reused
    // when it is large enough.
    std::int16_t ReadFrom(QMCPicsSource& source, std::int32_t size);
    void Free();
    char* GetData() const { return m_Data.get(); }
    std::uint32_t GetSize() const { return m_Size; }
    std::uint32_t GetFlags() const { return m_Flags; }

private:
    std::uint32_t m_Flags;
    std::unique_ptr<char[]> m_Data;
    std::uint32_t m_Size = 0;
};

struct QMCWaveQueueBuffer {
    QMCMemoryBlock block{QMCMemoryBlock::kMoveable | QMCMemoryBlock::kShare};
    plat::WAVEHDR header;
};

class QMCWaveQueue {
public:
    explicit QMCWaveQueue(int count);
    virtual ~QMCWaveQueue();
    QMCWaveQueue(const QMCWaveQueue&) = delete;
    QMCWaveQueue& operator=(const QMCWaveQueue&) = delete;

    // Reads the next chunk of `count` bytes into the buffer at the write index.
    virtual std::int16_t Load(QMCPicsSource& source, std::int32_t count);
    // Writes the loaded buffers not yet written; 1 when one failed.
    virtual std::int16_t Play();
    // Opens the device for the format with the window as callback, then Play.
    virtual std::int16_t Start(plat::HWND window, const plat::WAVEFORMATEX* format);
    // Resets and closes the device; false when the reset failed.
    virtual bool Stop();
    // Any buffer written and not yet given back.
    virtual bool IsPlaying() const;

    plat::HWAVEOUT GetDevice() const { return m_Device; }
    int GetCount() const { return static_cast<int>(m_Buffers.size()); }
    int GetWriteIndex() const { return m_Write; }
    int GetPlayIndex() const { return m_Play; }
    const QMCWaveQueueBuffer& GetBuffer(int i) const { return *m_Buffers[static_cast<std::size_t>(i)]; }

private:
    int m_Write = 0;
    int m_Play = 0;
    plat::HWAVEOUT m_Device = nullptr;
    plat::HWND m_Window = nullptr;
    std::vector<std::unique_ptr<QMCWaveQueueBuffer>> m_Buffers;
    std::uintptr_t m_NextSequence = 1;
};
