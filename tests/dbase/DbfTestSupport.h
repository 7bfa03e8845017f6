// Helpers of the table engine tests: scratch folders, whole-file reads and
// writes, running outside tools, and table builders.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/QMCByteOrder.h"
#include "dbase/QMCDbfRecord.h"
#include "dbase/QMCDbfTable.h"

namespace pwtest {

using Bytes = std::vector<std::uint8_t>;

// A scratch folder removed with its contents at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string base = std::filesystem::temp_directory_path().string() + "/pw_dbase_XXXXXX";
        std::vector<char> name(base.begin(), base.end());
        name.push_back(0);
        if (::mkdtemp(name.data())) m_Path = name.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

using QMCByteOrder::ReadLE16;
using QMCByteOrder::ReadLE32;
using QMCByteOrder::WriteLE16;

// Runs a command line through the shell; answers its exit code and output.
inline int RunCommand(const std::string& command, std::string* output = nullptr) {
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    int status = ::pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HaveProgram(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

inline bool HaveDbfRead() {
    return HaveProgram("/usr/bin/python3") && RunCommand("/usr/bin/python3 -c 'import dbfread'") == 0;
}

// The rows of an open table as text, fields trimmed and joined by '|'.
inline std::vector<std::string> Rows(QMCDbfTable& table) {
    std::vector<std::string> rows;
    QMCDbfRecord record(&table);
    for (std::uint32_t r = 1; r <= table.GetRecordCount(); ++r) {
        if (table.GoTo(r) != 0 || record.Read() != 0) {
            rows.push_back("<unreadable>");
            continue;
        }
        std::string row;
        for (int f = 0; f < table.GetFieldCount(); ++f) {
            std::string text = record.GetText(f);
            std::size_t lead = text.find_first_not_of(' ');
            if (f) row += '|';
            if (lead != std::string::npos) row.append(text, lead, std::string::npos);
        }
        rows.push_back(row);
    }
    return rows;
}

// Opens the table at path (which must exist) and answers its rows, or a
// single entry naming the failure code.
inline std::vector<std::string> RowsOf(const std::string& path, std::uint16_t* code = nullptr) {
    QMCDbfTable table;
    std::uint16_t rc = table.Open(path.c_str(), "X:C1", 4096, 1);
    if (code) *code = rc;
    if (rc) return {"<open failed " + std::to_string(rc) + ">"};
    return Rows(table);
}

// Appends a row of texts (one per field) through PutString.
inline std::uint16_t AppendRow(QMCDbfTable& table, const std::vector<std::string>& values) {
    QMCDbfRecord record(&table);
    std::uint16_t rc = record.Blank();
    for (std::size_t i = 0; rc == 0 && i < values.size(); ++i)
        rc = record.PutString(static_cast<int>(i), values[i].c_str());
    if (rc == 0) rc = table.Append(record);
    return rc;
}

// Puts a text into one field of record number `row` and writes it back.
inline std::uint16_t ChangeField(QMCDbfTable& table, std::uint32_t row, int field, const char* text) {
    QMCDbfRecord record(&table);
    std::uint16_t rc = table.GoTo(row);
    if (rc == 0) rc = record.Read();
    if (rc == 0) rc = record.PutString(field, text);
    if (rc == 0) rc = table.WriteCurrent(record);
    return rc;
}

// Runs `body` in a child process as the user nobody when the test runs as
// the super-user (whom file modes do not bind; `dir` and everything in it
// is handed to nobody first), else as this user; answers what the body
// answered, or why it did not finish.
inline std::string InChild(const std::filesystem::path& dir, const std::function<std::string()>& body) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0) {
        std::error_code ec;
        bool owned = ::chown(dir.c_str(), kNobody, kNobody) == 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
            owned = owned && ::lchown(e.path().c_str(), kNobody, kNobody) == 0;
        if (!owned || ec) return "<chown failed>";
    }
    int pipe[2];
    if (::pipe(pipe) != 0) return "<no pipe>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        std::string out;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            out = "<cannot become nobody>";
        else out = body();
        const char* at = out.data();
        for (std::size_t left = out.size(); left > 0;) {
            const ssize_t n = ::write(pipe[1], at, left);
            if (n <= 0) break;
            at += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child ended abnormally> " + out;
    return out;
}

}  // namespace pwtest
