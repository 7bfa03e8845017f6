// Shared helpers of the installer library's tests: a temporary folder and
// an environment variable set for one test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace trvtest {

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/pw_trvnet_XXXXXX";
        path_ = mkdtemp(tmpl) ? tmpl : "";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class ScopedEnv {
public:
    // Sets the variable, or with a null value removes it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The permission bits of a path itself (a link is not followed).
inline mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

inline void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An ISO 9660 image labelled `label`, made by xorriso; false when there is
// no xorriso.
inline bool MakeIso(const std::string& dir, const std::string& label, const std::string& image) {
    const std::string content = dir + "/iso-content";
    std::filesystem::create_directories(content);
    WriteFile(content + "/setup.txt", "atlas\n");
    const std::string cmd = "xorriso -as mkisofs -quiet -V '" + label + "' -o '" + image + "' '" + content +
                            "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace trvtest
