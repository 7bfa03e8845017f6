// QMCTableString: the string table of the page data as a list of owned
// strings with name-based stepping (the next / previous name after a given
// one). Once the main frame works in packed-string mode, the table answers
// from the frame's packed array of string views instead.
#pragma once

#include <cstdint>

#include "core/QMCObList.h"
#include "core/QMCString.h"

class QMCTableString : public QMCObList {
public:
    QMCTableString();
    ~QMCTableString() override;

    // Appends a copy of the string; the AddTail result.
    QMCFlag add(const QMCBaseString& text);
    // A view of the first string (empty for an empty table); the name cursor
    // moves to it.
    QMCBaseString GetFirst();
    // The string after / before the one equal to `name`; an empty view at
    // the end, at the start, or when no string equals it.
    QMCBaseString GetNextName(const QMCBaseString& name);
    QMCBaseString GetPrevName(const QMCBaseString& name);
    // The first string that uses name's buffer or equals it ignoring case,
    // with its index in `index`; an empty view (index unchanged) when none
    // or when name is empty.
    QMCBaseString Find(const QMCBaseString& name, std::int32_t& index);
    QMCFlag Remove(QMCObject* text);
    // The string at the index; an empty view outside the table.
    QMCBaseString GetAt(std::int32_t index) const;

    // Packed-string mode: the main frame hands over its array of string
    // views (count entries); null leaves the mode. While it is on, GetFirst,
    // GetNextName, GetPrevName and GetAt answer from that array, and add,
    // Remove and Find report that the table is read-only (message 1068).
    static void SetPackedStrings(const QMCBaseString* entries, std::int32_t count);
    static QMCFlag IsPackedMode();

    // Where the read-only report goes (message id and its one argument);
    // answers the previous reporter. The default is the error reporter.
    using Reporter = QMCFlag (*)(std::int32_t id, const char* argument);
    static Reporter SetReporter(Reporter reporter);

private:
    // Only strings go into this list.
    using QMCObList::AddHead;
    using QMCObList::AddTail;
    using QMCObList::InsertBefore;
    using QMCObList::Replace;
    using QMCObList::SetAt;

    static const QMCOwnedString* StringOf(const QMCObListNode* node);
    static std::int32_t PackedIndexOf(const QMCBaseString& name);
    static void ReportReadOnly();

    QMCObListNode* m_NameCursor;
};
