// The four calls a setup program makes.
#include "installer_support/trvnet.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "installer_support/diagnostics.h"
#include "installer_support/prompt.h"
#include "installer_support/security.h"
#include "installer_support/volumes.h"
#include "platform/registry.h"

using namespace trvnet;

namespace {

// Byte limits on the two parts of AskCD's request, applied by CutText without splitting a UTF-8
// character.
constexpr std::size_t kLabelMax = 63;
constexpr std::size_t kDisplayNameMax = 127;

// The prompt: string 1 with the disc's name in place of its "%s".
std::string InsertDiscPrompt(const std::string& displayName) {
    // LoadString cuts the format to 127 bytes at most.
    char format[128];
    LoadString(kInsertDiscPrompt, format, sizeof format);
    std::string text = format;
    const std::size_t at = text.find("%s");
    // Only the first "%s" is replaced, and a "%s" inside the disc's name is left as text.
    if (at != std::string::npos) text.replace(at, 2, displayName);
    // The finished prompt is held to 255 bytes, again on a character boundary.
    return CutText(text, 255);
}

// Grants `name` in `dirFd`, and first everything below it when it is a
// directory. Links are never followed, so the walk always ends.
DWORD GrantTree(int dirFd, const char* name, bool directory, const std::string& shown) {
    if (directory) {
        // O_NOFOLLOW makes a link fail with ELOOP, and O_DIRECTORY makes a non-directory fail with
        // ENOTDIR. fstatat then tells a link apart from a real failure.
        const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int e = errno;
            struct stat st {};
            if ((e == ELOOP || e == ENOTDIR) && fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode)) {
                PW_DEBUG(Installer, "%s: a symbolic link, left as it is", shown.c_str());
                return 0;
            }
            PW_DEBUG(Installer, "%s: cannot open the directory (%d)", shown.c_str(), e);
            return ErrorFromErrno(e);
        }
        DIR* dir = fdopendir(fd);
        if (!dir) {
            const int e = errno;
            close(fd);
            PW_DEBUG(Installer, "%s: cannot list the directory (%d)", shown.c_str(), e);
            return ErrorFromErrno(e);
        }
        // Each failure breaks out of the loop so that closedir below still runs.
        DWORD rc = 0;
        // readdir returns null both at the end and on error, and only errno tells the two apart,
        // so errno is cleared before the first call.
        errno = 0;
        while (struct dirent* entry = readdir(dir)) {
            if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
            // child is only for messages. Example: "/opt/game" and "data" give "/opt/game/data".
            // Opening uses the name relative to fd.
            const std::string child = shown + "/" + entry->d_name;
            struct stat st {};
            if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                const int e = errno;
                PW_DEBUG(Installer, "%s: cannot stat (%d)", child.c_str(), e);
                rc = ErrorFromErrno(e);
                break;
            }
            if (S_ISLNK(st.st_mode)) {
                PW_DEBUG(Installer, "%s: a symbolic link, left as it is", child.c_str());
                continue;
            }
            // The recursion takes this directory's fd as its base, so every name is resolved
            // inside the directory opened above.
            rc = GrantTree(fd, entry->d_name, S_ISDIR(st.st_mode), child);
            if (rc != 0) break;
            // errno is cleared again, since the granting above may have left it set and readdir's
            // end would then look like an error.
            errno = 0;
        }
        if (rc == 0 && errno != 0) {
            const int e = errno;
            PW_DEBUG(Installer, "%s: the listing failed (%d)", shown.c_str(), e);
            rc = ErrorFromErrno(e);
        }
        // closedir also closes fd, which fdopendir handed over to the stream.
        closedir(dir);
        // A failure below stops the walk before the directory itself is granted, so children are
        // always granted before their directory.
        if (rc != 0) return rc;
    }
    // A directory is granted after its children, through SetFileSecurityAt's own O_PATH open of
    // the same name.
    return GrantEveryoneFileAccess(dirFd, name);
}

}  // namespace

extern "C" {

int32_t AskCD(void* /*owner*/, void* /*unused*/, char* buffer) {
    EnableDebugFromEnvironment();
    if (!buffer) {
        PW_DEBUG(Installer, "AskCD: no buffer");
        return static_cast<int32_t>(plat::ERROR_INVALID_PARAMETER);
    }
    // At most 259 bytes are read, so a request without a terminating NUL still stays within the
    // buffer.
    const std::string request(buffer, strnlen(buffer, TRVNET_ASKCD_ANSWER_SIZE - 1));
    const std::size_t bar = request.find('|');
    const std::string label = CutText(request.substr(0, bar), kLabelMax);
    // Example: "GAME_DISC1|Game disc 1" gives the label "GAME_DISC1" and the name "Game disc 1".
    // With no '|', the whole text is the label and the name is empty.
    const std::string displayName = bar == std::string::npos ? "" : CutText(request.substr(bar + 1), kDisplayNameMax);

    const std::string prompt = InsertDiscPrompt(displayName);
    char caption[64];
    LoadString(kCaption, caption, sizeof caption);
    // The loop runs until the disc is found or the user cancels. A mount table that cannot be read
    // ends it with that error.
    for (;;) {
        // Read afresh each round: a disc put in is a new mount.
        std::vector<MountedVolume> volumes;
        if (const DWORD rc = ReadMountTable(&volumes); rc != 0) return static_cast<int32_t>(rc);
        std::string root = FindVolumeByLabel(volumes, label);
        if (!root.empty()) {
            if (root.back() != '/') root += '/';
            // The size must stay under 260 to leave room for the NUL. A longer mount point is not
            // written, and the user is asked again.
            if (root.size() < TRVNET_ASKCD_ANSWER_SIZE) {
                std::memcpy(buffer, root.c_str(), root.size() + 1);
                return 0;
            }
            PW_DEBUG(Installer, "%s: mount point longer than the answer may be", root.c_str());
        }
        // The buffer is written only on success, so on Cancel it holds the request unchanged.
        if (AskOkCancel(prompt, caption) == Answer::Cancel) return -1;
    }
}

int32_t GetUniName(void* /*unused1*/, void* /*unused2*/, char* path) {
    EnableDebugFromEnvironment();
    if (!path || !path[0]) {
        PW_DEBUG(Installer, "GetUniName: no path");
        return static_cast<int32_t>(ERROR_BAD_DEVICE);
    }
    // strnlen stops at 1024, so a path with no NUL in its first 1024 bytes reaches size 1024 and
    // is refused.
    std::string given(path, strnlen(path, TRVNET_UNINAME_SIZE));
    if (given.size() >= TRVNET_UNINAME_SIZE) {
        PW_DEBUG(Installer, "GetUniName: the path is longer than the buffer may be");
        return static_cast<int32_t>(ERROR_BAD_DEVICE);
    }
    // An existing path is taken with its links resolved; another as written.
    if (char* real = realpath(given.c_str(), nullptr)) {
        given = real;
        std::free(real);
    } else if (given[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) {
            PW_DEBUG(Installer, "GetUniName: no current directory for %s", given.c_str());
            return static_cast<int32_t>(ERROR_BAD_DEVICE);
        }
        given = std::string(cwd) + "/" + given;
    }
    std::vector<MountedVolume> volumes;
    // Any mount table error is reported as ERROR_NO_NET_OR_BAD_PATH rather than its own code.
    if (ReadMountTable(&volumes) != 0) return static_cast<int32_t>(ERROR_NO_NET_OR_BAD_PATH);
    std::string name;
    if (const DWORD rc = UniversalName(volumes, given, &name); rc != 0) return static_cast<int32_t>(rc);
    // A name of 1024 bytes or more leaves no room for the NUL.
    if (name.size() >= TRVNET_UNINAME_SIZE) {
        PW_DEBUG(Installer, "%s: the universal name is longer than the buffer", given.c_str());
        return static_cast<int32_t>(ERROR_MORE_DATA);
    }
    std::memcpy(path, name.c_str(), name.size() + 1);
    return 0;
}

int32_t SetInfo(void* /*unused*/, const int32_t* isDirectory, const char* path) {
    EnableDebugFromEnvironment();
    // A null flag or an empty path answers 0 and changes nothing.
    if (!isDirectory || !path || !path[0]) return 0;
    // AT_FDCWD resolves a relative path against the current directory. The path serves both as the
    // name and as the text in messages.
    return static_cast<int32_t>(GrantTree(AT_FDCWD, path, *isDirectory != 0, path));
}

int32_t SetRegInfo(void* /*unused1*/, void* /*unused2*/, const char* subKey) {
    EnableDebugFromEnvironment();
    // Fault mended: a null sub-key opened the machine's root key itself and
    // gave everyone full access to it; it is refused.
    if (!subKey) {
        PW_DEBUG(Installer, "SetRegInfo: no key name");
        return static_cast<int32_t>(plat::ERROR_INVALID_PARAMETER);
    }
    // The list is built the same way as for files, then turned into the store's own entries.
    AclHolder acl;
    const WellKnownSid everyone(1);
    const ExplicitAccess entry{plat::KEY_ALL_ACCESS, SET_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                               &everyone};
    if (const DWORD rc = acl.SetEntries(1, &entry); rc != 0) {
        PW_DEBUG(Installer, "SetRegInfo: the access list could not be built (%u)", rc);
        return static_cast<int32_t>(rc);
    }
    std::vector<plat::RegAccessEntry> access;
    for (const AclEntry& e : *acl.Get())
        access.push_back({e.trustee.Name(), e.permissions, (e.inheritance & CONTAINER_INHERIT_ACE) != 0});

    plat::HKEY key = nullptr;
    const plat::LONG opened = plat::RegOpenKeyExA(plat::HKEY_LOCAL_MACHINE, subKey, 0, plat::KEY_ALL_ACCESS, &key);
    if (opened != 0) {
        // Nothing was opened: nothing to set or close.
        PW_DEBUG(Installer, "HKEY_LOCAL_MACHINE\\%s: cannot open the key (%d)", subKey, opened);
        // The store's own code is answered, for example 2 for a missing key.
        return opened;
    }
    const plat::LONG rc = plat::RegSetKeySecurity(key, plat::DACL_SECURITY_INFORMATION, access);
    if (rc != 0) PW_DEBUG(Installer, "HKEY_LOCAL_MACHINE\\%s: cannot set its access (%d)", subKey, rc);
    // The key is closed whether or not setting its access succeeded.
    plat::RegCloseKey(key);
    return rc;
}

}  // extern "C"
