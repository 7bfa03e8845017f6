/*
 * Reads the mount table into MountedVolume records and answers two questions from them: which
 * optical disc carries a given label, and what universal name a path on a network mount has.
 * ReadMountTable parses the table with libmount, keeps only entries with an absolute mount point,
 * and marks the optical and network ones. FindVolumeByLabel probes each optical, non-network
 * device with blkid for its label. UniversalName picks the mount holding a path and rewrites that
 * mount's source as //server/share followed by the rest of the path. Both functions read the
 * vector in the table's order.
 */
#include "installer_support/volumes.h"

#include <blkid/blkid.h>
#include <libmount/libmount.h>
#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace trvnet {

namespace {

// Deleters so that libmount and blkid objects are released on every return.
struct TableFree {
    void operator()(libmnt_table* t) const { mnt_unref_table(t); }
};
struct IterFree {
    void operator()(libmnt_iter* i) const { mnt_free_iter(i); }
};
struct ProbeFree {
    void operator()(blkid_struct_probe* p) const { blkid_free_probe(p); }
};

// A null string from the libraries becomes empty.
std::string Text(const char* s) { return s ? s : ""; }

bool IsOptical(const std::string& fsType, const std::string& source) {
    // A volume counts as optical by its file system type or by a /dev/sr or /dev/cdrom device
    // prefix; rfind(x, 0) == 0 is a prefix test.
    return fsType == "iso9660" || fsType == "udf" || source.rfind("/dev/sr", 0) == 0 ||
           source.rfind("/dev/cdrom", 0) == 0;
}

bool IsNetwork(const std::string& fsType) {
    return fsType == "nfs" || fsType == "nfs4" || fsType == "cifs" || fsType == "smb3" || fsType == "smbfs";
}

// The path lexically tidied: single slashes, no "." or "..", no trailing
// slash (except "/").
std::string Tidy(const std::string& path) {
    // Example: "/a/./b/../c/" becomes "/a/c/" after lexically_normal, and the loop then drops the
    // trailing slash, giving "/a/c".
    std::string s = std::filesystem::path(path).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The part of `path` below the mount point `target`, with its leading '/',
// or false when the path is not below it.
bool Below(const std::string& path, const std::string& target, std::string* rest) {
    // Every absolute path lies below "/", and the rest is the whole path, or empty for "/" itself.
    if (target == "/") {
        *rest = path == "/" ? "" : path;
        return true;
    }
    if (path.compare(0, target.size(), target) != 0) return false;
    // The character after the prefix must be '/', so "/mnt/nfsx" is not below "/mnt/nfs", while
    // "/mnt/nfs/a" is, with the rest "/a".
    if (path.size() != target.size() && path[target.size()] != '/') return false;
    *rest = path.substr(target.size());
    return true;
}

}  // namespace

DWORD ReadMountTable(std::vector<MountedVolume>* volumes) {
    volumes->clear();
    std::unique_ptr<libmnt_table, TableFree> table(mnt_new_table());
    if (!table) {
        PW_DEBUG(Installer, "no memory for the mount table");
        return plat::ERROR_NOT_ENOUGH_MEMORY;
    }
    const char* fixture = std::getenv("PW_MOUNT_TABLE");
    // libmount accepts both mountinfo and fstab format files.
    const int rc = (fixture && fixture[0]) ? mnt_table_parse_file(table.get(), fixture)
                                           : mnt_table_parse_file(table.get(), "/proc/self/mountinfo");
    if (rc != 0) {
        PW_DEBUG(Installer, "the mount table %s cannot be read (%d)", fixture && fixture[0] ? fixture : "/proc/self/mountinfo", rc);
        // The parser's negative return is taken as an errno value.
        return ErrorFromErrno(rc < 0 ? -rc : 0);
    }
    std::unique_ptr<libmnt_iter, IterFree> it(mnt_new_iter(MNT_ITER_FORWARD));
    if (!it) {
        PW_DEBUG(Installer, "no memory to walk the mount table");
        return plat::ERROR_NOT_ENOUGH_MEMORY;
    }
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table.get(), it.get(), &fs) == 0) {
        MountedVolume v;
        v.source = Text(mnt_fs_get_source(fs));
        v.target = Text(mnt_fs_get_target(fs));
        v.fsType = Text(mnt_fs_get_fstype(fs));
        // Entries without an absolute mount point, such as swap lines in an fstab, are dropped.
        if (v.target.empty() || v.target[0] != '/') continue;
        v.optical = IsOptical(v.fsType, v.source);
        v.network = IsNetwork(v.fsType);
        volumes->push_back(std::move(v));
    }
    return 0;
}

std::string VolumeLabel(const MountedVolume& volume) {
    // An fstab source "LABEL=GAME" gives "GAME" without probing anything.
    if (volume.source.rfind("LABEL=", 0) == 0) return volume.source.substr(6);
    // Only an absolute device path is probed; network sources and pseudo sources give no label.
    if (volume.source.empty() || volume.source[0] != '/' || volume.network) return "";
    std::unique_ptr<blkid_struct_probe, ProbeFree> probe(blkid_new_probe_from_filename(volume.source.c_str()));
    if (!probe) {
        PW_DEBUG(Installer, "%s: cannot be probed for a label", volume.source.c_str());
        return "";
    }
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL);
    const char* label = nullptr;
    std::size_t size = 0;
    // A probe that finds nothing, or finds no LABEL value, gives no label.
    if (blkid_do_safeprobe(probe.get()) != 0 || blkid_probe_lookup_value(probe.get(), "LABEL", &label, &size) != 0)
        return "";
    // The label belongs to the probe, so it is copied into a string before the probe is freed.
    return Text(label);
}

std::string FindVolumeByLabel(const std::vector<MountedVolume>& volumes, const std::string& label) {
    for (const MountedVolume& v : volumes) {
        if (!v.optical || v.network) continue;
        const std::string found = VolumeLabel(v);
        // An empty label never matches. The comparison ignores case, so "game_disc1" matches
        // "GAME_DISC1".
        if (!found.empty() && strcasecmp(found.c_str(), label.c_str()) == 0) return v.target;
    }
    PW_DEBUG(Installer, "no disc labelled %s is mounted", label.c_str());
    return "";
}

DWORD UniversalName(const std::vector<MountedVolume>& volumes, const std::string& path, std::string* name) {
    if (path.empty() || path[0] != '/') {
        PW_DEBUG(Installer, "%s: not an absolute path", path.c_str());
        return ERROR_BAD_DEVICE;
    }
    const std::string tidy = Tidy(path);
    // The mount that holds the path is the last one whose point is above
    // it (later mounts cover earlier ones).
    const MountedVolume* holder = nullptr;
    std::string rest;
    for (const MountedVolume& v : volumes) {
        std::string below;
        // Every match overwrites the previous one. Example: with "/" and "/mnt/nfs" mounted,
        // "/mnt/nfs/a/b" ends with "/mnt/nfs" and the rest "/a/b".
        if (Below(tidy, Tidy(v.target), &below)) {
            holder = &v;
            rest = below;
        }
    }
    // A path held by a local mount answers ERROR_NOT_CONNECTED, the same code as a path no mount
    // holds.
    if (!holder || !holder->network) {
        PW_DEBUG(Installer, "%s: not on a network mount", path.c_str());
        return ERROR_NOT_CONNECTED;
    }
    std::string share;
    const std::string& src = holder->source;
    if (src.rfind("//", 0) == 0) {
        share = src;  // SMB/CIFS: "//server/share"
    } else {
        // NFS: "server:/export", the server perhaps "[v6 address]".
        const std::size_t from = src[0] == '[' ? src.find(']') : 0;
        // For a bracketed server the search for ":/" starts at ']', so the colons inside an IPv6
        // address are skipped. A missing ']' gives no server.
        const std::size_t colon = from == std::string::npos ? from : src.find(":/", from);
        if (colon == std::string::npos || colon == 0) {
            PW_DEBUG(Installer, "%s: network source %s has no server", path.c_str(), src.c_str());
            return ERROR_NOT_CONNECTED;
        }
        // Example: "nas:/export" becomes "//nas/export", since the part after the colon keeps its
        // slash.
        share = "//" + src.substr(0, colon) + src.substr(colon + 1);
    }
    // One leading slash is dropped before tidying, and the "/" put back below restores the double
    // slash. With the rest "/a/b", the name is "//nas/export/a/b".
    share = Tidy(share.substr(1));  // "/server/share", tidied
    name->assign(1, '/');
    if (share != "/") name->append(share);
    name->append(rest);
    return 0;
}

}  // namespace trvnet
