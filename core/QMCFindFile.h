// QMCFindFile: a file search over a name or pattern (* and ? in the last
// part) with the runtime's find record of the current match.
#pragma once

#include <cstdint>
#include <ctime>

#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "platform/files.h"

class QMCFindFile : public QMCObject {
public:
    // An attribute mask of 0 stands for 0x21 (read-only and archive).
    QMCFindFile(const char* pattern, std::uint32_t attributes = 0);
    ~QMCFindFile() override;
    QMCFindFile(const QMCFindFile&) = delete;
    QMCFindFile& operator=(const QMCFindFile&) = delete;

    // Starts the search again (closing one still open); 1 when it matched.
    QMCFlag FindFirst();
    // 1 when another match was found.
    QMCFlag FindNext();
    // The number of matches: a full search the first time, then the count found.
    std::int32_t Count();

    // The current match (a search is started first when none is open);
    // empty and zero when nothing matched.
    QMCString GetName();
    std::time_t GetTime();
    std::uint32_t GetSize();
    std::uint32_t GetAttributes();

    const QMCString& GetPattern() const { return m_Pattern; }
    std::uint32_t GetAttributeMask() const { return m_Attributes; }

private:
    void EnsureSearch();
    void Close();

    std::intptr_t m_Handle;
    plat::_finddata_t m_Data;
    QMCString m_Pattern;
    std::uint32_t m_Attributes;
    std::int32_t m_Count;
};
