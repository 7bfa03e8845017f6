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

QMCUserTables QMCUserSession::Tables() {
    return QMCUserTables{&m_Users, &m_Postcards, &m_Stickers, &m_Journeys, &m_Treks};
}

QMCFlag QMCUserSession::Open(QMCUserRecordHost& host, const char* directory) {
    Close();
    // A change the last run left inside its commit is finished, and the new
    // files of one it never began are removed, before any table is read.
    QMCFinishUserTableCommit(directory != nullptr ? std::string(directory) : QMCUserDataDirectory(),
                             {m_Users.GetFileName(), m_Postcards.GetFileName(), m_Stickers.GetFileName(),
                              m_Journeys.GetFileName(), m_Treks.GetFileName()});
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
    m_Record = std::make_unique<QMCUserRecord>(Tables(), host);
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
    // The user's treks and users row are one change (QMCUsersTable::AddUser).
    const std::int32_t id =
        m_Users.AddUser(row, [&](std::int32_t made) { return m_Treks.MakeMissingTreks(made, places); });
    if (id >= 0) QMCMendUserTables(Tables(), places);
    return id;
}

QMCFlag QMCUserSession::DeleteUser(std::int32_t id) {
    if (!m_Record) return 0;
    // The user and every row of theirs are one change (QMCUsersTable::
    // DeleteUser): a table that refuses keeps the whole user. The user
    // logged in is forgotten once deleted.
    const bool held = m_Users.FindUser(id) != 0;
    const QMCFlag deleted = m_Users.DeleteUser(id, &m_Postcards, &m_Stickers, &m_Journeys, &m_Treks);
    if (!held || m_Users.FindUser(id) != 0) return 0;
    if (m_Record->GetUserId() == id) m_Record->Forget();
    QMCMendUserTables(Tables(), m_Record->GetHost().GetPlaceCount());
    return deleted;
}
