// Writer of a page's panel records.
#include "tools/lib/PanelRecordWriter.h"

namespace pwtools {

// The fields go out in a fixed order: the id, the object count and then each object, the handlers,
// then the scope. A reader must take them back in that same order.
void WritePanelInstance(QMCOutArchive& out, const PanelInstanceRecord& record) {
    out.WriteInt32(record.id);
    out.WriteCount(static_cast<std::uint32_t>(record.objects.size()));
    for (const PanelObjectRecord& object : record.objects) WritePanelObject(out, object);
    PageDataWriter::WriteHandlers(out, record.handlers);
    WriteScope(out, record.scope);
}

void WritePanelRecordOfType(QMCOutArchive& out, std::int16_t type, const PanelInstanceRecord& record) {
    WritePanelInstance(out, record);
    // Display panels, and any type flagged displayBased, add the text as a 32-bit length and then
    // its bytes. An empty text writes only the length 0.
    if (type == KwPanel::Display || record.displayBased) {
        out.WriteInt32(static_cast<std::int32_t>(record.definitionText.size()));
        if (!record.definitionText.empty()) {
            out.Write(record.definitionText.data(), static_cast<std::int32_t>(record.definitionText.size()));
        }
    }
    // The type's own part, when a writer is set, follows everything else.
    if (record.extra) record.extra(out);
}

std::vector<std::uint8_t> PanelInstanceBytes(const PanelInstanceRecord& record) {
    // Runs the same writer into a capture, so the caller gets the record's bytes alone.
    return CaptureBytes([&record](QMCOutArchive& out) { WritePanelInstance(out, record); });
}

std::vector<std::uint8_t> PanelDefinitionBytes(const PanelRecord& record) {
    return CaptureBytes([&record](QMCOutArchive& out) { PageDataWriter::WritePanel(out, record); });
}

}  // namespace pwtools
