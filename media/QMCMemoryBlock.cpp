// A reusable global-memory buffer filled from a byte source.
#include "media/QMCMemoryBlock.h"

#include "core/QMCLibrary.h"
#include "platform/debug.h"

QMCMemoryBlock::~QMCMemoryBlock() { Free(); }

void QMCMemoryBlock::Free() {
    if (m_Data == nullptr) return;
    // m_Data holds the locked pointer; GlobalHandle recovers the handle so it can be unlocked and
    // then freed.
    plat::HGLOBAL block = plat::GlobalHandle(m_Data);
    plat::GlobalUnlock(block);
    plat::GlobalFree(block);
    m_Data = nullptr;
    m_Size = 0;
}

int QMCMemoryBlock::ReadFrom(QMCPicsSource& source, std::int32_t size) {
    // A size below 1 leaves the block and its size untouched.
    if (size < 1) {
        PW_DEBUG(Media, "memory block: read of %d bytes refused", static_cast<int>(size));
        return 1;
    }
    const auto bytes = static_cast<std::uint32_t>(size);
    // The block is reallocated only when it is too small; a larger one is reused, and m_Size then
    // records the bytes asked for, not the capacity.
    if (m_Data == nullptr || plat::GlobalSize(plat::GlobalHandle(m_Data)) < bytes) {
        Free();
        plat::HGLOBAL block = plat::GlobalAlloc(m_Flags, bytes);
        void* data = block != nullptr ? plat::GlobalLock(block) : nullptr;
        if (data == nullptr) {
            if (block != nullptr) plat::GlobalFree(block);
            PW_DEBUG(Media, "memory block: no memory for %u bytes", bytes);
            return 6;
        }
        m_Data = data;
    }
    m_Size = bytes;
    if (source.Read(m_Data, size) == 0) {
        PW_DEBUG(Media, "memory block: the source did not deliver %u bytes", bytes);
        return 5;
    }
    return 0;
}
