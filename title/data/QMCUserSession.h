// The user session of the running title: the five user tables, opened in
// the order users, postcards, stickers, journeys, treks, and the record of
// the user who is logged in. The title state opens it when the title data
// is loaded and closes it when it goes; closing saves the current user.
#pragma once

#include <memory>

#include "title/data/QMCUserRecord.h"

class QMCUserSession : public QMCObject {
public:
    QMCUserSession();
    ~QMCUserSession() override;
    QMCUserSession(const QMCUserSession&) = delete;
    QMCUserSession& operator=(const QMCUserSession&) = delete;

    // Opens the tables (in the user data folder, or `directory` when given)
    // and makes an empty current-user record that mirrors its progress
    // through the host. The session becomes the current one. 1 when every
    // table opened.
    QMCFlag Open(QMCUserRecordHost& host, const char* directory = nullptr);
    // Saves the current user, closes the tables in the order they opened
    // and forgets the record; 1 when the user (if any) was saved whole.
    QMCFlag Close();
    bool IsOpen() const { return m_Record != nullptr; }

    QMCUsersTable& GetUsersTable() { return m_Users; }
    QMCPostcardsTable& GetPostcardsTable() { return m_Postcards; }
    QMCStickersTable& GetStickersTable() { return m_Stickers; }
    QMCJourneysTable& GetJourneysTable() { return m_Journeys; }
    QMCTreksTable& GetTreksTable() { return m_Treks; }
    // Null while the session is closed.
    QMCUserRecord* GetCurrentUser() const { return m_Record.get(); }

    // Makes a new user whole or not at all: their five treks (drawn from
    // the title's places) and their users row with the next id, one change
    // (QMCUsersTable::AddUser). The id, or -1.
    std::int32_t AddUser(const QMCUserRow& row);
    // Deletes the user with every row of theirs in the five tables, or,
    // when one of them refuses, nothing of them; the current user is
    // forgotten when it was that user.
    QMCFlag DeleteUser(std::int32_t id);

    // The open session of the running title; null when there is none.
    static QMCUserSession* Current();

private:
    QMCUserTables Tables();

    QMCUsersTable m_Users;
    QMCPostcardsTable m_Postcards;
    QMCStickersTable m_Stickers;
    QMCJourneysTable m_Journeys;
    QMCTreksTable m_Treks;
    std::unique_ptr<QMCUserRecord> m_Record;
};
