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
    std::int32_t id = -1;
    std::int32_t tried = -1;
    QMCChangeTablesWhole(Tables(), places, {&m_Users, &m_Treks}, [&] {
        id = m_Users.AddUser(row, [&](std::int32_t made) {
            tried = made;
            return m_Treks.MakeMissingTreks(made, places);
        });
        return QMCFlag(id >= 0 ? 1 : 0);
    });
    // Treks that stand although the user was not made (their users row
    // failed, or the treks' write was answered as failed after the new
    // table took its place) go at once where they can, else at the next
    // change.
    if (id < 0 && tried >= 0 && !m_Users.FindUser(tried) && !m_Treks.DeleteUserRows(tried))
        PW_DEBUG(UserData, "treks of user %d left without their user", int(tried));
    return id;
}

QMCFlag QMCUserSession::DeleteUser(std::int32_t id) {
    if (!m_Record) return 0;
    // Every table that holds rows of the user is asked first: one that
    // refuses keeps the whole user (a delete that went on without it left
    // the user's rows there for good, with nobody to choose to remove them).
    return QMCChangeTablesWhole(Tables(), m_Record->GetHost().GetPlaceCount(),
                                {&m_Users, &m_Postcards, &m_Stickers, &m_Journeys, &m_Treks}, [&] {
                                    if (m_Record->GetUserId() == id) m_Record->Forget();
                                    return m_Users.DeleteUser(id, &m_Postcards, &m_Stickers, &m_Journeys, &m_Treks);
                                });
}
