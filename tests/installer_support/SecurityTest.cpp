// Trustees, access lists and their POSIX ACLs on files and directories.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>

#include "installer_support/security.h"
#include "tests/installer_support/TrvnetTestSupport.h"

using namespace trvnet;
using trvtest::TempDir;

using trvtest::ModeOf;

namespace {

// Returns the ACL of the given type as abbreviated, comma-separated text such as
// "u::rwx,g::rwx,o::rwx", or "(none)" when acl_get_file fails. Both the text and the ACL are
// released with acl_free.
std::string AclText(const std::string& path, acl_type_t type) {
    acl_t acl = acl_get_file(path.c_str(), type);
    if (!acl) return "(none)";
    char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE);
    std::string out = text ? text : "";
    acl_free(text);
    acl_free(acl);
    return out;
}

// Each kind number maps to a trustee kind and a name. Kinds 9 and -1 are invalid and report Nobody
// with an empty name.
TEST(WellKnownSid, KindsAndTheirLinuxTrustees) {
    const struct {
        int kind;
        bool valid;
        TrusteeKind trustee;
        const char* name;
    } cases[] = {
        {0, true, TrusteeKind::Nobody, "null"},
        {1, true, TrusteeKind::Everyone, "everyone"},
        {2, true, TrusteeKind::Owner, "creator-owner"},
        {3, true, TrusteeKind::OwningGroup, "creator-group"},
        {5, true, TrusteeKind::Group, "users"},
        {6, true, TrusteeKind::User, "administrators"},
        {9, false, TrusteeKind::Nobody, ""},
        {-1, false, TrusteeKind::Nobody, ""},
    };
    for (const auto& c : cases) {
        WellKnownSid sid(c.kind);
        EXPECT_EQ(sid.Valid(), c.valid) << c.kind;
        EXPECT_EQ(sid.Kind(), c.trustee) << c.kind;
        EXPECT_EQ(sid.Name(), c.name) << c.kind;
    }
    // A new kind replaces the trustee held, an unknown one leaves none.
    WellKnownSid sid(5);
    EXPECT_EQ(sid.Id(), 100u);  // the group "users"
    // Set replaces the trustee held: after kind 1 the kind is Everyone and the id 0.
    sid.Set(1);
    EXPECT_EQ(sid.Kind(), TrusteeKind::Everyone);
    EXPECT_EQ(sid.Id(), 0u);
    // An unknown kind leaves no valid trustee.
    sid.Set(42);
    EXPECT_FALSE(sid.Valid());
}

// Entries for the same trustee merge. A SET for everyone followed by two GRANTs for users gives
// two entries, and the users entry holds GENERIC_WRITE | GENERIC_READ with OBJECT_INHERIT_ACE.
TEST(AclHolder, EntriesMergeByMode) {
    const WellKnownSid everyone(1), users(5), none(99);
    AclHolder acl;
    EXPECT_EQ(acl.Get(), nullptr);
    const ExplicitAccess first[] = {{GENERIC_READ, SET_ACCESS, 0, &everyone},
                                    {GENERIC_WRITE, GRANT_ACCESS, 0, &users},
                                    {GENERIC_READ, GRANT_ACCESS, OBJECT_INHERIT_ACE, &users}};
    ASSERT_EQ(acl.SetEntries(3, first), 0u);
    ASSERT_EQ(acl.Get()->size(), 2u);
    EXPECT_EQ((*acl.Get())[1].permissions, GENERIC_WRITE | GENERIC_READ);
    EXPECT_EQ((*acl.Get())[1].inheritance, OBJECT_INHERIT_ACE);

    // SET replaces the trustee's entry, REVOKE removes it.
    const ExplicitAccess second[] = {{GENERIC_ALL, SET_ACCESS, 3, &everyone}, {0, REVOKE_ACCESS, 0, &users}};
    // A SET for everyone replaces GENERIC_READ with GENERIC_ALL, and a REVOKE for users removes
    // that entry, leaving one.
    ASSERT_EQ(acl.SetEntries(2, second), 0u);
    ASSERT_EQ(acl.Get()->size(), 1u);
    EXPECT_EQ((*acl.Get())[0].permissions, GENERIC_ALL);

    // Failures keep the list as it was and say why.
    const ExplicitAccess deny{GENERIC_ALL, DENY_ACCESS, 0, &users};
    // Each refused call returns its own code: DENY_ACCESS, the unknown kind 99, a null trustee and
    // a null array. The list still holds only the everyone entry after all four.
    EXPECT_EQ(acl.SetEntries(1, &deny), ERROR_NOT_SUPPORTED);
    const ExplicitAccess nobody{GENERIC_ALL, SET_ACCESS, 0, &none};
    EXPECT_EQ(acl.SetEntries(1, &nobody), ERROR_INVALID_SID);
    const ExplicitAccess missing{GENERIC_ALL, SET_ACCESS, 0, nullptr};
    EXPECT_EQ(acl.SetEntries(1, &missing), plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(acl.SetEntries(1, nullptr), plat::ERROR_INVALID_PARAMETER);
    ASSERT_EQ(acl.Get()->size(), 1u);
    EXPECT_EQ((*acl.Get())[0].trustee.Kind(), TrusteeKind::Everyone);
}

// Everyone gets read and write on each path. Execute is added only for the file that was already
// executable and for the directory, so 0600 becomes 0666 and 0700 becomes 0777. Only the directory
// gets a default ACL.
TEST(FileSecurity, EveryoneGetsFullAccessExecuteWhereItMeansSomething) {
    TempDir dir;
    const std::string data = dir / "data.bin", tool = dir / "tool", sub = dir / "sub";
    trvtest::WriteFile(data, "x");
    trvtest::WriteFile(tool, "#!/bin/sh\n");
    chmod(data.c_str(), 0600);
    chmod(tool.c_str(), 0700);
    mkdir(sub.c_str(), 0700);
    for (const std::string& p : {data, tool, sub}) EXPECT_EQ(GrantEveryoneFileAccess(AT_FDCWD, p.c_str()), 0u) << p;
    EXPECT_EQ(ModeOf(data), 0666);
    EXPECT_EQ(ModeOf(tool), 0777);
    EXPECT_EQ(ModeOf(sub), 0777);
    EXPECT_EQ(AclText(sub, ACL_TYPE_DEFAULT), "u::rwx,g::rwx,o::rwx");
    EXPECT_EQ(AclText(data, ACL_TYPE_DEFAULT), "(none)");
}

TEST(FileSecurity, NamedGroupsGetTheirOwnEntryAndMask) {
    TempDir dir;
    const std::string sub = dir / "sub";
    mkdir(sub.c_str(), 0755);
    // For the users group, a named group entry and a mask of rwx are written to both the access
    // and the default ACL. Owner, owning group and others get nothing, replacing the 0755 bits.
    EXPECT_EQ(GrantFileAccess(AT_FDCWD, sub.c_str(), WellKnownSid(5)), 0u);
    EXPECT_EQ(AclText(sub, ACL_TYPE_ACCESS), "u::---,g::---,g:users:rwx,m::rwx,o::---");
    EXPECT_EQ(AclText(sub, ACL_TYPE_DEFAULT), "u::---,g::---,g:users:rwx,m::rwx,o::---");
}

TEST(FileSecurity, AFailedListIsReportedAndChangesNothing) {
    TempDir dir;
    const std::string data = dir / "data";
    trvtest::WriteFile(data, "x");
    chmod(data.c_str(), 0640);
    // A trustee this system lacks: the list cannot be built, and the grant
    // says so instead of answering success.
    plat::debug::Capture capture({plat::debug::Channel::Installer});
    // Kind 99 cannot become a trustee, so the list is never built. The grant returns
    // ERROR_INVALID_SID, keeps 0640 and logs the file name with the code on the installer channel.
    EXPECT_EQ(GrantFileAccess(AT_FDCWD, data.c_str(), WellKnownSid(99)), ERROR_INVALID_SID);
    EXPECT_EQ(ModeOf(data), 0640);
    EXPECT_TRUE(capture.Contains("data: the access list could not be built (1337)"));
}

TEST(FileSecurity, LinksAreLeftAloneAndMissingFilesReported) {
    TempDir dir;
    const std::string target = dir / "target", link = dir / "link";
    trvtest::WriteFile(target, "x");
    chmod(target.c_str(), 0600);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // A link answers 0 and its target keeps 0600; a missing path gives ERROR_FILE_NOT_FOUND and an
    // empty one ERROR_INVALID_PARAMETER.
    EXPECT_EQ(GrantEveryoneFileAccess(AT_FDCWD, link.c_str()), 0u);
    EXPECT_EQ(ModeOf(target), 0600);
    EXPECT_EQ(GrantEveryoneFileAccess(AT_FDCWD, (dir / "missing").c_str()), plat::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GrantEveryoneFileAccess(AT_FDCWD, ""), plat::ERROR_INVALID_PARAMETER);
}

// A descriptor with no DACL gives 0666, while an empty DACL marked present gives 0000. SetDacl
// refuses a present list given as null.
TEST(FileSecurity, AnAbsentListGrantsEveryoneAndAnEmptyOneNobody) {
    TempDir dir;
    const std::string data = dir / "data";
    trvtest::WriteFile(data, "x");
    SecurityDescriptorHolder descriptor;
    EXPECT_EQ(SetFileSecurityAt(AT_FDCWD, data.c_str(), descriptor), 0u);
    EXPECT_EQ(ModeOf(data), 0666);
    const Acl empty;
    ASSERT_TRUE(descriptor.SetDacl(true, &empty));
    EXPECT_EQ(SetFileSecurityAt(AT_FDCWD, data.c_str(), descriptor), 0u);
    EXPECT_EQ(ModeOf(data), 0000);
    EXPECT_FALSE(descriptor.SetDacl(true, nullptr));
}

}  // namespace
