// Mounted volumes: the mount table (through libmount) and the labels of the
// volumes (through libblkid).
#pragma once

#include <string>
#include <vector>

#include "installer_support/diagnostics.h"

namespace trvnet {

struct MountedVolume {
    std::string source;  // the device, image file or network name
    std::string target;  // the mount point
    std::string fsType;
    bool optical = false;  // an ISO 9660 or UDF disc, or a CD-ROM device
    bool network = false;
};

// The mount table: /proc/self/mountinfo, or the file $PW_MOUNT_TABLE names
// (mountinfo or fstab format). Answers 0 or the error; every entry of the
// table is kept, however many.
DWORD ReadMountTable(std::vector<MountedVolume>* volumes);

// The label of a volume's file system ("" when it has none or cannot be
// read). A source "LABEL=name" (fstab style) names its label itself.
std::string VolumeLabel(const MountedVolume& volume);

// The mount point of the first mounted optical volume labelled `label`
// (ASCII case ignored); "" when none is. Optical means an ISO 9660 or UDF
// file system or a CD-ROM device, so a disc image mounted by loop counts as
// the disc it copies; another kind of volume with the same label (a USB
// stick, a copy on disk) is not the disc the title asks for.
std::string FindVolumeByLabel(const std::vector<MountedVolume>& volumes, const std::string& label);

// The universal name "//server/share/rest" of an absolute path on an NFS or
// SMB/CIFS mount. Answers 0, ERROR_NOT_CONNECTED for a path on another kind
// of mount, or ERROR_BAD_DEVICE for a path that is not absolute.
DWORD UniversalName(const std::vector<MountedVolume>& volumes, const std::string& path, std::string* name);

}  // namespace trvnet
