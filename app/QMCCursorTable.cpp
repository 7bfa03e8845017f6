// Named cursors.
#include "app/QMCCursorTable.h"

#include "app/QMCMainFrame.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/wm.h"

QMCNamedCursor::~QMCNamedCursor() = default;

QMCCursorTable::QMCCursorTable() = default;

// Only the current and saved pointers are cleared here; the destructor does not delete the entries
// itself.
QMCCursorTable::~QMCCursorTable() {
    m_Current = nullptr;
    m_Saved = nullptr;
}

QMCNamedCursor* QMCCursorTable::GetFirst() { return static_cast<QMCNamedCursor*>(GetHead()); }

QMCNamedCursor* QMCCursorTable::GetNext(QMCNamedCursor* entry) {
    // A null entry answers null instead of being handed to the list.
    return entry != nullptr ? static_cast<QMCNamedCursor*>(QMCObList::GetNext(entry)) : nullptr;
}

// The cursor is shown at once and also made the main window's class cursor, so the window goes on
// showing it; the class cursor is left alone while there is no main window.
void QMCCursorTable::Show(plat::HCURSOR cursor) {
    plat::SetCursor(cursor);
    const plat::HWND main = QMCMainFrame::GetMainWindow();
    if (main != nullptr) plat::SetClassLongA(main, plat::GCL_HCURSOR, reinterpret_cast<plat::LONG_PTR>(cursor));
}

void QMCCursorTable::Select(const char* name) {
    if (name == nullptr || name[0] == 0) return;
    const QMCBaseString key(name);
    for (QMCNamedCursor* e = GetFirst(); e != nullptr; e = GetNext(e)) {
        if (e->GetName().IsEqual(key)) {
            // The debug line is written only when the selection changes, but the cursor is set and
            // shown again on every match.
            if (m_Current != e) PW_DEBUG(App, "cursor %s", e->GetName().CStr());
            m_Current = e;
            Show(e->GetCursor());
            return;
        }
    }
    // The busy cursor works even without its table entry.
    if (key.IsEqual(QMCBaseString("Watch"))) Show(plat::LoadCursorA(nullptr, plat::IDC_WAIT));
}

void QMCCursorTable::ShowBusy() {
    // Each call overwrites the saved entry: two ShowBusy calls in a row save the "Watch" entry
    // itself (when the table has one), and Restore then brings back the wait cursor.
    m_Saved = m_Current;
    Select("Watch");
}

void QMCCursorTable::Restore() {
    // The saved entry is kept, so calling Restore again selects the same cursor again.
    if (m_Saved != nullptr) Select(m_Saved->GetName().CStr());
}

QMCFlag AddNamedCursor(QMCCursorTable& table, const char* name, plat::HINSTANCE module, std::uint16_t resourceId) {
    // The cursor may be null when loading fails; the entry is added anyway.
    const plat::HCURSOR cursor = plat::LoadCursorA(module, plat::MAKEINTRESOURCEA(resourceId));
    return table.AddTail(new QMCNamedCursor(name, cursor));
}

QMCFlag LoadNamedCursors(QMCCursorTable& table) {
    struct Entry {
        const char* name;
        bool system;
        std::uint16_t id;
    };
    // Only "Wait" is loaded as a system cursor (null module); "Arrow" and "Normal" share resource
    // 4008.
    static const Entry kCursors[] = {
        {"Arrow", false, 4008},      {"Normal", false, 4008},     {"Wait", true, 32514},     {"Up", false, 4000},
        {"Down", false, 4001},       {"Left", false, 4002},       {"Right", false, 4003},    {"Hand", false, 4004},
        {"Watch", false, 4005},      {"Grab", false, 4006},       {"Trumpet", false, 4007},  {"IBeam", false, 4009},
        {"LeftPoint", false, 4010},  {"RightPoint", false, 4011}, {"DownHand", false, 4012}, {"FlatHand", false, 4013},
    };
    const plat::HINSTANCE module = plat::GetModuleHandleA(nullptr);
    QMCFlag all = 1;
    for (const Entry& e : kCursors) {
        // A failed add clears the result, but the loop goes on, so every later entry is still
        // added.
        if (AddNamedCursor(table, e.name, e.system ? nullptr : module, e.id) == 0) all = 0;
    }
    return all;
}

QMCCursorTable& GetNamedCursorTable() {
    // The table is created on the first call and, being held through a pointer, is not destroyed
    // at program exit.
    static QMCCursorTable* table = new QMCCursorTable();
    return *table;
}

void ShowBusyCursor() {
    QMCCursorTable& table = GetNamedCursorTable();
    // The table is filled only when it is empty; a table that already holds some entries is not
    // filled up.
    if (table.GetCount() == 0) LoadNamedCursors(table);
    table.ShowBusy();
}
