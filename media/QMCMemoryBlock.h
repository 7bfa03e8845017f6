// QMCMemoryBlock: a global-memory buffer filled from a byte source and
// reused while it is large enough.
#pragma once

#include <cstdint>

#include "platform/memory.h"

class QMCPicsSource;

class QMCMemoryBlock {
public:
    QMCMemoryBlock() = default;
    ~QMCMemoryBlock();
    QMCMemoryBlock(const QMCMemoryBlock&) = delete;
    QMCMemoryBlock& operator=(const QMCMemoryBlock&) = delete;

    // Reads `size` bytes from the source into the block: 0 on success; 1
    // for a size below 1 (the block is kept); 6 when no memory; 5 when the
    // source did not deliver them all.
    int ReadFrom(QMCPicsSource& source, std::int32_t size);
    // Unlocks and frees the block.
    void Free();

    void SetFlags(plat::UINT flags) { m_Flags = flags; }
    plat::UINT GetFlags() const { return m_Flags; }
    void* GetData() const { return m_Data; }
    std::uint32_t GetSize() const { return m_Size; }

private:
    plat::UINT m_Flags = plat::GMEM_MOVEABLE;
    void* m_Data = nullptr;
    std::uint32_t m_Size = 0;
};
