// Drives a user's changes across the five user tables (new users, log-ins,
// deletes, cards sent, stickers and the rosette, trek steps, treks
// restarted, the sticker book cleared, saves) with chosen tables refusing
// their writes and the run cut short at a chosen file step (the file-step
// hook: every step from there on never reaches the disk, as when the
// process ended there; the tables are then opened afresh, as the next run
// would). After every step: each user in users.dbf has their five treks;
// after every change made while no table refuses, no table holds rows of a
// user who is not in users.dbf; a card sent is in the recipient's rows
// exactly when the sender's copy is in the sender's.
//
// Input: pairs of bytes, an operation (modulo 13) and its argument.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_services.h"
#include "platform/config_dir.h"
#include "platform/msgbox.h"
#include "tests/support/FakeUserRecordHost.h"
#include "title/data/QMCUserSession.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr std::int32_t kPlaces = 60;
constexpr std::int32_t kIds = 8;  // the user ids the operations name
const char* const kFiles[] = {"users.dbf", "pcards.dbf", "stickers.dbf", "journeys.dbf", "treks.dbf"};

// Refuses the writes of the chosen tables (and of the files rebuilt beside
// them) as a table that cannot be written does, and ends the run at a
// chosen step: that step and every one after it is answered as done without
// reaching the disk. Syncs never reach it (a sync changes nothing a reader
// sees, and the runs are faster without).
class Faults : public plat::FileStepHook {
public:
    int Before(plat::FileStep step, const char* path) override {
        if (ended) return kSkip;
        if (cutAt > 0 && --cutAt == 0) {
            ended = true;
            return kSkip;
        }
        if (step == plat::FileStep::Sync) return kSkip;
        const bool write =
            step == plat::FileStep::Write || step == plat::FileStep::Rename || step == plat::FileStep::Truncate;
        const std::string name = std::filesystem::path(path).filename().string();
        for (int t = 0; t < 5; ++t)
            if (write && refused[t] && name.rfind(kFiles[t], 0) == 0) return EACCES;
        return 0;
    }
    bool Refusing() const { return std::any_of(refused.begin(), refused.end(), [](bool r) { return r; }); }

    std::array<bool, 5> refused{};
    int cutAt = 0;  // steps until the run ends (0: it does not)
    bool ended = false;
};

int AnswerIgnore(plat::LPCSTR, plat::LPCSTR, plat::UINT) { return plat::IDIGNORE; }

struct Folders {
    std::string data;
    std::string config;
};

const Folders& Scratch() {
    static const Folders folders = [] {
        Folders f{FuzzScratchFolder() + "/changes", FuzzScratchFolder() + "/changes-config"};
        plat::EnsureDirectory(f.data);
        plat::EnsureDirectory(f.config);
        plat::SetUserConfigDirectory(f.config.c_str());
        return f;
    }();
    return folders;
}

void StartAfresh() {
    for (const std::string& folder : {Scratch().data, Scratch().config}) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }
}

void TitleHost(pwtest::FakeUserRecordHost& host) {
    host.elementCounts = {{QMCUserRecordHost::kMoviesSeen, 21},
                          {QMCUserRecordHost::kJourneyDone, 21},
                          {QMCUserRecordHost::kJourneyList, 21}};
    host.placeCount = kPlaces;
    host.slotCount = 4;
}

// The ids with rows in each table of the session.
std::array<std::vector<bool>, 5> Holders(QMCUserSession& s) {
    std::array<std::vector<bool>, 5> ids;
    QMCUserTable* tables[] = {&s.GetUsersTable(), &s.GetPostcardsTable(), &s.GetStickersTable(),
                              &s.GetJourneysTable(), &s.GetTreksTable()};
    for (int t = 0; t < 5; ++t) {
        ids[std::size_t(t)].assign(std::size_t(QMCUserTable::kMaxUserId) + 1, false);
        tables[t]->MarkUserIds(ids[std::size_t(t)]);
    }
    return ids;
}

// Every user in users.dbf has their five treks, and no treks are half made.
void CheckWhole(QMCUserSession& s) {
    const auto ids = Holders(s);
    for (std::size_t id = 0; id < ids[0].size(); ++id) {
        if (!ids[0][id] && !ids[4][id]) continue;
        const std::int32_t treks = s.GetTreksTable().CountUserRows(static_cast<std::int32_t>(id));
        Check(treks == 0 || treks == QMCTreksTable::kTreks);
        Check(!ids[0][id] || treks == QMCTreksTable::kTreks);
    }
}

// No table holds rows of nobody.
void CheckNoLeftovers(QMCUserSession& s) {
    const auto ids = Holders(s);
    for (std::size_t t = 1; t < 5; ++t)
        for (std::size_t id = 0; id < ids[t].size(); ++id) Check(!ids[t][id] || ids[0][id]);
}

bool HasCard(QMCUserSession& s, std::int32_t id, const std::string& message) {
    std::vector<QMCPostcardRow> cards;
    s.GetPostcardsTable().LoadPostcards(id, cards);
    return std::any_of(cards.begin(), cards.end(), [&](const QMCPostcardRow& c) { return c.messages[0] == message; });
}

// A card sent: in both users' rows or in neither.
struct Sent {
    std::int32_t from = -1;
    std::int32_t to = -1;
    std::string message;
};

void CheckCard(QMCUserSession& s, const Sent& sent) {
    if (sent.from < 0 || !s.GetUsersTable().FindUser(sent.from) || !s.GetUsersTable().FindUser(sent.to)) return;
    Check(HasCard(s, sent.to, sent.message) == HasCard(s, sent.from, sent.message));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Folders& folders = Scratch();
    StartAfresh();
    plat::ResetUnansweredMessageBoxes();
    plat::ClearMessageBoxLog();
    plat::SetMessageBoxBackend(AnswerIgnore);
    pwtest::FakeUserRecordHost host;
    TitleHost(host);
    auto session = std::make_unique<QMCUserSession>();
    Check(session->Open(host, folders.data.c_str()) == 1);
    Faults faults;
    plat::SetFileStepHook(&faults);
    int cards = 0;
    // At most 64 operations an input.
    for (std::size_t at = 0; at + 1 < size && at < 128; at += 2) {
        const std::uint8_t op = data[at] % 13;
        const std::uint8_t arg = data[at + 1];
        const std::int32_t id = arg % kIds;
        QMCUserSession& s = *session;
        QMCUserRecord& user = *s.GetCurrentUser();
        const bool refusing = faults.Refusing();
        const bool cutting = faults.cutAt > 0;
        const bool loaded = user.GetUserId() >= 0;
        // Whether the operation is a change that mends the tables first.
        bool mends = false;
        Sent sent;
        switch (op) {
            case 0: {
                QMCUserRow row;
                row.name =
                    std::string("user ") + char('0' + arg / 100) + char('0' + arg / 10 % 10) + char('0' + arg % 10);
                row.age = "9";
                s.AddUser(row);
                mends = true;
                break;
            }
            case 1: user.Load(id); break;
            case 2:
                s.DeleteUser(id);
                mends = true;
                break;
            case 3: {
                const std::string message = "card " + std::to_string(++cards);
                const std::string sender = user.GetName();
                if (loaded && id != user.GetUserId() && s.GetUsersTable().FindUser(id))
                    sent = Sent{user.GetUserId(), id, message};
                user.SendPostcard(id, "to", 1, {message, "", "", "", ""}, sender, {"", "", ""});
                mends = true;
                break;
            }
            case 4:
                user.SetSeenRosette(1);
                user.AddSticker(QMCUserRecord::kRosetteSticker);
                break;
            case 5: user.AddSticker(arg % 30); break;
            case 6:
                user.NextTrekPart();
                mends = true;
                break;
            case 7:
                user.RestartTreks(kPlaces);
                mends = loaded;
                break;
            case 8:
                user.ClearStickerBook();
                mends = loaded;
                break;
            case 9:
                user.Save();
                mends = loaded;
                break;
            case 10: faults.refused[arg % 5] = true; break;
            case 11: faults.refused[arg % 5] = false; break;
            default: faults.cutAt = arg % 24 + 1; break;
        }
        if (faults.ended || cutting) {
            // The run ends here (its close writes nothing more, or whatever
            // the cut lets through): the next run opens the tables afresh.
            session.reset();
            plat::SetFileStepHook(nullptr);
            faults.cutAt = 0;
            faults.ended = false;
            session = std::make_unique<QMCUserSession>();
            Check(session->Open(host, folders.data.c_str()) == 1);
            plat::SetFileStepHook(&faults);
            CheckWhole(*session);
            CheckCard(*session, sent);
            continue;
        }
        plat::SetFileStepHook(nullptr);
        CheckWhole(s);
        if (mends && !refusing) CheckNoLeftovers(s);
        CheckCard(s, sent);
        plat::SetFileStepHook(&faults);
    }
    session.reset();
    plat::SetFileStepHook(nullptr);
    plat::SetMessageBoxBackend(nullptr);
    return 0;
}
