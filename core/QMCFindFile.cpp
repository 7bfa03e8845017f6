/*
 * Wraps the runtime's _findfirst/_findnext search, with m_Handle at -1 whenever no search is open.
 * FindFirst always closes any open search and starts again, and the getters start one themselves
 * when none is open. Count walks the whole search once and then caches the total. A count of 0 is
 * not cached, so each call with no matches searches again. After a full count the search sits past
 * its last match.
 */
#include "core/QMCFindFile.h"

QMCFindFile::QMCFindFile(const char* pattern, std::uint32_t attributes)
    : m_Handle(-1), m_Data(), m_Pattern(pattern ? pattern : ""), m_Attributes(attributes ? attributes : 0x21),
      m_Count(0) {}

QMCFindFile::~QMCFindFile() { Close(); }

void QMCFindFile::Close() {
    if (m_Handle != -1) plat::_findclose(m_Handle);
    m_Handle = -1;
}

QMCFlag QMCFindFile::FindFirst() {
    Close();
    m_Data = plat::_finddata_t();
    m_Handle = plat::_findfirst(m_Pattern.CStr(), &m_Data);
    if (m_Handle == -1) {
        // A failed search leaves a zeroed record, so the getters answer an empty name and zeros.
        m_Data = plat::_finddata_t();
        return 0;
    }
    return 1;
}

QMCFlag QMCFindFile::FindNext() {
    if (m_Handle == -1) return 0;
    return plat::_findnext(m_Handle, &m_Data) == 0 ? 1 : 0;
}

std::int32_t QMCFindFile::Count() {
    if (m_Count == 0 && FindFirst()) {
        do {
            ++m_Count;
        } while (FindNext());
    }
    return m_Count;
}

void QMCFindFile::EnsureSearch() {
    if (m_Handle == -1) FindFirst();
}

QMCString QMCFindFile::GetName() {
    EnsureSearch();
    // Forces a terminator in case the runtime filled the whole name array.
    m_Data.name[sizeof m_Data.name - 1] = '\0';
    return QMCString(m_Data.name);
}

std::time_t QMCFindFile::GetTime() {
    EnsureSearch();
    return m_Data.time_write;
}

std::uint32_t QMCFindFile::GetSize() {
    EnsureSearch();
    return m_Data.size;
}

std::uint32_t QMCFindFile::GetAttributes() {
    EnsureSearch();
    return m_Data.attrib;
}
