/*
 * Writes the fact-file, A-Z bar and mini-photo records and wraps each in a PanelObjectRecord with
 * its type id. FactFile and MiniPhoto start with the bitmap record, and AZBar starts with the
 * common display-object record.
 */
#include "tools/lib/FactsRecords.h"

#include <utility>

#include "script/QMCScriptTypeIds.h"

namespace pwtools {

void WriteFactFile(QMCOutArchive& out, const FactFileRecord& r) {
    WriteBitmap(out, r.bitmap);
    out.WriteCount(static_cast<std::uint32_t>(r.names.size()));
    for (std::uint32_t name : r.names) out.WriteUInt32(name);
}

// The tab count comes before the tabs. Each tab adds its highlight string and then four 32-bit
// fields, 16 bytes in all.
void WriteAZBar(QMCOutArchive& out, const AZBarRecord& r) {
    WriteDisplayObject(out, r.common);
    out.WriteString(r.picture.c_str()).WriteString(r.clickSound.c_str());
    out.WriteCount(static_cast<std::uint32_t>(r.tabs.size()));
    for (const AZBarTab& t : r.tabs) {
        out.WriteString(t.highlight.c_str())
            .WriteInt32(t.firstItem)
            .WriteInt32(t.lastItem)
            .WriteInt32(t.left)
            .WriteInt32(t.width);
    }
}

void WriteMiniPhoto(QMCOutArchive& out, const MiniPhotoRecord& r) {
    WriteBitmap(out, r.bitmap);
    out.WriteInt32(r.trekNumber).WriteInt32(r.trekPart);
}

// The by-value argument is moved into the lambda, so the writer owns it without a second copy.
PanelObjectRecord FactFileObject(FactFileRecord record) {
    return {KwObj::FactFile, [record = std::move(record)](QMCOutArchive& out) { WriteFactFile(out, record); }};
}

PanelObjectRecord AZBarObject(AZBarRecord record) {
    return {KwObj::AZBar, [record = std::move(record)](QMCOutArchive& out) { WriteAZBar(out, record); }};
}

PanelObjectRecord MiniPhotoObject(MiniPhotoRecord record) {
    return {KwObj::MiniPhoto, [record = std::move(record)](QMCOutArchive& out) { WriteMiniPhoto(out, record); }};
}

}  // namespace pwtools
