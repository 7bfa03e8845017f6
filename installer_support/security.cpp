/*
 * Turns the installer's access lists into POSIX ACLs. WellKnownSid maps a trustee kind to the
 * file's owner, its group, everyone, root or a group looked up by name. AclHolder::SetEntries
 * merges ExplicitAccess entries into a copy of its list. SecurityDescriptorHolder only points at
 * that list, so the list must stay alive while SetFileSecurityAt reads it. SetFileSecurityAt folds
 * each entry's generic rights into rwx bits in a PosixAcl, builds the libacl form in ToPosix, and
 * writes the access ACL (and, for a directory, the default ACL) through the opened descriptor's
 * /proc link; GrantFileAccess chains these steps for one entry.
 */
#include "installer_support/security.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>

namespace trvnet {

namespace {

// Bits in the order of a POSIX permission triplet, so read plus write is 6 and all three are 7.
constexpr unsigned kRead = 4, kWrite = 2, kExecute = 1;

// rwx bits of an entry's rights. Full rights carry execute only where
// executing makes sense (directories, files already executable).
unsigned Bits(std::uint32_t rights, bool fullExecutes) {
    unsigned bits = 0;
    // Rights combine by OR. Example: GENERIC_ALL on a 0644 file gives 6 (rw), but on a directory
    // or a 0755 file it gives 7; GENERIC_READ | GENERIC_EXECUTE gives 5.
    if (rights & GENERIC_ALL) bits |= kRead | kWrite | (fullExecutes ? kExecute : 0);
    if (rights & GENERIC_READ) bits |= kRead;
    if (rights & GENERIC_WRITE) bits |= kWrite;
    if (rights & GENERIC_EXECUTE) bits |= kExecute;
    return bits;
}

// A POSIX ACL being put together.
struct PosixAcl {
    // owner, group and other hold the bits of the three base entries. users and groups are named
    // entries keyed by uid and gid, so a trustee named twice ORs its bits into a single entry.
    unsigned owner = 0, group = 0, other = 0;
    std::map<std::uint32_t, unsigned> users, groups;
    bool any = false;  // at least one entry went in

    void Add(const WellKnownSid& who, unsigned bits) {
        // any is set even for a Nobody trustee, which adds no bits, so a list holding only a null
        // trustee still yields a default ACL, with no rights in it.
        any = true;
        switch (who.Kind()) {
            case TrusteeKind::Nobody: break;
            case TrusteeKind::Everyone:
                // Everyone widens all three base classes, so the owner and the owning group never
                // get less than all others.
                owner |= bits;
                group |= bits;
                other |= bits;
                break;
            case TrusteeKind::Owner: owner |= bits; break;
            case TrusteeKind::OwningGroup: group |= bits; break;
            case TrusteeKind::User: users[who.Id()] |= bits; break;
            case TrusteeKind::Group: groups[who.Id()] |= bits; break;
        }
    }
};

// The list is passed by pointer because acl_create_entry may move it. id is null for the three
// base tags, which take no qualifier. Returns false at the first libacl call that fails, with
// errno as that call left it.
bool AddEntry(acl_t* acl, acl_tag_t tag, const std::uint32_t* id, unsigned bits) {
    acl_entry_t entry;
    acl_permset_t set;
    if (acl_create_entry(acl, &entry) != 0 || acl_set_tag_type(entry, tag) != 0) return false;
    if (id && acl_set_qualifier(entry, id) != 0) return false;
    // Permissions are cleared first so the entry holds exactly the bits asked for and nothing
    // else.
    if (acl_get_permset(entry, &set) != 0 || acl_clear_perms(set) != 0) return false;
    if ((bits & kRead) && acl_add_perm(set, ACL_READ) != 0) return false;
    if ((bits & kWrite) && acl_add_perm(set, ACL_WRITE) != 0) return false;
    if ((bits & kExecute) && acl_add_perm(set, ACL_EXECUTE) != 0) return false;
    return acl_set_permset(entry, set) == 0;
}

// The deleter makes acl_free release the built list on every way out of ToPosix.
struct AclFree {
    void operator()(void* p) const { acl_free(p); }
};
using AclPtr = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// The libacl form; null (errno set) on failure.
AclPtr ToPosix(const PosixAcl& p) {
    // acl_create_entry may move the list, so it is owned only once built.
    acl_t raw = acl_init(static_cast<int>(4 + p.users.size() + p.groups.size()));
    // The initial size is only a hint: 3 base entries, a mask and one per named user or group.
    if (!raw) return nullptr;
    // The base entries go in first. The && chain stops at the first failure, so errno still
    // describes that step.
    bool ok = AddEntry(&raw, ACL_USER_OBJ, nullptr, p.owner) && AddEntry(&raw, ACL_GROUP_OBJ, nullptr, p.group) &&
              AddEntry(&raw, ACL_OTHER, nullptr, p.other);
    for (const auto& [uid, bits] : p.users) ok = ok && AddEntry(&raw, ACL_USER, &uid, bits);
    for (const auto& [gid, bits] : p.groups) ok = ok && AddEntry(&raw, ACL_GROUP, &gid, bits);
    // Named users or groups require a mask entry, which acl_calc_mask sets to the union of the
    // group-class rights. With base entries only, no mask is added.
    if (ok && !(p.users.empty() && p.groups.empty())) ok = acl_calc_mask(&raw) == 0;
    // The list is owned only from here, after the last call that may move it, and still before the
    // failure return, so a list that failed part-way is freed as well.
    AclPtr acl(raw);
    if (!ok) return nullptr;
    if (acl_valid(raw) != 0) {
        // acl_valid's rejection is turned into EINVAL so that the caller's ErrorFromErrno has a
        // code to map.
        errno = EINVAL;
        return nullptr;
    }
    return acl;
}

bool SameTrustee(const WellKnownSid& a, const WellKnownSid& b) {
    // Name is not compared. "interactive" and "users" are both the Group trustee of the gid of
    // "users", so they count as one trustee.
    return a.Kind() == b.Kind() && a.Id() == b.Id();
}

}  // namespace

void WellKnownSid::Set(int kind) {
    // The trustee is reset first, so an unknown kind or a missing group leaves it invalid rather
    // than still holding the previous trustee.
    valid_ = false;
    kind_ = TrusteeKind::Nobody;
    id_ = 0;
    name_.clear();
    static const struct {
        const char* name;
        TrusteeKind kind;
        const char* group;  // a named group looked up on this system
    } kinds[] = {
        {"null", TrusteeKind::Nobody, nullptr},         {"everyone", TrusteeKind::Everyone, nullptr},
        {"creator-owner", TrusteeKind::Owner, nullptr}, {"creator-group", TrusteeKind::OwningGroup, nullptr},
        {"interactive", TrusteeKind::Group, "users"},   {"users", TrusteeKind::Group, "users"},
        {"administrators", TrusteeKind::User, nullptr}, {"guests", TrusteeKind::Group, "nogroup"},
        {"power-users", TrusteeKind::Group, "staff"},
    };
    // Valid kinds are the table's indices, 0 to 8. For example, 9 or -1 leaves the trustee
    // invalid.
    if (kind < 0 || kind >= static_cast<int>(std::size(kinds))) {
        PW_DEBUG(Installer, "well-known trustee %d: no such kind", kind);
        return;
    }
    const auto& k = kinds[kind];
    // Only group-backed kinds look up an id. The other kinds keep id 0, which for the User kind of
    // "administrators" is uid 0.
    if (k.group) {
        const struct group* g = getgrnam(k.group);
        if (!g) {
            PW_DEBUG(Installer, "well-known trustee %s: this system has no group %s", k.name, k.group);
            return;
        }
        id_ = static_cast<std::uint32_t>(g->gr_gid);
    }
    valid_ = true;
    kind_ = k.kind;
    name_ = k.name;
}

DWORD AclHolder::SetEntries(std::size_t count, const ExplicitAccess* entries) {
    if (count && !entries) {
        PW_DEBUG(Installer, "%zu access entries promised, none given", count);
        return plat::ERROR_INVALID_PARAMETER;
    }
    // The merge works on a copy (an empty list when none is held yet), so an error part-way leaves
    // acl_ exactly as it was.
    auto acl = std::make_unique<Acl>(acl_ ? *acl_ : Acl{});
    for (std::size_t i = 0; i < count; ++i) {
        const ExplicitAccess& e = entries[i];
        // NOT_USED_ACCESS entries are skipped before the trustee checks, so they may carry a null
        // trustee.
        if (e.mode == NOT_USED_ACCESS) continue;
        if (!e.trustee) {
            PW_DEBUG(Installer, "access entry %zu has no trustee", i);
            return plat::ERROR_INVALID_PARAMETER;
        }
        if (!e.trustee->Valid()) {
            PW_DEBUG(Installer, "access entry %zu names no trustee this system knows", i);
            return ERROR_INVALID_SID;
        }
        auto same = [&](const AclEntry& a) { return SameTrustee(a.trustee, *e.trustee); };
        switch (e.mode) {
            case SET_ACCESS:
            case REVOKE_ACCESS:
                // SET_ACCESS first drops every entry of the trustee, then adds one; REVOKE_ACCESS
                // only drops them. Example: {users: GENERIC_READ} with SET users GENERIC_WRITE
                // becomes {users: GENERIC_WRITE}.
                acl->erase(std::remove_if(acl->begin(), acl->end(), same), acl->end());
                if (e.mode == SET_ACCESS) acl->push_back(AclEntry{*e.trustee, e.permissions, e.inheritance});
                break;
            case GRANT_ACCESS: {
                // GRANT_ACCESS ORs rights and inheritance into the first matching entry. Example:
                // {users: GENERIC_READ} granted GENERIC_WRITE becomes one entry holding both
                // rights.
                auto it = std::find_if(acl->begin(), acl->end(), same);
                if (it == acl->end()) {
                    acl->push_back(AclEntry{*e.trustee, e.permissions, e.inheritance});
                } else {
                    it->permissions |= e.permissions;
                    it->inheritance |= e.inheritance;
                }
                break;
            }
            case DENY_ACCESS:
                PW_DEBUG(Installer, "access entry %zu denies: POSIX ACLs have no denying entries", i);
                // A deny fails the whole call, so no entry of this batch is kept.
                return ERROR_NOT_SUPPORTED;
            default:
                PW_DEBUG(Installer, "access entry %zu has an unknown mode %d", i, static_cast<int>(e.mode));
                return plat::ERROR_INVALID_PARAMETER;
        }
    }
    // The merged list replaces the old one only after every entry went through.
    acl_ = std::move(acl);
    return 0;
}

bool SecurityDescriptorHolder::SetDacl(bool present, const Acl* dacl) {
    // A present but null list is refused. An absent list clears the pointer, so Dacl() is null
    // whenever DaclPresent() is false.
    if (present && !dacl) return false;
    present_ = present;
    dacl_ = present ? dacl : nullptr;
    return true;
}

DWORD SetFileSecurityAt(int dirFd, const char* name, const SecurityDescriptorHolder& descriptor) {
    // A null or empty name is refused before openat could resolve it to dirFd itself.
    if (!name || !name[0]) {
        PW_DEBUG(Installer, "no file name to set the security of");
        return plat::ERROR_INVALID_PARAMETER;
    }
    // The file itself, never what a link points at.
    const int fd = openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        PW_DEBUG(Installer, "%s: cannot open (%d)", name, e);
        return ErrorFromErrno(e);
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int e = errno;
        close(fd);
        PW_DEBUG(Installer, "%s: cannot stat (%d)", name, e);
        return ErrorFromErrno(e);
    }
    // With O_PATH, O_NOFOLLOW opens a symbolic link itself instead of failing, so a link shows up
    // here and is skipped with success.
    if (S_ISLNK(st.st_mode)) {
        close(fd);
        PW_DEBUG(Installer, "%s: a symbolic link, left as it is", name);
        return 0;
    }
    const bool directory = S_ISDIR(st.st_mode);
    const WellKnownSid everyone(1);
    const Acl everythingToEveryone{AclEntry{everyone, GENERIC_ALL, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE}};
    // An absent list is read as one full, inheriting entry for everyone, which is the header's
    // rule for present == false.
    const Acl& dacl = descriptor.DaclPresent() ? *descriptor.Dacl() : everythingToEveryone;

    PosixAcl access, inherited;
    // Full rights add execute to the access ACL only for a directory or a file with any x bit. The
    // default ACL always gets it, since it also applies to directories created below.
    const bool fullExecutes = directory || (st.st_mode & 0111);
    for (const AclEntry& e : dacl) {
        access.Add(e.trustee, Bits(e.permissions, fullExecutes));
        // Only entries marked to inherit go into the default ACL.
        if (e.inheritance & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE))
            inherited.Add(e.trustee, Bits(e.permissions, true));
    }
    // Through the descriptor's own link in /proc: the inode opened above.
    char path[64];
    // 64 bytes hold "/proc/self/fd/" followed by any int.
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    DWORD result = 0;
    AclPtr acl = ToPosix(access);
    // On failure ToPosix leaves errno set, so both failures share one error mapping.
    if (!acl || acl_set_file(path, ACL_TYPE_ACCESS, acl.get()) != 0) {
        const int e = errno;
        result = ErrorFromErrno(e);
        PW_DEBUG(Installer, "%s: cannot set the ACL (%d)", name, e);
    } else if (directory) {
        // With no inheriting entry the default ACL is deleted, so a directory keeps no default
        // from before. A ToPosix failure gives -1, with errno from ToPosix.
        AclPtr def = inherited.any ? ToPosix(inherited) : nullptr;
        const int rc = inherited.any ? (def ? acl_set_file(path, ACL_TYPE_DEFAULT, def.get()) : -1)
                                     : acl_delete_def_file(path);
        if (rc != 0) {
            const int e = errno;
            result = ErrorFromErrno(e);
            PW_DEBUG(Installer, "%s: cannot set the default ACL (%d)", name, e);
        }
    }
    // The descriptor is closed on every path after a successful open.
    close(fd);
    return result;
}

DWORD GrantFileAccess(int dirFd, const char* name, const WellKnownSid& who) {
    SecurityDescriptorHolder descriptor;
    AclHolder acl;
    // A single SET_ACCESS entry on a fresh holder, which makes it the file's whole list.
    const ExplicitAccess entry{GENERIC_ALL, SET_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, &who};
    // The list's own error: the step sets no errno to fall back on.
    if (const DWORD rc = acl.SetEntries(1, &entry); rc != 0) {
        PW_DEBUG(Installer, "%s: the access list could not be built (%u)", name ? name : "(null)", rc);
        return rc;
    }
    // acl lives until this function returns, so the list the descriptor points at outlasts
    // SetFileSecurityAt.
    if (!descriptor.SetDacl(true, acl.Get())) {
        PW_DEBUG(Installer, "%s: the descriptor refused the list", name ? name : "(null)");
        return plat::ERROR_INVALID_PARAMETER;
    }
    return SetFileSecurityAt(dirFd, name, descriptor);
}

// Kind 1 is everyone.
DWORD GrantEveryoneFileAccess(int dirFd, const char* name) { return GrantFileAccess(dirFd, name, WellKnownSid(1)); }

}  // namespace trvnet
