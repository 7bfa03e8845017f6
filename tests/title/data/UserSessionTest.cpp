// The user session over the page scripts' global variables: a user's
// progress goes into the variables at log-in and comes back at closing.
#include "UserTablesFixture.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptVariable.h"
#include "script/QMCValue.h"
#include "title/data/QMCScriptUserHost.h"
#include "title/data/QMCUserSession.h"

using namespace pwtest;

namespace {

// Global variables of the first global scope, removed at the end.
class Globals {
public:
    ~Globals() { GetScopeRegistry().RemoveGlobalScopes(); }
    QMCScriptVariable& Add(std::int32_t id, std::int32_t type, std::int32_t elements) {
        auto* v = new QMCScriptVariable(id, type);
        // A scalar is one element.
        QMCArray<std::int32_t> dims;
        dims.Add(elements > 0 ? elements : 1);
        v->SetDimensions(dims);
        GetScopeRegistry().GetGlobalScope(0)->GetVariables().AddTail(v);
        return *v;
    }
};

QMCSubscripts At(std::int32_t i) {
    QMCSubscripts s;
    s.Add(i);
    return s;
}

}  // namespace

TEST_F(UserTablesTest, SessionMirrorsProgressInScriptVariablesAndSavesOnClose) {
    Globals globals;
    QMCScriptVariable& movies = globals.Add(501, ValueLogical, 12);
    QMCScriptVariable& journeyDone = globals.Add(502, ValueLogical, 21);
    QMCScriptVariable& journeyList = globals.Add(503, ValueNumber, 21);
    QMCScriptVariable& journeyCount = globals.Add(504, ValueNumber, 0);
    QMCScriptVariable& trekPart = globals.Add(505, ValueNumber, 0);

    QMCScriptUserHost host;
    host.SetVariableId(QMCUserRecordHost::kMoviesSeen, 501);
    host.SetVariableId(QMCUserRecordHost::kJourneyDone, 502);
    host.SetVariableId(QMCUserRecordHost::kJourneyList, 503);
    host.SetVariableId(QMCUserRecordHost::kJourneyCount, 504);
    host.SetVariableId(QMCUserRecordHost::kTrekPart, 505);
    host.SetSlots({1, 2, 3}, 10);
    std::int32_t place = -9;
    host.SetPlaceListener([&place](std::int32_t p) { place = p; });

    std::int32_t id = -1;
    {
        QMCUserSession session;
        ASSERT_EQ(session.Open(host), 1);
        EXPECT_EQ(QMCUserSession::Current(), &session);
        QMCUserRow row;
        row.name = "Dee";
        row.trekNum = 1;
        row.trekPart = 3;
        id = session.GetUsersTable().AddUser(row);
        ASSERT_EQ(session.GetTreksTable().CreateTreks(id, 80), 1);
        ASSERT_EQ(session.GetCurrentUser()->Load(id), 1);
        EXPECT_EQ(trekPart.GetNumber(), 3);
        EXPECT_EQ(place, session.GetTreksTable().GetPlace(id, 1, 3));
        movies.SetLogicalAt(1, At(7));
        journeyList.SetNumberAt(14, At(1), 0);
        journeyCount.SetNumber(1);
    }
    EXPECT_EQ(QMCUserSession::Current(), nullptr);
    movies.SetLogicalAt(0, At(7));
    journeyCount.SetNumber(0);
    {
        QMCUserSession session;
        ASSERT_EQ(session.Open(host), 1);
        ASSERT_EQ(session.GetCurrentUser()->Load(id), 1);
        EXPECT_TRUE(movies.IsTrueAt(At(7)));
        EXPECT_FALSE(movies.IsTrueAt(At(6)));
        EXPECT_TRUE(journeyDone.IsTrueAt(At(14)));
        EXPECT_EQ(journeyCount.GetNumber(), 1);
        // Deleting the logged-in user forgets them: closing saves nothing back.
        ASSERT_EQ(session.DeleteUser(id), 1);
        EXPECT_EQ(session.GetCurrentUser()->GetUserId(), QMCUserRecord::kNoUser);
    }
    QMCUsersTable users;
    ASSERT_EQ(users.Open(), 1);
    EXPECT_EQ(users.GetRecordCount(), 0);
}

// The session's users table knows its row tables: a new user is not given
// the id of treks left behind without a users row.
TEST_F(UserTablesTest, SessionGivesNoNewUserTheIdOfLeftoverRows) {
    QMCScriptUserHost host;
    QMCUserSession session;
    ASSERT_EQ(session.Open(host), 1);
    ASSERT_EQ(session.GetTreksTable().CreateTreks(0, 60), 1);
    QMCUserRow row;
    row.name = "Eve";
    EXPECT_EQ(session.GetUsersTable().AddUser(row), 1);
    EXPECT_EQ(session.GetTreksTable().CountUserRows(1), 0);
}
