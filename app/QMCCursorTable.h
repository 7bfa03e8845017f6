// Named cursors: scripts, display objects and pages name cursors by word
// ("Hand", "Grab", "IBeam" ...). The main frame owns one table mapping the
// names to loaded cursors; selecting one shows it at once and makes it the
// main window's class cursor.
#pragma once

#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "platform/win_types.h"

class QMCNamedCursor : public QMCObject {
public:
    QMCNamedCursor(const char* name, plat::HCURSOR cursor) : m_Name(name), m_Cursor(cursor) {}
    ~QMCNamedCursor() override;

    const QMCOwnedString& GetName() const { return m_Name; }
    plat::HCURSOR GetCursor() const { return m_Cursor; }

private:
    QMCOwnedString m_Name;
    plat::HCURSOR m_Cursor = nullptr;  // null when loading failed
};

class QMCCursorTable : public QMCObList {
public:
    QMCCursorTable();
    ~QMCCursorTable() override;

    // Selects by name (ignoring case): the cursor is shown and becomes the
    // main window's class cursor. "Watch" falls back to the system wait
    // cursor when the table has no such entry; other unknown names and the
    // empty name change nothing.
    void Select(const char* name);
    // Saved entry := current entry, then Select("Watch").
    void ShowBusy();
    // Selects the saved entry again (nothing before the first ShowBusy).
    void Restore();

    QMCNamedCursor* GetFirst();
    QMCNamedCursor* GetNext(QMCNamedCursor* entry);
    QMCNamedCursor* GetCurrent() const { return m_Current; }
    QMCNamedCursor* GetSaved() const { return m_Saved; }

private:
    void Show(plat::HCURSOR cursor);

    QMCNamedCursor* m_Current = nullptr;
    QMCNamedCursor* m_Saved = nullptr;
};

// Fills the table with the title's cursors ("Arrow", "Normal", "Wait",
// "Up" ... "FlatHand"); 1 when every entry was added.
QMCFlag LoadNamedCursors(QMCCursorTable& table);
// Adds one entry, its cursor loaded with LoadCursorA (null module: a system
// cursor); answers the list's add result.
QMCFlag AddNamedCursor(QMCCursorTable& table, const char* name, plat::HINSTANCE module, std::uint16_t resourceId);
// The program's one table (the main frame's cursor holder); filled on first
// use by the busy cursor.
QMCCursorTable& GetNamedCursorTable();
// Shows the wait cursor of the table (filling it first when it is empty).
void ShowBusyCursor();
