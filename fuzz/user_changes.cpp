// Drives a user's changes across the five user tables (new users, log-ins,
// deletes, cards sent, stickers and the rosette, trek steps, treks
// restarted, the sticker book cleared, journeys and movies saved) with
// chosen tables refusing at the asking step (the check that a file may be
// written) or failing their writes (a full disk), and the run cut short at a
// chosen file step (the file-step hook: every step from there on never
// reaches the disk, as when the process ended there; the next run then
// starts on the folder). After every step: each user in users.dbf has their
// five treks; no table holds rows of an id users.dbf does not hold (every
// change is whole or not made); a user holds the rosette exactly when their
// SEENROSETTE is set; a card sent is in the recipient's rows exactly when
// the sender's copy is in the sender's; no "*.dbf.dbf" table is made beside
// a table (a new file opened under another name). A change that is told a table
// refuses it has written no table yet, and one answered as not made has
// left every table as it was.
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
#include "title/data/QMCUserChange.h"
#include "title/data/QMCUserSession.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr std::int32_t kPlaces = 60;
constexpr std::int32_t kIds = 8;  // the user ids the operations name
const char* const kFiles[] = {"users.dbf", "pcards.dbf", "stickers.dbf", "journeys.dbf", "treks.dbf"};

// Refuses the chosen tables at the asking step, as a table that cannot be
// written does, or fails their writes (and those of the files written
// beside them) as a full disk does, and ends the run at a chosen step: that
// step and every one after it is answered as done without reaching the
// disk. Syncs never reach it (a sync changes nothing a reader sees, and the
// runs are faster without).
class Faults : public plat::FileStepHook {
public:
    explicit Faults(const std::string& folder) {
        for (int t = 0; t < 5; ++t)
            newFiles[std::size_t(t)] =
                std::filesystem::path(QMCUserTableCommit::NewFileOf(folder + "/" + kFiles[t])).filename().string();
    }
    int Before(plat::FileStep step, const char* path) override {
        if (ended) return kSkip;
        if (cutAt > 0 && --cutAt == 0) {
            ended = true;
            return kSkip;
        }
        if (step == plat::FileStep::Sync) return kSkip;
        const std::string name = std::filesystem::path(path).filename().string();
        for (int t = 0; t < 5; ++t) {
            if (step == plat::FileStep::Access && refusedAsk[std::size_t(t)] && name == kFiles[t]) return EACCES;
            // (A rename over a file does not need room.)
            const bool write = step == plat::FileStep::Write || step == plat::FileStep::Truncate;
            if (write && failedWrite[std::size_t(t)] &&
                (name.rfind(kFiles[t], 0) == 0 || name.rfind(newFiles[std::size_t(t)], 0) == 0))
                return ENOSPC;
        }
        return 0;
    }

    std::array<bool, 5> refusedAsk{};
    std::array<bool, 5> failedWrite{};
    std::array<std::string, 5> newFiles;  // the file names of the tables' new files
    int cutAt = 0;  // steps until the run ends (0: it does not)
    bool ended = false;
};

// The five tables' bytes.
std::array<std::string, 5> TableFiles(const std::string& folder) {
    std::array<std::string, 5> files;
    for (int t = 0; t < 5; ++t) plat::ReadWholeFile(folder + "/" + kFiles[t], &files[std::size_t(t)], 1 << 24);
    return files;
}

// The tables as an operation that is one change found them, while it runs
// (null otherwise): a table asked and refused finds them still so.
const std::array<std::string, 5>* g_Before = nullptr;
std::string g_Folder;
int g_Boxes = 0;

int AnswerIgnore(plat::LPCSTR, plat::LPCSTR, plat::UINT) {
    ++g_Boxes;
    // Nothing of a change is written before every table it changes is asked.
    if (g_Before != nullptr) {
        Check(TableFiles(g_Folder) == *g_Before);
    }
    return plat::IDIGNORE;
}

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

// No table holds rows of an id users.dbf does not hold: every row a change
// writes goes with its users row.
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
    bool justSent = false;  // the send was just answered as made
};

void CheckCard(QMCUserSession& s, const Sent& sent) {
    if (sent.from < 0 || !s.GetUsersTable().FindUser(sent.from) || !s.GetUsersTable().FindUser(sent.to)) return;
    const bool received = HasCard(s, sent.to, sent.message);
    Check(received == HasCard(s, sent.from, sent.message));
    QMCUserRow to;
    Check(!received || !sent.justSent || (s.GetUsersTable().ReadUser(sent.to, to) && to.newPost == 1));
}

// A user holds the rosette exactly when their SEENROSETTE is set.
void CheckRosettes(QMCUserSession& s) {
    const auto ids = Holders(s);
    for (std::size_t id = 0; id < ids[0].size(); ++id) {
        if (!ids[0][id]) continue;
        QMCUserRow row;
        std::vector<QMCStickerRow> stickers;
        Check(s.GetUsersTable().ReadUser(static_cast<std::int32_t>(id), row));
        s.GetStickersTable().LoadStickers(static_cast<std::int32_t>(id), stickers);
        const bool rosette = std::any_of(stickers.begin(), stickers.end(), [](const QMCStickerRow& r) {
            return r.stickerId == QMCUserRecord::kRosetteSticker;
        });
        Check(rosette == (row.seenRosette != 0));
    }
}

// No empty table is made beside a table ("users.dbf.dbf"), as a new file
// opened under another name would leave.
void CheckNoOtherTables() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(g_Folder, ec)) {
        const std::string name = entry.path().filename().string();
        Check(name.size() < 8 || name.compare(name.size() - 8, 8, ".dbf.dbf") != 0);
    }
}

void CheckAll(QMCUserSession& s, const Sent& sent) {
    CheckNoOtherTables();
    CheckWhole(s);
    CheckNoLeftovers(s);
    CheckRosettes(s);
    CheckCard(s, sent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Folders& folders = Scratch();
    StartAfresh();
    g_Folder = folders.data;
    plat::ResetUnansweredMessageBoxes();
    plat::ClearMessageBoxLog();
    plat::SetMessageBoxBackend(AnswerIgnore);
    pwtest::FakeUserRecordHost host;
    TitleHost(host);
    auto session = std::make_unique<QMCUserSession>();
    Check(session->Open(host, folders.data.c_str()) == 1);
    Faults faults(folders.data);
    plat::SetFileStepHook(&faults);
    int cards = 0;
    // At most 64 operations an input.
    for (std::size_t at = 0; at + 1 < size && at < 128; at += 2) {
        const std::uint8_t op = data[at] % 13;
        const std::uint8_t arg = data[at + 1];
        const std::int32_t id = arg % kIds;
        QMCUserSession& s = *session;
        QMCUserRecord& user = *s.GetCurrentUser();
        const bool cutting = faults.cutAt > 0;
        const bool loaded = user.GetUserId() >= 0;
        plat::SetFileStepHook(nullptr);
        const std::array<std::string, 5> before = TableFiles(folders.data);
        plat::SetFileStepHook(&faults);
        // Operations that are one change: told a refusal, it has written
        // nothing; answered as not made, it has left every table as it was.
        // (A log-in saves the user before and a save writes each table on
        // its own; a trek step saves the rest after its change.)
        bool oneChange = true;
        bool boxesMeanNothing = true;
        g_Boxes = 0;
        g_Before = &before;
        QMCFlag made = 0;
        Sent sent;
        switch (op) {
            case 0: {
                QMCUserRow row;
                row.name =
                    std::string("user ") + char('0' + arg / 100) + char('0' + arg / 10 % 10) + char('0' + arg % 10);
                row.age = "9";
                made = s.AddUser(row) >= 0 ? 1 : 0;
                break;
            }
            case 1:
                g_Before = nullptr;
                oneChange = false;
                user.Load(id);
                break;
            case 2: made = s.DeleteUser(id); break;
            case 3: {
                const std::string message = "card " + std::to_string(++cards);
                const std::string sender = user.GetName();
                if (loaded && id != user.GetUserId() && s.GetUsersTable().FindUser(id))
                    sent = Sent{user.GetUserId(), id, message};
                made = user.SendPostcard(id, "to", 1, {message, "", "", "", ""}, sender, {"", "", ""});
                sent.justSent = made != 0;
                break;
            }
            case 4:
                user.SetSeenRosette(1);
                made = user.AddSticker(QMCUserRecord::kRosetteSticker);
                break;
            case 5: made = user.AddSticker(arg % 30); break;
            case 6:
                // Boxes of the save after the step come after it is made.
                g_Before = nullptr;
                boxesMeanNothing = false;
                made = user.NextTrekPart();
                break;
            case 7: made = user.RestartTreks(kPlaces); break;
            case 8: made = user.ClearStickerBook(); break;
            case 9:
                g_Before = nullptr;
                oneChange = false;
                // A journey made and a movie seen, for the save to write.
                if (arg % 2 != 0) {
                    const std::int32_t count = host.GetNumber(QMCUserRecordHost::kJourneyCount);
                    if (count < 21) {
                        host.SetElement(QMCUserRecordHost::kJourneyList, count + 1, arg % 20 + 1);
                        host.SetNumber(QMCUserRecordHost::kJourneyCount, count + 1);
                    }
                    host.SetElement(QMCUserRecordHost::kMoviesSeen, arg % 21 + 1, 1);
                }
                user.Save();
                break;
            case 10:
                // A table refused at its asking step, or its writes failing.
                oneChange = false;
                if ((arg / 5) % 2 == 0)
                    faults.refusedAsk[arg % 5] = true;
                else
                    faults.failedWrite[arg % 5] = true;
                break;
            case 11:
                oneChange = false;
                faults.refusedAsk[arg % 5] = false;
                faults.failedWrite[arg % 5] = false;
                break;
            default:
                oneChange = false;
                faults.cutAt = arg % 24 + 1;
                break;
        }
        g_Before = nullptr;
        if (faults.ended || cutting) {
            // The run ends here (its close writes nothing more, or whatever
            // the cut lets through): the next run starts on the folder.
            session.reset();
            plat::SetFileStepHook(nullptr);
            faults.cutAt = 0;
            faults.ended = false;
            session = std::make_unique<QMCUserSession>();
            Check(session->Open(host, folders.data.c_str()) == 1);
            CheckAll(*session, sent);
            plat::SetFileStepHook(&faults);
            continue;
        }
        plat::SetFileStepHook(nullptr);
        if (oneChange) {
            Check(made != 0 || TableFiles(folders.data) == before);
            Check(!boxesMeanNothing || g_Boxes == 0 || made == 0);
        }
        CheckAll(s, sent);
        plat::SetFileStepHook(&faults);
    }
    session.reset();
    plat::SetFileStepHook(nullptr);
    plat::SetMessageBoxBackend(nullptr);
    return 0;
}
