// QMCWaveQueue: the ring of sound chunks behind an animation. Each frame's
// chunk is loaded into the next buffer; Play writes the loaded buffers to
// the device in order; the device gives each back as MM_WOM_DONE, which
// paces the animation's frames.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/waveout.h"
#include "platform/win_types.h"

class QMCAniSource;

class QMCWaveQueue {
public:
    explicit QMCWaveQueue(int bufferCount);
    ~QMCWaveQueue();
    QMCWaveQueue(const QMCWaveQueue&) = delete;
    QMCWaveQueue& operator=(const QMCWaveQueue&) = delete;

    // Reads `count` sound bytes from the source into the buffer at the
    // write index and advances it: 0; 1 when that buffer is still in the
    // device; 5 when the source fails.
    int Load(QMCAniSource& source, std::uint32_t count);
    // Writes the buffers loaded since the last play: 0, or 1 on a failure.
    int Play();
    // Opens the device for the format (the window gets its messages) and
    // plays: 0, 13 when the device refuses the format, 6 for no format.
    int Start(plat::HWND window, const std::vector<std::uint8_t>& format);
    // Stops and closes the device; the buffers not yet heard play again at
    // the next Start. False when the device would not stop.
    bool Stop();
    // Whether a buffer is in the device and not finished.
    bool IsPlaying() const;
    plat::HWAVEOUT GetDevice() const { return m_Device; }
    // Whether the buffer header is one of this queue's.
    bool Owns(const plat::WAVEHDR* header) const;
    int GetBufferCount() const { return static_cast<int>(m_Buffers.size()); }

private:
    struct Buffer {
        std::vector<char> data;
        plat::WAVEHDR header;
    };
    // Makes the buffer at the write index ready for new data; false while
    // the device still holds it.
    bool TakeWriteBuffer();
    void Advance();

    std::vector<Buffer> m_Buffers;
    int m_WriteIndex = 0;
    int m_PlayIndex = 0;
    // Buffers loaded and not yet written, from the play index on.
    int m_Pending = 0;
    plat::HWAVEOUT m_Device = nullptr;
    plat::HWND m_Window = nullptr;
    std::uintptr_t m_NextSequence = 1;
};
