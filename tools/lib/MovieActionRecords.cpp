/*
 * Builds the PLAYVIDEO action record. Its parameter writer captures a copy of the parameters and
 * writes them in a fixed order only when the page data is written.
 */
#include "tools/lib/MovieActionRecords.h"

#include "core/QMCArchive.h"
#include "script/QMCScriptTypeIds.h"

namespace pwtools {

ActionRecord PlayVideoRecord(const PlayVideoParameters& p) {
    ActionRecord r;
    r.type = KwAct::PLAYVIDEO;
    r.parameters = [p](QMCOutArchive& out) {
        // The name is written as a 16-bit length followed by its raw bytes, with no terminator.
        out.WriteInt16(static_cast<std::int16_t>(p.name.size()));
        out.Write(p.name.data(), static_cast<std::int32_t>(p.name.size()));
        out.WriteInt32(p.startFrame);
        out.WriteInt32(p.endFrame);
        out.WriteInt16(p.repeat);
        out.WriteInt16(p.rewindOnClose);
        out.WriteInt16(p.openMode);
        out.WriteInt16(0);  // two values nothing reads
        out.WriteInt16(0);
        out.WriteInt16(p.x);
        out.WriteInt16(p.y);
        // These fixed values are written as they stand, around the place-holder ids.
        out.WriteInt16(1);
        out.WriteInt32(p.placeHolderObject);
        out.WriteInt16(1);
        out.WriteInt16(0);
        out.WriteInt32(p.placeHolderPanel);
    };
    return r;
}

}  // namespace pwtools
