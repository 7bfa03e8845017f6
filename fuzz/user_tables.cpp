// Opens any bytes as one of the title's five user tables, as the title
// does at start (the header, the field descriptors checked against the
// table's own, the rows' user ids), then reads every user's rows through
// that table's own readers. A table that opens takes two changes of one
// user's rows (one row fewer, then the rows as they were): each is written,
// the table opens again after it and gives every user back exactly their
// rows; one that is refused, or a write that fails, leaves the file as it
// was. The runs are root's, whom no file refuses: the file-step hook refuses
// the table at its asking step or fails its writes, as the pick byte says.
//
// Input: one byte picking the table (users, postcards, stickers, journeys,
// treks; modulo 5) and the writes (the byte divided by 5, modulo 3: taken,
// refused at the asking step, failing as on a full disk), then the bytes of
// its file.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_services.h"
#include "platform/config_dir.h"
#include "platform/msgbox.h"
#include "title/data/QMCJourneysTable.h"
#include "title/data/QMCPostcardsTable.h"
#include "title/data/QMCStickersTable.h"
#include "title/data/QMCTreksTable.h"
#include "title/data/QMCUsersTable.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Refuses every write of the table: at its asking step, or as a full disk
// fails it.
class Refusal : public plat::FileStepHook {
public:
    explicit Refusal(int kind) : m_Kind(kind) {}
    int Before(plat::FileStep step, const char*) override {
        if (m_Kind == 1 && step == plat::FileStep::Access) return EACCES;
        if (m_Kind == 2 && (step == plat::FileStep::Write || step == plat::FileStep::Truncate)) return ENOSPC;
        return 0;
    }

private:
    int m_Kind;
};

std::unique_ptr<QMCUserTable> MakeTable(std::uint8_t pick) {
    switch (pick % 5) {
        case 0: return std::make_unique<QMCUsersTable>();
        case 1: return std::make_unique<QMCPostcardsTable>();
        case 2: return std::make_unique<QMCStickersTable>();
        case 3: return std::make_unique<QMCJourneysTable>();
        default: return std::make_unique<QMCTreksTable>();
    }
}

std::string FileBytes(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// The ids of the table's rows.
std::vector<std::int32_t> UserIds(const QMCUserTable& table) {
    std::vector<bool> taken(std::size_t(QMCUserTable::kMaxUserId) + 1, false);
    table.MarkUserIds(taken);
    std::vector<std::int32_t> ids;
    for (std::size_t id = 0; id < taken.size(); ++id)
        if (taken[id]) ids.push_back(static_cast<std::int32_t>(id));
    return ids;
}

// Every user's rows as the table's own readers give them.
void ReadUsers(QMCUserTable& table, const std::vector<std::int32_t>& ids) {
    if (auto* users = dynamic_cast<QMCUsersTable*>(&table)) {
        for (const std::string& name : users->GetUserNames()) users->FindUserByName(name.c_str());
        users->GetFirstName();
        users->GetLastName();
        for (std::int32_t id : ids) {
            QMCUserRow row;
            users->ReadUser(id, row);
            if (users->FindUser(id) != 0) {
                users->GetName();
                users->GetMovieSeen();
                users->GetTrekSkill();
            }
        }
    } else if (auto* postcards = dynamic_cast<QMCPostcardsTable*>(&table)) {
        for (std::int32_t id : ids) {
            std::vector<QMCPostcardRow> cards;
            postcards->LoadPostcards(id, cards);
        }
    } else if (auto* stickers = dynamic_cast<QMCStickersTable*>(&table)) {
        for (std::int32_t id : ids) {
            std::vector<QMCStickerRow> rows;
            stickers->LoadStickers(id, rows);
        }
    } else if (auto* journeys = dynamic_cast<QMCJourneysTable*>(&table)) {
        for (std::int32_t id : ids) {
            std::vector<std::int32_t> done;
            journeys->LoadJourneys(id, done);
        }
    } else if (auto* treks = dynamic_cast<QMCTreksTable*>(&table)) {
        for (std::int32_t id : ids)
            for (std::int32_t trek = 0; trek <= 6; ++trek)
                for (std::int32_t n = 0; n <= 11; ++n) {
                    treks->GetPlace(id, trek, n);
                    treks->GetFace(id, trek, n);
                }
    }
}

// Every user's rows, in file order.
std::vector<std::vector<QMCTableRow>> RowsOfEach(const QMCUserTable& table, const std::vector<std::int32_t>& ids) {
    std::vector<std::vector<QMCTableRow>> rows(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) Check(table.ReadUserRows(ids[i], rows[i]));
    return rows;
}

const std::string& Folder() {
    static const std::string folder = [] {
        const std::string f = FuzzScratchFolder() + "/user";
        plat::EnsureDirectory(f);
        // The settings the users table reads beside its rows (movies seen)
        // are the scratch folder's, not the machine's.
        plat::SetUserConfigDirectory(FuzzScratchFolder().c_str());
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // A failed write is told in a box nobody answers: each input's are its own.
    plat::ResetUnansweredMessageBoxes();
    plat::ClearMessageBoxLog();
    std::unique_ptr<QMCUserTable> table = MakeTable(data[0]);
    const std::string path = Folder() + "/" + table->GetFileName();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    const std::string given(reinterpret_cast<const char*>(data + 1), size - 1);

    if (table->OpenIn(Folder()) == 0) {
        // Refused: the file is left as it was (an empty one is not made
        // anew either).
        Check(FileBytes(path) == given);
        return 0;
    }
    const std::vector<std::int32_t> ids = UserIds(*table);
    ReadUsers(*table, ids);
    if (ids.empty()) return 0;
    const std::vector<std::vector<QMCTableRow>> before = RowsOfEach(*table, ids);
    // Two changes of the first user's rows, each written (a table that holds
    // the rows given already is not written at all): the last row taken
    // away, then put back; after each, the table opens again with every
    // other user's rows as they were and the first user's as written.
    const std::vector<QMCTableRow> whole = before.front();
    // The finders find a row of every id the table holds (a table whose
    // ids they cannot find is refused at the open).
    for (const std::vector<QMCTableRow>& rows : before) Check(!rows.empty());
    if (whole.empty()) return 0;
    const std::vector<QMCTableRow> fewer(whole.begin(), whole.end() - 1);
    for (const std::vector<QMCTableRow>* rows : {&fewer, &whole}) {
        std::vector<std::vector<QMCTableRow>> expected = before;
        expected.front() = *rows;
        std::vector<std::int32_t> expectedIds = ids;
        if (rows->empty()) expectedIds.erase(expectedIds.begin());
        const std::string file = FileBytes(path);
        const int refusal = data[0] / 5 % 3;
        Refusal hook(refusal);
        plat::SetFileStepHook(refusal != 0 ? &hook : nullptr);
        const QMCFlag written = table->ReplaceUserRows(ids.front(), *rows);
        plat::SetFileStepHook(nullptr);
        // A change refused is not written; a table that holds the rows
        // already is not written at all (and so not refused).
        Check(refusal == 0 || written == 0 || FileBytes(path) == file);
        if (written == 0) {
            // Refused, or failed: the file is as it was.
            Check(FileBytes(path) == file);
            return 0;
        }
        Check(FileBytes(path) != file);
        table->Close();
        table = MakeTable(data[0]);
        Check(table->OpenIn(Folder()) != 0);
        Check(UserIds(*table) == expectedIds);
        Check(RowsOfEach(*table, ids) == expected);
        ReadUsers(*table, ids);
    }
    return 0;
}
