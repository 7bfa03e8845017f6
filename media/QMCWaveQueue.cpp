// The animation sound queue and its memory blocks.
#include "media/QMCWaveQueue.h"

#include <new>

#include "core/QMCLibrary.h"
#include "media/QMCWaveSound.h"
#include "platform/debug.h"

using namespace plat;

std::int16_t QMCMemoryBlock::ReadFrom(QMCPicsSource& source, std::int32_t size) {
    if (size < 1) return kChunkBadSize;
    const auto wanted = static_cast<std::uint32_t>(size);
    if (!m_Data || m_Size < wanted) {
        m_Data.reset(new (std::nothrow) char[wanted]);
        m_Size = m_Data ? wanted : 0;
        if (!m_Data) {
            PW_DEBUG(Media, "no memory for a sound chunk of %u bytes", wanted);
            return kChunkNoMemory;
        }
    }
    if (source.Read(m_Data.get(), size) == 0) {
        PW_DEBUG(Media, "the sound chunk of %d bytes is cut short", size);
        return kChunkShortRead;
    }
    return kChunkOk;
}

void QMCMemoryBlock::Free() {
    m_Data.reset();
    m_Size = 0;
}

QMCWaveQueue::QMCWaveQueue(int count) {
    for (int i = 0; i < count; ++i) m_Buffers.push_back(std::make_unique<QMCWaveQueueBuffer>());
}

QMCWaveQueue::~QMCWaveQueue() {
    if (m_Device != nullptr) Stop();
}

std::int16_t QMCWaveQueue::Load(QMCPicsSource& source, std::int32_t count) {
    if (m_Buffers.empty()) return kChunkBadSize;
    QMCWaveQueueBuffer& b = *m_Buffers[static_cast<std::size_t>(m_Write)];
    WAVEHDR& h = b.header;
    if ((h.dwFlags & WHDR_PREPARED) != 0) {
        if ((h.dwFlags & WHDR_DONE) == 0) return kChunkBadSize;  // still in the device
        if (m_Device != nullptr) waveOutUnprepareHeader(m_Device, &h, sizeof h);
        h.dwFlags = 0;
    }
    const std::int16_t status = b.block.ReadFrom(source, count);
    if (status != kChunkOk) return status;
    h = WAVEHDR{};
    h.lpData = b.block.GetData();
    h.dwBufferLength = static_cast<DWORD>(count);
    h.dwUser = m_NextSequence++;
    m_Write = (m_Write + 1) % GetCount();
    return kChunkOk;
}

std::int16_t QMCWaveQueue::Play() {
    if (m_Device == nullptr) return 1;
    while (m_Play != m_Write) {
        WAVEHDR& h = m_Buffers[static_cast<std::size_t>(m_Play)]->header;
        const bool alreadyPlayed = (h.dwFlags & (WHDR_PREPARED | WHDR_DONE)) == (WHDR_PREPARED | WHDR_DONE);
        if (!alreadyPlayed && h.lpData != nullptr) {
            if (waveOutPrepareHeader(m_Device, &h, sizeof h) != MMSYSERR_NOERROR ||
                waveOutWrite(m_Device, &h, sizeof h) != MMSYSERR_NOERROR) {
                waveOutUnprepareHeader(m_Device, &h, sizeof h);
                PW_DEBUG(Media, "sound queue: writing chunk %d failed", m_Play);
                return 1;
            }
        }
        m_Play = (m_Play + 1) % GetCount();
    }
    return 0;
}

std::int16_t QMCWaveQueue::Start(HWND window, const WAVEFORMATEX* format) {
    if (IsPlaying()) Stop();
    if (format == nullptr) return kChunkNoMemory;
    if (m_Device != nullptr) Stop();
    m_Window = window;
    if (OpenWaveDevice(window, &m_Device, format) != MMSYSERR_NOERROR) {
        m_Device = nullptr;
        PW_DEBUG(Media, "sound queue: the device refused the format");
        return kChunkDeviceRefused;
    }
    return Play();
}

bool QMCWaveQueue::Stop() {
    if (m_Device == nullptr) return true;
    if (waveOutReset(m_Device) != MMSYSERR_NOERROR) return false;
    RemoveDeviceMessages(m_Window, m_Device);
    for (auto& b : m_Buffers) {
        waveOutUnprepareHeader(m_Device, &b->header, sizeof(WAVEHDR));
        b->header.dwFlags = 0;
    }
    // Nothing written remains: the next play starts at the next chunk loaded.
    m_Play = m_Write;
    const bool closed = waveOutClose(m_Device) == MMSYSERR_NOERROR;
    m_Device = nullptr;
    return closed;
}

bool QMCWaveQueue::IsPlaying() const {
    for (const auto& b : m_Buffers) {
        if ((b->header.dwFlags & (WHDR_PREPARED | WHDR_DONE)) == WHDR_PREPARED) return true;
    }
    return false;
}
