#include "title/data/QMCUserChange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/QMCErrorReport.h"
#include "dbase/QMCDbfErrors.h"
#include "dbase/QMCDbfStream.h"
#include "platform/config_dir.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "title/data/QMCJourneysTable.h"
#include "title/data/QMCPostcardsTable.h"
#include "title/data/QMCStickersTable.h"
#include "title/data/QMCTreksTable.h"
#include "title/data/QMCUsersTable.h"

namespace {

// The change being made: its depth (changes inside it join it), whether a
// table refused it, whether refusals are told, and the tables whose new
// files it has written.
struct OpenChange {
    int depth = 0;
    bool refused = false;
    bool tell = true;
    std::vector<QMCUserTable*> staged;
};
OpenChange g_Change;

constexpr const char* kEndLine = "end";
// A table's next new file in a change that wrote it before.
constexpr const char* kPartSuffix = ".part";

// The file a table's path stands for: a symbolic link's target (a link
// stays a link), else the path.
std::string RealFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Writes `data` in full to `path` (made anew, with `mode`) and flushes it;
// false with errno.
bool WriteFlushed(const std::string& path, const std::string& data, mode_t mode) {
    const int fd = plat::filestep::Open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    (void)::fchmod(fd, mode);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < data.size()) {
        const ssize_t n = plat::filestep::Write(fd, path.c_str(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (ok) ok = plat::filestep::Fsync(fd, path.c_str()) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// The names a table's new file may have at the start: its own, and the one
// runs before the mend gave it ("users.dbf.new"), whose commit record or
// stray file may be left.
std::vector<std::string> NewFilesAtStart(const std::string& target) {
    return {QMCUserTableCommit::NewFileOf(target), target + ".new"};
}

// Removes the empty table runs before the mend made beside a table whose
// new file they opened ("users.dbf.dbf"): only a plain file holding a
// table of the same fields as its table and no rows, which is certainly
// that one; anything else stays.
void RemoveStrayEmptyTable(const std::string& target) {
    constexpr std::size_t kHeader = 32;
    const std::string stray = target + ".dbf";
    struct stat st {};
    if (target.size() < 4 || target.compare(target.size() - 4, 4, ".dbf") != 0 || ::lstat(stray.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return;
    std::string empty, table;
    if (plat::ReadWholeFile(stray, &empty, 1 << 16) != 1 ||
        plat::ReadWholeFile(target, &table, std::size_t(64) << 20) != 1)
        return;
    const auto byte = [](const std::string& data, std::size_t at) { return static_cast<unsigned char>(data[at]); };
    if (empty.size() <= kHeader || table.size() <= kHeader) return;
    const std::size_t header = byte(empty, 8) | (std::size_t(byte(empty, 9)) << 8);
    const bool noRows = (byte(empty, 4) | byte(empty, 5) | byte(empty, 6) | byte(empty, 7)) == 0;
    const bool whole = empty.size() == header || (empty.size() == header + 1 && byte(empty, header) == 0x1A);
    if (!noRows || !whole || header <= kHeader || table.size() < header || empty.compare(8, 4, table, 8, 4) != 0 ||
        empty.compare(kHeader, header - kHeader, table, kHeader, header - kHeader) != 0)
        return;
    PW_DEBUG(UserData, "%s, an empty table an earlier run left, is removed", stray.c_str());
    if (plat::filestep::Unlink(stray.c_str()) != 0) PW_DEBUG(UserData, "%s cannot be removed", stray.c_str());
}

// The new files of a change are no longer wanted: removed, and each table
// read from its own file again.
void Discard(const std::vector<QMCUserTable*>& staged) {
    for (QMCUserTable* table : staged) {
        (void)plat::filestep::Unlink(QMCUserTableCommit::NewFileOf(table->GetPath()).c_str());
        table->EndStaged();
    }
}

// Tells that the commit's `path` could not be written (the tables stay as
// they were); whether the user chose Retry. Refusals untold answer false.
bool TellCommitFailed(const std::string& path, int error) {
    const std::string why = path + ": " + QMCDbfErrorText(QMCDbfMapErrno(error));
    PW_DEBUG(UserData, "the user tables' commit fails at %s", why.c_str());
    if (!g_Change.tell) return false;
    return ErrorBoxAbortRetryIgnore(QMCUserTable::kMsgTableError, why.c_str()) == plat::IDRETRY;
}

// Puts the new files in place: one alone is renamed; several go by the
// commit record. 1 when every table holds its new file.
QMCFlag Commit(const std::vector<QMCUserTable*>& staged) {
    if (staged.empty()) return 1;
    std::vector<std::string> targets;
    for (QMCUserTable* table : staged) targets.push_back(RealFile(table->GetPath()));
    const std::string folder = targets.front().substr(0, targets.front().find_last_of('/'));
    const std::string record = folder + "/" + kUserTablesCommitRecord;
    if (staged.size() > 1) {
        std::string text;
        for (const std::string& target : targets) text += target + "\n";
        text += std::string(kEndLine) + "\n";
        for (;;) {
            if (WriteFlushed(record, text, 0644) && plat::filestep::SyncFolderOf(record) == 0) break;
            const int error = errno;
            (void)plat::filestep::Unlink(record.c_str());
            if (TellCommitFailed(record, error)) continue;
            Discard(staged);
            return 0;
        }
    }
    bool whole = true;
    for (const std::string& target : targets) {
        const std::string newFile = QMCUserTableCommit::NewFileOf(target);
        while (plat::filestep::Rename(newFile.c_str(), target.c_str()) != 0) {
            const int error = errno;
            if (TellCommitFailed(target, error)) continue;
            // One table alone stays as it was; a commit whose record stands
            // is finished at the next start.
            whole = false;
            break;
        }
        if (!whole) break;
    }
    if (!whole && staged.size() == 1) {
        Discard(staged);
        return 0;
    }
    if (plat::filestep::SyncFolderOf(targets.front()) != 0)
        PW_DEBUG(UserData, "the user tables' folder is not known to hold the change");
    if (whole && staged.size() > 1 &&
        (plat::filestep::Unlink(record.c_str()) != 0 || plat::filestep::SyncFolderOf(record) != 0))
        PW_DEBUG(UserData, "%s stays; the next start removes it", record.c_str());
    for (QMCUserTable* table : staged) table->EndStaged();
    return whole ? 1 : 0;
}

}  // namespace

namespace QMCUserTableCommit {

bool Tells() { return g_Change.tell; }

void Refuse() {
    if (g_Change.depth > 0) g_Change.refused = true;
}

std::string NewFileOf(const std::string& path) {
    // Fault mended: the new file was "<table file>.new", which the table
    // engine, given the name of a table, opens as "<table file>.dbf" (it
    // puts its own extension in place of a name's): the change read an
    // empty table made beside it, so a read after a write found no rows, a
    // second write of the table in one change dropped every other row it
    // held, and an empty "*.dbf.dbf" stayed in the folder. The new file
    // keeps the table's extension ("users.new.dbf"), a name the engine
    // opens as it stands.
    const std::string target = RealFile(path);
    const std::size_t slash = target.find_last_of('/');
    const std::size_t dot = target.find_last_of('.');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = extension ? target.substr(0, dot) : target;
    return QMCDbfFileStream::BuildFileName((stem + ".new" + (extension ? target.substr(dot) : ".")).c_str(), "DBF");
}

std::uint16_t Stage(QMCUserTable& table, const std::string& data) {
    errno = 0;
    if (g_Change.depth == 0) {
        // A write outside any change is a change of its own: the new file
        // (a temporary name the table engine's open clears when a run left
        // it) is renamed over the table at once.
        if (plat::ReplaceFileAtomically(table.GetPath(), data)) return 0;
        return QMCDbfMapErrno(errno);
    }
    const std::string target = RealFile(table.GetPath());
    const std::string newFile = NewFileOf(target);
    if (newFile.empty()) {
        PW_DEBUG(UserData, "%s: the path is too long for a new file", table.GetFileName());
        return DBF_INVALID_NAME;
    }
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    // A table the change wrote before keeps that new file until the next
    // one is whole beside it.
    const bool again = std::find(g_Change.staged.begin(), g_Change.staged.end(), &table) != g_Change.staged.end();
    const std::string written = again ? newFile + kPartSuffix : newFile;
    if (!WriteFlushed(written, data, mode) ||
        (again && plat::filestep::Rename(written.c_str(), newFile.c_str()) != 0)) {
        const int error = errno;
        (void)plat::filestep::Unlink(written.c_str());
        PW_DEBUG(UserData, "%s: the new file cannot be written", table.GetFileName());
        if (again) table.BeginStaged(newFile);
        return QMCDbfMapErrno(error);
    }
    if (!again) g_Change.staged.push_back(&table);
    table.BeginStaged(newFile);
    return 0;
}

}  // namespace QMCUserTableCommit

QMCFlag QMCChangeUserTables(const std::function<QMCFlag()>& change, bool tell) {
    // Fault mended: a change wrote its tables one after another, so a run
    // that ended between two of them left it half made (a card without the
    // recipient's NEWPOST, a rosette without SEENROSETTE, new treks with the
    // old TREKPART), and every table was asked first, so one the change
    // would leave as it is refused it.
    if (g_Change.depth > 0) {
        // Joins the change it is made in; untold inside it stays untold.
        const bool told = g_Change.tell;
        g_Change.tell = told && tell;
        ++g_Change.depth;
        const QMCFlag made = change();
        --g_Change.depth;
        g_Change.tell = told;
        return made;
    }
    g_Change = OpenChange{1, false, tell, {}};
    QMCFlag made = change();
    const std::vector<QMCUserTable*> staged = g_Change.staged;
    const bool refused = g_Change.refused;
    g_Change.depth = 0;
    g_Change.staged.clear();
    if (refused || made == 0) {
        if (!staged.empty()) PW_DEBUG(UserData, "the change is not made: nothing of it is written");
        Discard(staged);
        g_Change = OpenChange{};
        return 0;
    }
    if (Commit(staged) == 0) made = 0;
    g_Change = OpenChange{};
    return made;
}

QMCFlag QMCMendUserTables(const QMCUserTables& tables, std::int32_t placeCount) {
    // Fault mended: rows of ids users.dbf did not hold were dropped here, so
    // a users.dbf missing for one run cost every earlier user their rows for
    // good; they are left alone (a new id passes over them).
    // Users left without treks (their treks refused when they were made or
    // at a log-in, or a table from an older run) get them once treks.dbf
    // takes them.
    QMCUsersTable* users = tables.users;
    QMCTreksTable* treks = tables.treks;
    if (users == nullptr || !users->IsOpen() || treks == nullptr || !treks->IsOpen() || placeCount <= 0) return 1;
    std::vector<bool> held(std::size_t(QMCUserTable::kMaxUserId) + 1, false);
    if (!users->MarkUserIds(held)) return 0;
    std::vector<bool> withTreks(held.size(), false);
    treks->MarkUserIds(withTreks);
    bool lacking = false;
    for (std::size_t id = 0; id < held.size() && !lacking; ++id) lacking = held[id] && !withTreks[id];
    if (!lacking) return 1;
    if (!treks->CanWriteNow()) return 0;
    return QMCChangeUserTables(
        [&] {
            for (std::size_t id = 0; id < held.size(); ++id)
                if (held[id] && !withTreks[id] &&
                    treks->MakeMissingTreks(static_cast<std::int32_t>(id), placeCount) == 0)
                    return QMCFlag(0);
            return QMCFlag(1);
        },
        false);
}

QMCFlag QMCChangeTablesWhole(const QMCUserTables& tables, std::int32_t placeCount,
                             const std::function<QMCFlag()>& change) {
    const bool outermost = g_Change.depth == 0;
    const QMCFlag made = QMCChangeUserTables(change);
    // Once a change is made: a treks.dbf that cannot take the missing treks
    // does not refuse a change that does not write them.
    if (made != 0 && outermost && QMCMendUserTables(tables, placeCount) == 0)
        PW_DEBUG(UserData, "users without treks wait for a treks.dbf that can be written");
    return made;
}

void QMCFinishUserTableCommit(const std::string& directory, std::initializer_list<const char*> tableFiles) {
    const std::string record = directory + "/" + kUserTablesCommitRecord;
    std::string text;
    const int read = plat::ReadWholeFile(record, &text, 1 << 20);
    std::vector<std::string> named;
    bool finished = false;
    if (read == 1) {
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            if (end == std::string::npos) break;
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            if (line == kEndLine) {
                finished = true;
                break;
            }
            named.push_back(line);
        }
    }
    if (read != 0) {
        // A whole record: the run ended inside its renames, which are
        // finished. A record cut short was never flushed: its commit never
        // began, and its new files go below.
        bool renamed = true;
        if (finished) {
            for (const std::string& target : named) {
                for (const std::string& newFile : NewFilesAtStart(target)) {
                    if (!Exists(newFile)) continue;
                    if (plat::filestep::Rename(newFile.c_str(), target.c_str()) != 0) {
                        PW_DEBUG(UserData, "%s cannot take its place; the commit waits for the next start",
                                 newFile.c_str());
                        renamed = false;
                    }
                    break;
                }
            }
            PW_DEBUG(UserData, "a change the last run left inside its commit is finished");
        }
        if (!renamed) return;
        (void)plat::filestep::SyncFolderOf(record);
        if (plat::filestep::Unlink(record.c_str()) != 0)
            PW_DEBUG(UserData, "%s cannot be removed", record.c_str());
        (void)plat::filestep::SyncFolderOf(record);
    }
    for (const char* file : tableFiles) {
        const std::string target = RealFile(directory + "/" + file);
        for (const std::string& newFile : NewFilesAtStart(target)) {
            for (const std::string& left : {newFile, newFile + kPartSuffix}) {
                if (!Exists(left)) continue;
                PW_DEBUG(UserData, "%s of a change not made is removed", left.c_str());
                if (plat::filestep::Unlink(left.c_str()) != 0) PW_DEBUG(UserData, "%s cannot be removed", left.c_str());
            }
        }
        RemoveStrayEmptyTable(target);
    }
}
