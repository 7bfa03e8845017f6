#include "title/data/QMCUserSession.h"

#include "core/QMCErrorReport.h"
#include "platform/debug.h"
#include "platform/msgbox.h"

namespace {

QMCUserSession* g_Current = nullptr;

}  // namespace

QMCUserSession::QMCUserSession() {
    // A new user never takes an id that rows of these tables still carry.
    m_Users.SetRowTables({&m_Postcards, &m_Stickers, &m_Journeys, &m_Treks});
}

QMCUserSession::~QMCUserSession() { Close(); }

QMCUserSession* QMCUserSession::Current() { return g_Current; }

QMCFlag QMCUserSession::Open(QMCUserRecordHost& host, const char* directory) {
    Close();
    bool all = true;
    for (QMCUserTable* table : std::initializer_list<QMCUserTable*>{&m_Users, &m_Postcards, &m_Stickers, &m_Journeys,
                                                                     &m_Treks}) {
        for (;;) {
            if ((directory != nullptr ? table->OpenIn(directory) : table->Open()) != 0) break;
            PW_DEBUG(UserData, "user table %s does not open", table->GetFileName());
            // A missing table is made afresh, so this one is damaged or its
            // folder unusable: the user is told, and without Retry the
            // title goes on without it, leaving the file as it is.
            if (ErrorBoxAbortRetryIgnore(QMCUserTable::kMsgTableError, table->GetPathAndProblem().c_str()) !=
                plat::IDRETRY) {
                all = false;
                break;
            }
        }
    }
    m_Record = std::make_unique<QMCUserRecord>(QMCUserTables{&m_Users, &m_Postcards, &m_Stickers, &m_Journeys, &m_Treks},
                                               host);
    g_Current = this;
    return all ? 1 : 0;
}

QMCFlag QMCUserSession::Close() {
    QMCFlag saved = 1;
    if (m_Record && m_Record->GetUserId() >= 0) saved = m_Record->Save();
    m_Users.Close();
    m_Postcards.Close();
    m_Stickers.Close();
    m_Journeys.Close();
    m_Treks.Close();
    m_Record.reset();
    if (g_Current == this) g_Current = nullptr;
    return saved;
}

std::int32_t QMCUserSession::AddUser(const QMCUserRow& row) {
    if (!m_Record) return -1;
    const std::int32_t places = m_Record->GetHost().GetPlaceCount();
    return m_Users.AddUser(row, [this, places](std::int32_t id) {
        if (m_Treks.MakeMissingTreks(id, places)) return QMCFlag(1);
        // Treks that stand although their write was answered as failed (the
        // folder's sync failed after the new table took its place) go with
        // the user.
        if (!m_Treks.DeleteUserRows(id)) PW_DEBUG(UserData, "treks of user %d left without their user", int(id));
        return QMCFlag(0);
    });
}

QMCFlag QMCUserSession::DeleteUser(std::int32_t id) {
    if (m_Record && m_Record->GetUserId() == id) m_Record->Forget();
    return m_Users.DeleteUser(id, &m_Postcards, &m_Stickers, &m_Journeys, &m_Treks);
}
