// Access control for the installer: well-known trustees, access lists and
// security descriptors, read the Linux way. A file's list becomes its POSIX
// ACL (and, for inherited entries on a directory, its default ACL); a
// registry key's list becomes the store's access list of the key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "installer_support/diagnostics.h"

namespace trvnet {

// Rights. The generic ones are what file entries use; a key's rights are
// kept as they are.
constexpr std::uint32_t GENERIC_ALL = 0x10000000;
constexpr std::uint32_t GENERIC_EXECUTE = 0x20000000;
constexpr std::uint32_t GENERIC_WRITE = 0x40000000;
constexpr std::uint32_t GENERIC_READ = 0x80000000;

// How an entry changes the list it is merged into.
enum AccessMode : int { NOT_USED_ACCESS = 0, GRANT_ACCESS = 1, SET_ACCESS = 2, DENY_ACCESS = 3, REVOKE_ACCESS = 4 };

// Inheritance: files and directories created below take the entry.
constexpr std::uint32_t OBJECT_INHERIT_ACE = 0x1;
constexpr std::uint32_t CONTAINER_INHERIT_ACE = 0x2;

// Who an entry is for on Linux.
enum class TrusteeKind { Nobody, Everyone, Owner, OwningGroup, User, Group };

// A well-known trustee by kind: 0 null (nobody), 1 everyone (owner, group
// and all others), 2 creator owner (the file's owner), 3 creator group (the
// file's group), 4 interactive and 5 users (the group "users"),
// 6 administrators (root), 7 guests (the group "nogroup"), 8 power users
// (the group "staff"). Another kind, or a group this system lacks, holds
// no trustee.
class WellKnownSid {
public:
    WellKnownSid() = default;
    explicit WellKnownSid(int kind) { Set(kind); }
    // Replaces the trustee held.
    void Set(int kind);
    bool Valid() const { return valid_; }
    TrusteeKind Kind() const { return kind_; }
    std::uint32_t Id() const { return id_; }  // uid or gid of User and Group
    const std::string& Name() const { return name_; }

private:
    bool valid_ = false;
    TrusteeKind kind_ = TrusteeKind::Nobody;
    std::uint32_t id_ = 0;
    std::string name_;
};

struct ExplicitAccess {
    std::uint32_t permissions = 0;
    AccessMode mode = NOT_USED_ACCESS;
    std::uint32_t inheritance = 0;
    const WellKnownSid* trustee = nullptr;
};

struct AclEntry {
    WellKnownSid trustee;
    std::uint32_t permissions = 0;
    std::uint32_t inheritance = 0;
};
using Acl = std::vector<AclEntry>;

// An access list, none at first.
class AclHolder {
public:
    // Merges the entries into a copy of the list held (SET_ACCESS replaces
    // a trustee's entries, GRANT_ACCESS adds rights, REVOKE_ACCESS removes
    // them). On success keeps the new list; answers 0 or the error.
    DWORD SetEntries(std::size_t count, const ExplicitAccess* entries);
    const Acl* Get() const { return acl_.get(); }

private:
    std::unique_ptr<Acl> acl_;
};

// A security descriptor: for the installer only its access list matters.
class SecurityDescriptorHolder {
public:
    // Puts the list in (not owned; it must outlive the descriptor's use).
    // A descriptor with present == false grants everyone everything.
    bool SetDacl(bool present, const Acl* dacl);
    bool DaclPresent() const { return present_; }
    const Acl* Dacl() const { return dacl_; }

private:
    bool present_ = false;
    const Acl* dacl_ = nullptr;
};

// Sets the descriptor's list as the POSIX ACL of the file `name` in the
// directory `dirFd` (AT_FDCWD for a path): the access ACL, and for a
// directory the default ACL of the inherited entries. A symbolic link is
// left as it is and answers 0. Answers 0 or the error.
DWORD SetFileSecurityAt(int dirFd, const char* name, const SecurityDescriptorHolder& descriptor);

// One entry of `who` with full rights, inherited by files and directories,
// as the file's whole list. Answers 0 or the error of the step that failed.
DWORD GrantFileAccess(int dirFd, const char* name, const WellKnownSid& who);
DWORD GrantEveryoneFileAccess(int dirFd, const char* name);

}  // namespace trvnet
