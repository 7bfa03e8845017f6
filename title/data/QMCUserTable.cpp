#include "title/data/QMCUserTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/QMCErrorReport.h"
#include "core/QMCProfileSettings.h"
#include "dbase/QMCDbfErrors.h"
#include "dbase/QMCDbfStream.h"
#include "platform/config_dir.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "title/data/QMCUserChange.h"

namespace {

// The table engine's read-ahead buffer for the user tables.
constexpr std::uint32_t kBufferSize = 4096;
// Open when present, else create.
constexpr int kOpenOrCreate = 1;
// The largest user table rebuilt in memory.
constexpr std::size_t kMaxTableBytes = std::size_t(64) << 20;

}  // namespace

QMCString QMCUserSettingsFile() {
    QMCString programFile;
    GetProfileFileName(programFile);
    // The last part of the program's settings file, whichever folder holds it.
    const char* text = programFile.CStr();
    const char* name = text;
    for (const char* c = text; *c != 0; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
    return QMCString(*name != 0 ? name : "pw32.ini");
}

std::string QMCUserDataDirectory() {
    char buffer[1024] = {};
    plat::GetPrivateProfileStringA("Directory", "UserData", "", buffer, sizeof buffer, QMCUserSettingsFile().CStr());
    if (buffer[0] == 0) {
        QMCString iniFile;
        GetProfileFileName(iniFile);
        plat::GetPrivateProfileStringA("Directory", "UserData", "", buffer, sizeof buffer, iniFile.CStr());
    }
    std::string directory = buffer[0] == '/' ? std::string(buffer) : plat::GetUserDataDirectory();
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    if (!plat::EnsureDirectory(directory))
        PW_DEBUG(UserData, "user data folder %s cannot be made", directory.c_str());
    return directory;
}

QMCUserTable::~QMCUserTable() {
    if (m_Table) Close();
}

QMCFlag QMCUserTable::Open() { return OpenIn(QMCUserDataDirectory()); }

QMCFlag QMCUserTable::OpenIn(const std::string& directory) {
    Close();
    m_Path = directory + "/" + m_FileName;
    m_LastError = 0;
    m_LastReason.clear();
    return OpenFile(m_Path);
}

void QMCUserTable::BeginStaged(const std::string& newFile) {
    m_Staged = newFile;
    Reopen();
}

void QMCUserTable::EndStaged() {
    m_Staged.clear();
    Reopen();
}

QMCFlag QMCUserTable::Reopen() {
    m_Record.reset();
    if (m_Table) m_Table->Close();
    m_Table.reset();
    return OpenFile(m_Staged.empty() ? m_Path : m_Staged);
}

QMCFlag QMCUserTable::OpenFile(const std::string& path) {
    // Opened twice, as the tables always were: a table just created is then
    // read back the way an existing one is.
    for (int pass = 0; pass < 2; ++pass) {
        m_Table = std::make_unique<QMCDbfTable>();
        if (std::uint16_t rc = m_Table->Open(path.c_str(), m_Spec, kBufferSize, kOpenOrCreate)) {
            Failed("open", rc);
            m_Table.reset();
            return 0;
        }
        // A table that cannot be trusted is named with the reason and left
        // exactly as it was found: closed without a write (not even the
        // record count its header lacks), the first time as the second.
        std::uint16_t code = 0;
        const std::string damage = Damage(code);
        if (!damage.empty()) {
            Failed("open", code, damage.c_str());
            m_Table->CloseUntouched();
            m_Table.reset();
            return 0;
        }
        if (pass == 0) m_Table->Close();
    }
    m_Record = std::make_unique<QMCDbfRecord>(m_Table.get());
    if (std::uint16_t rc = m_Record->GetError()) {
        Failed("record buffer", rc);
        m_Record.reset();
        return 0;
    }
    return 1;
}

QMCFlag QMCUserTable::Close() {
    m_Record.reset();
    if (m_Table) m_Table->Close();
    m_Table.reset();
    m_Path.clear();
    m_Staged.clear();
    return 1;
}

QMCFlag QMCUserTable::Delete() {
    const std::string path = m_Path;
    Close();
    return !path.empty() && std::remove(path.c_str()) == 0 ? 1 : 0;
}

std::int32_t QMCUserTable::FieldWidth(const char* spec, int field) {
    std::vector<std::string> names, types;
    if (field < 0 || field >= QMCDbfSplitSpec(spec, names, types)) return 0;
    // The type letter, then the width ("C20", "N3").
    const std::string& type = types[std::size_t(field)];
    std::int32_t width = 0;
    for (std::size_t i = 1; i < type.size() && type[i] >= '0' && type[i] <= '9' && width < 1000; ++i)
        width = width * 10 + (type[i] - '0');
    return width;
}

std::int32_t QMCUserTable::GetRecordCount() const {
    return m_Table ? static_cast<std::int32_t>(m_Table->GetRecordCount()) : 0;
}

std::string QMCUserTable::GetFieldText(int field) const { return m_Record ? m_Record->GetText(field) : std::string(); }

std::string QMCUserTable::GetPathAndProblem() const {
    const std::string path = m_Path.empty() ? std::string(m_FileName) : m_Path;
    if (m_LastError == 0) return path;
    // The reason follows a colon: several of the engine's texts carry
    // brackets of their own.
    return path + ": " + (!m_LastReason.empty() ? m_LastReason.c_str() : QMCDbfErrorText(m_LastError));
}

QMCFlag QMCUserTable::Failed(const char* what, std::uint16_t code, const char* reason) const {
    // What the engine says went wrong, where the code alone does not tell.
    if (reason == nullptr && m_Table && !m_Table->GetProblem(code).empty()) reason = m_Table->GetProblem(code).c_str();
    m_LastError = code;
    m_LastReason = reason != nullptr ? reason : "";
    PW_DEBUG(UserData, "%s: %s failed (%u %s)", m_FileName, what, unsigned(code),
             reason != nullptr ? reason : QMCDbfErrorText(code));
    return 0;
}

std::string QMCUserTable::Damage(std::uint16_t& code) const {
    code = DBF_BAD_HEADER;
    // A file that ends before the records its header counts lost rows (a
    // save would write the table without them).
    if (m_Table->IsShorterThanHeader()) return "the file is shorter than its header says";
    // Fields that are not this table's own (a damaged descriptor, say a
    // USERID typed as text) would be read and searched at the wrong places,
    // giving one user another's rows.
    std::string why = m_Table->LayoutDifference(m_Spec);
    if (!why.empty()) return why;
    // Rows whose keys cannot be read would be taken for another user's (a
    // USERID of "abc" reads as user 0).
    code = DBF_FILE_ERROR;
    return DamagedKeys();
}

std::string QMCUserTable::DamagedKeys() const {
    const std::uint32_t count = m_Table->GetRecordCount();
    const std::uint32_t length = m_Table->GetRecordLength();
    if (count == 0) return {};
    std::vector<std::uint8_t> all(std::size_t(count) * length);
    if (std::uint16_t rc = m_Table->ReadRecords(1, count, all.data())) return QMCDbfErrorText(rc);
    std::vector<int> keys = {kUserIdField};
    if (m_KeyField >= 0) keys.push_back(m_KeyField);
    // The row (from 1) that holds each id, 0 for none.
    std::vector<std::uint32_t> holder(std::size_t(kMaxUserId) + 1, 0);
    for (std::uint32_t r = 0; r < count; ++r) {
        const std::uint8_t* row = all.data() + std::size_t(r) * length;
        for (int field : keys) {
            // A stored number: blanks, then digits to the end of the field.
            const std::uint8_t* at = row + m_Table->GetFieldOffset(field);
            const std::uint8_t* end = at + m_Table->GetFieldWidth(field);
            while (at < end && *at == ' ') ++at;
            // Fault mended: a USERID written with a leading zero (" 01") read
            // as user 1, but the row finders compare the field's bytes as the
            // table writes them (" 1"), so that user was listed yet could be
            // neither loaded nor deleted; the table is refused as damaged.
            const bool leadingZero = field == kUserIdField && end - at > 1 && *at == '0';
            bool digits = at < end;
            std::int32_t value = 0;
            for (; at < end && digits; ++at) {
                digits = *at >= '0' && *at <= '9';
                if (value <= kMaxUserId) value = value * 10 + (*at - '0');
            }
            const std::string name = m_Table->GetFieldName(field);
            if (!digits) return "the " + name + " of row " + std::to_string(r + 1) + " is not a number";
            if (leadingZero) return "the " + name + " of row " + std::to_string(r + 1) + " has a leading zero";
            if (field != kUserIdField || !m_OneRowPerUser) continue;
            if (value > kMaxUserId) return "the " + name + " of row " + std::to_string(r + 1) + " is too large";
            std::uint32_t& first = holder[std::size_t(value)];
            if (first != 0)
                return "rows " + std::to_string(first) + " and " + std::to_string(r + 1) + " have the same " + name;
            first = r + 1;
        }
    }
    return {};
}

QMCFlag QMCUserTable::FindUserRow(std::int32_t id, bool next) const {
    if (!m_Record || m_Table->GetRecordCount() == 0) return 0;
    QMCDbfRecord key(m_Table.get());
    if (key.Blank() != 0 || key.PutInt(kUserIdField, id) != 0) return 0;
    std::uint32_t found = 0;
    const std::uint16_t rc = m_Record->Find(key, next ? DBF_FIND_NEXT : DBF_FIND_FIRST, &found);
    if (rc != 0 && rc != DBF_NO_MATCH && rc != DBF_NO_RECORDS) Failed("search", rc);
    return rc == 0 && found > 0 ? 1 : 0;
}

std::int32_t QMCUserTable::CountUserRows(std::int32_t id) const {
    if (!m_Record || m_Table->GetRecordCount() == 0) return 0;
    QMCDbfRecord key(m_Table.get());
    if (key.Blank() != 0 || key.PutInt(kUserIdField, id) != 0) return 0;
    std::uint32_t found = 0;
    QMCDbfRecord counter(m_Table.get());
    if (counter.Find(key, DBF_FIND_COUNT, &found) != 0) return 0;
    return static_cast<std::int32_t>(found);
}

bool QMCUserTable::MarkUserIds(std::vector<bool>& taken) const {
    if (!m_Record) return false;
    QMCDbfRecord row(m_Table.get());
    bool all = true;
    for (std::uint32_t r = 1; r <= m_Table->GetRecordCount(); ++r) {
        std::int32_t id = -1;
        if (m_Table->GoTo(r) != 0 || row.Read() != 0 || row.GetInt(kUserIdField, id) != 0) {
            all = false;
            continue;
        }
        if (id >= 0 && std::size_t(id) < taken.size()) taken[std::size_t(id)] = true;
    }
    return all;
}

QMCFlag QMCUserTable::DeleteUserRows(std::int32_t id) {
    if (!m_Record) return 0;
    if (CountUserRows(id) == 0) return 1;
    return ReplaceUserRows(id, {});
}

QMCTableRow QMCUserTable::UserKey(std::int32_t id) const {
    QMCDbfRecord key(m_Table.get());
    key.Blank();
    key.PutInt(kUserIdField, id);
    const std::uint32_t offset = m_Table->GetFieldOffset(kUserIdField);
    const std::uint8_t* start = key.GetBuffer() + offset;
    return QMCTableRow(start, start + m_Table->GetFieldWidth(kUserIdField));
}

bool QMCUserTable::RowIsUsers(const std::uint8_t* row, const QMCTableRow& key) const {
    return std::equal(key.begin(), key.end(), row + m_Table->GetFieldOffset(kUserIdField));
}

bool QMCUserTable::ReadAllRows(std::vector<QMCTableRow>& rows) const {
    rows.clear();
    if (!m_Record) return false;
    const std::uint32_t count = m_Table->GetRecordCount();
    const std::uint32_t length = m_Table->GetRecordLength();
    if (count == 0) return true;
    std::vector<std::uint8_t> all(std::size_t(count) * length);
    if (std::uint16_t rc = m_Table->ReadRecords(1, count, all.data())) return Failed("read", rc) != 0;
    for (std::uint32_t r = 0; r < count; ++r)
        rows.emplace_back(all.begin() + std::ptrdiff_t(r) * length, all.begin() + std::ptrdiff_t(r + 1) * length);
    return true;
}

bool QMCUserTable::ReadUserRows(std::int32_t id, std::vector<QMCTableRow>& rows) const {
    std::vector<QMCTableRow> all;
    rows.clear();
    if (!ReadAllRows(all)) return false;
    const QMCTableRow key = UserKey(id);
    for (QMCTableRow& row : all)
        if (RowIsUsers(row.data(), key)) rows.push_back(std::move(row));
    return true;
}

QMCFlag QMCUserTable::ReplaceUserRows(std::int32_t id, const std::vector<QMCTableRow>& rows) {
    return ReplaceRowsOfUsers({{id, rows}});
}

QMCFlag QMCUserTable::ReplaceRowsOfUsers(const UserRows& users) {
    if (!m_Record) return 0;
    bool held = true;
    for (const auto& [id, rows] : users) {
        for (const QMCTableRow& row : rows)
            if (row.size() != m_Table->GetRecordLength()) return Failed("row length", DBF_INVALID_ARGUMENT);
        held = held && HoldsUserRows(id, rows);
    }
    // Nothing would change: a save of what is saved already is no change a
    // table could refuse.
    if (held) return 1;
    return Write("rewrite", [&] {
        std::vector<QMCTableRow> keys;
        std::vector<QMCTableRow> added;
        for (const auto& [id, rows] : users) {
            keys.push_back(UserKey(id));
            added.insert(added.end(), rows.begin(), rows.end());
        }
        return Rebuild(
            [&](const QMCTableRow& row) {
                return std::none_of(keys.begin(), keys.end(),
                                    [&](const QMCTableRow& key) { return RowIsUsers(row.data(), key); });
            },
            added);
    });
}

bool QMCUserTable::CanWriteNow() const { return m_Record != nullptr && MayWrite(); }

bool QMCUserTable::MayWrite() const {
    return QMCDbfFileStream::CanWrite(m_Path) && plat::filestep::Check(plat::FileStep::Access, m_Path.c_str()) == 0;
}

bool QMCUserTable::HoldsUserRows(std::int32_t id, const std::vector<QMCTableRow>& rows) const {
    std::vector<QMCTableRow> all;
    if (!ReadAllRows(all)) return false;
    const QMCTableRow key = UserKey(id);
    std::size_t matched = 0;
    bool others = false;  // another user's row stands behind one of the user's
    for (const QMCTableRow& row : all) {
        if (!RowIsUsers(row.data(), key)) {
            others = others || matched > 0;
            continue;
        }
        if (matched == rows.size() || row != rows[matched]) return false;
        ++matched;
    }
    return matched == rows.size() && !(m_SavedLast && others);
}

std::uint16_t QMCUserTable::Rebuild(const std::function<bool(QMCTableRow&)>& keep,
                                    const std::vector<QMCTableRow>& added) {
    const std::uint32_t headerLength = m_Table->GetHeaderLength();
    std::vector<QMCTableRow> all;
    if (!ReadAllRows(all)) return m_LastError != 0 ? m_LastError : std::uint16_t(DBF_FILE_ERROR);
    // The header and field descriptors are kept as the file has them.
    std::string file;
    const std::string current = m_Staged.empty() ? m_Path : m_Staged;
    if (plat::ReadWholeFile(current, &file, kMaxTableBytes) != 1 || file.size() < headerLength) return DBF_FILE_ERROR;
    std::string data = file.substr(0, headerLength);
    std::uint32_t count = 0;
    auto add = [&](const QMCTableRow& row) {
        data.append(reinterpret_cast<const char*>(row.data()), row.size());
        ++count;
    };
    for (QMCTableRow& row : all)
        if (keep(row)) add(row);
    for (const QMCTableRow& row : added) add(row);
    data.push_back(static_cast<char>(QMCDbfTable::kEndOfFile));
    for (int b = 0; b < 4; ++b) data[4 + b] = static_cast<char>((count >> (8 * b)) & 0xFF);
    // The rows change: the new file is dated today before it takes the
    // table's place, so the date goes with the rows in the one replace
    // (mends a later header write whose failure, a full disk, was answered
    // as success and left the table with its old date).
    std::uint8_t date[3];
    for (int b = 0; b < 3; ++b) date[b] = static_cast<std::uint8_t>(data[1 + b]);
    QMCDbfTable::DateToday(date[0], date[1], date[2]);
    for (int b = 0; b < 3; ++b) data[1 + b] = static_cast<char>(date[b]);
    // The new file is written beside the table and takes its place with
    // the change it belongs to (QMCChangeUserTables); the table is read from
    // it until then.
    // The engine lets go of the file while it is replaced, then opens the
    // new one.
    m_Record.reset();
    m_Table->Close();
    errno = 0;
    const std::uint16_t writeError = QMCUserTableCommit::Stage(*this, data);
    if (writeError != 0) PW_DEBUG(UserData, "%s: the rows cannot be written", m_FileName);
    // The answer tells whether the rows were replaced: a table that cannot
    // be opened again afterwards is not open for the calls that follow.
    if (!m_Record) Reopen();
    return writeError;
}

QMCFlag QMCUserTable::Write(const char* what, const std::function<std::uint16_t()>& change) {
    if (!m_Record) return 0;
    for (;;) {
        // Whether the table may be changed is decided by its file as it is
        // now, for every kind of change: a table opened read-only whose file
        // has been made writable since is opened afresh and changed.
        if (m_Record && m_Staged.empty() && m_Table->IsReadOnly() && m_Table->IsFileWritable()) Reopen();
        if (m_Record) {
            // A read-only file is the user's word that the table stays as
            // it is, also when it was made so after the open: it is not
            // written, nor replaced by a rebuilt one.
            const bool writable = (!m_Staged.empty() || m_Table->IsWritable()) && MayWrite();
            const std::uint16_t rc = !writable ? std::uint16_t(DBF_ACCESS_DENIED) : change();
            if (rc == 0) return 1;
            Failed(what, rc);
        }
        if (!QMCUserTableCommit::Tells() || !TellNotWritten()) {
            // Refused: the change it belongs to is not made.
            QMCUserTableCommit::Refuse();
            if (!m_Record) Reopen();
            return 0;
        }
        Reopen();
    }
}

bool QMCUserTable::TellNotWritten() const {
    return ErrorBoxAbortRetryIgnore(kMsgTableError, GetPathAndProblem().c_str()) == plat::IDRETRY;
}

QMCFlag QMCUserTable::LoadRow(const QMCTableRow& row) {
    if (!m_Record || row.size() != m_Record->GetLength()) return 0;
    std::copy(row.begin(), row.end(), m_Record->GetBuffer());
    return 1;
}

QMCFlag QMCUserTable::WriteRowInPlace(std::int32_t id, const QMCTableRow& row) {
    if (!m_Record) return 0;
    return Write("write", [&] {
        const QMCTableRow key = UserKey(id);
        return Rebuild(
            [&](QMCTableRow& kept) {
                if (RowIsUsers(kept.data(), key)) kept = row;
                return true;
            },
            {});
    });
}

QMCTableRow QMCUserTable::TakeRow() const {
    if (!m_Record) return {};
    return QMCTableRow(m_Record->GetBuffer(), m_Record->GetBuffer() + m_Record->GetLength());
}

QMCFlag QMCUserTable::BeginRow(std::int32_t id) {
    if (!m_Record) return 0;
    if (std::uint16_t rc = m_Record->Blank()) return Failed("blank", rc);
    if (id < 0 || id > kMaxUserId) {
        PW_DEBUG(UserData, "%s: user id %d does not fit the USERID field", m_FileName, int(id));
        return 0;
    }
    if (std::uint16_t rc = m_Record->PutInt(kUserIdField, id)) return Failed("USERID", rc);
    return 1;
}

QMCFlag QMCUserTable::AppendRow() {
    if (!m_Record) return 0;
    // The row is kept aside: a table opened again for Retry has a new
    // record buffer.
    const QMCTableRow row = TakeRow();
    return Write("append", [&] { return Rebuild([](const QMCTableRow&) { return true; }, {row}); });
}
