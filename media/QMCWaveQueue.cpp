/*
 * Keeps a fixed ring of sound buffers that an animation fills one chunk at a time and hands to the
 * wave device in load order. Load reads a chunk into the buffer at the write index, and Advance
 * stamps it with a rising sequence number. Play walks from the play index and writes each pending
 * buffer. Stop resets the device, uses the sequence numbers to find the oldest buffer not yet
 * heard, and moves the play index back there so the next Start goes on from it. The two indices
 * and m_Pending, the count of loaded buffers not yet written, are the state every method shares;
 * Load works with no device open, and Start opens one and plays what is pending.
 */
#include "media/QMCWaveQueue.h"

#include <cstring>

#include "media/QMCAniFile.h"
#include "media/QMCWaveSound.h"
#include "platform/debug.h"

using namespace plat;

namespace {

// A buffer counts as in the device when it is prepared and the device has not yet set WHDR_DONE on
// it.
bool InDevice(const WAVEHDR& h) { return (h.dwFlags & WHDR_PREPARED) != 0 && (h.dwFlags & WHDR_DONE) == 0; }

}  // namespace

// A count of zero or less still makes one buffer, so the modulo in Advance and Play never divides
// by zero.
QMCWaveQueue::QMCWaveQueue(int bufferCount) : m_Buffers(static_cast<std::size_t>(bufferCount > 0 ? bufferCount : 1)) {}

QMCWaveQueue::~QMCWaveQueue() {
    if (m_Device != nullptr) Stop();
}

bool QMCWaveQueue::TakeWriteBuffer() {
    // If m_Pending equals the buffer count, the buffer at the write index is loaded but not yet
    // written, and overwriting it would lose that chunk.
    if (m_Pending >= static_cast<int>(m_Buffers.size())) {
        PW_DEBUG(Media, "wave queue: every buffer waits to be played");
        return false;
    }
    Buffer& b = m_Buffers[static_cast<std::size_t>(m_WriteIndex)];
    if (m_Device != nullptr && InDevice(b.header)) {
        PW_DEBUG(Media, "wave queue: buffer %d is still playing", m_WriteIndex);
        return false;
    }
    // A finished buffer is still prepared, and it must be unprepared before its data and header
    // are replaced.
    if (m_Device != nullptr && (b.header.dwFlags & WHDR_PREPARED) != 0)
        waveOutUnprepareHeader(m_Device, &b.header, sizeof b.header);
    return true;
}

void QMCWaveQueue::Advance() {
    Buffer& b = m_Buffers[static_cast<std::size_t>(m_WriteIndex)];
    // Clearing the header leaves dwFlags at zero, so Play later sees the buffer as not yet
    // written.
    b.header = WAVEHDR{};
    b.header.lpData = b.data.data();
    b.header.dwBufferLength = static_cast<DWORD>(b.data.size());
    // The sequence number gives the load order across the wrap of the ring; Stop compares it to
    // find the oldest unheard chunk.
    b.header.dwUser = m_NextSequence++;
    ++m_Pending;
    m_WriteIndex = (m_WriteIndex + 1) % static_cast<int>(m_Buffers.size());
}

int QMCWaveQueue::Load(QMCAniSource& source, std::uint32_t count) {
    if (!TakeWriteBuffer()) return 1;
    Buffer& b = m_Buffers[static_cast<std::size_t>(m_WriteIndex)];
    b.data.assign(count, 0);
    if (!source.Read(b.data.data(), count)) {
        PW_DEBUG(Media, "wave queue: %u sound bytes unreadable", count);
        // The write index is not advanced, so the next Load reuses the same buffer.
        return 5;
    }
    Advance();
    return 0;
}

int QMCWaveQueue::Play() {
    if (m_Device == nullptr) return 1;
    while (m_Pending > 0) {
        WAVEHDR& h = m_Buffers[static_cast<std::size_t>(m_PlayIndex)].header;
        m_PlayIndex = (m_PlayIndex + 1) % static_cast<int>(m_Buffers.size());
        --m_Pending;
        // A buffer still prepared here was already handed to the device, so it only leaves the
        // pending count.
        if ((h.dwFlags & WHDR_PREPARED) != 0) continue;  // already written
        h.dwFlags = 0;
        if (waveOutPrepareHeader(m_Device, &h, sizeof h) != MMSYSERR_NOERROR) {
            PW_DEBUG(Media, "wave queue: a buffer could not be prepared");
            return 1;
        }
        if (waveOutWrite(m_Device, &h, sizeof h) != MMSYSERR_NOERROR) {
            PW_DEBUG(Media, "wave queue: a buffer could not be written");
            waveOutUnprepareHeader(m_Device, &h, sizeof h);
            return 1;
        }
    }
    return 0;
}

int QMCWaveQueue::Start(HWND window, const std::vector<std::uint8_t>& format) {
    if (m_Device != nullptr) Stop();
    if (format.size() < 16) return 6;
    WAVEFORMATEX wfx;
    std::vector<std::uint8_t> whole(format);
    if (whole.size() < sizeof wfx) whole.resize(sizeof wfx, 0);
    std::memcpy(&wfx, whole.data(), sizeof wfx);
    const WAVEFORMATEX* use = &wfx;
    // Formats with extra bytes (ADPCM's coefficients) are passed whole.
    if (wfx.cbSize != 0) use = reinterpret_cast<const WAVEFORMATEX*>(whole.data());
    m_Window = window;
    if (OpenWaveDevice(window, &m_Device, use) != MMSYSERR_NOERROR) {
        PW_DEBUG(Media, "wave queue: the device refused the animation's sound format");
        m_Device = nullptr;
        return 13;
    }
    return Play();
}

// Example with 4 buffers: buffers 1 and 2 are in the device with sequences 6 and 5, so resume is 2
// and unheard is 2. m_Pending rises by 2, and Play later writes buffer 2 and then goes round from
// there.
bool QMCWaveQueue::Stop() {
    if (m_Device == nullptr) return true;
    // The oldest buffer not yet heard is where a later Start goes on.
    int resume = -1;
    int unheard = 0;
    std::uintptr_t oldest = 0;
    for (std::size_t i = 0; i < m_Buffers.size(); ++i) {
        const WAVEHDR& h = m_Buffers[i].header;
        if (InDevice(h)) ++unheard;
        if (InDevice(h) && (resume < 0 || h.dwUser < oldest)) {
            resume = static_cast<int>(i);
            oldest = h.dwUser;
        }
    }
    if (waveOutReset(m_Device) != MMSYSERR_NOERROR) {
        PW_DEBUG(Media, "wave queue: the device would not stop");
        return false;
    }
    // The reset makes the device send back every buffer as MM_WOM_DONE; dropping this device's
    // messages keeps those returns from reaching the window after the close.
    RemoveDeviceMessages(m_Window, m_Device);
    for (Buffer& b : m_Buffers) {
        if ((b.header.dwFlags & WHDR_PREPARED) != 0) waveOutUnprepareHeader(m_Device, &b.header, sizeof b.header);
        // Zeroed flags make Play treat every buffer it reaches as not yet written, including the
        // unheard ones counted above.
        b.header.dwFlags = 0;
    }
    // Fault mended: with the play index put one past the write index, a
    // later Start wrote the ring from there round to the write index again,
    // replaying chunks already heard (and frames stepped ahead of their
    // sound). It goes on from the oldest chunk not yet heard instead.
    if (resume >= 0) {
        m_PlayIndex = resume;
        m_Pending += unheard;
    }
    // A failed close is only logged; the handle is dropped in any case.
    if (waveOutClose(m_Device) != MMSYSERR_NOERROR) PW_DEBUG(Media, "wave queue: closing the device failed");
    m_Device = nullptr;
    return true;
}

bool QMCWaveQueue::IsPlaying() const {
    if (m_Device == nullptr) return false;
    for (const Buffer& b : m_Buffers)
        if (InDevice(b.header)) return true;
    return false;
}

// The check only compares addresses and never reads through the pointer, so it also works for a
// header from another device.
bool QMCWaveQueue::Owns(const WAVEHDR* header) const {
    for (const Buffer& b : m_Buffers)
        if (&b.header == header) return true;
    return false;
}
