// Writer of a page's panel records (what a panel reads for itself after
// the page names it): the panel id (the key of its definition in the
// page's template), the counted object list (each object's 16-bit type id
// and record), the counted handler records and the local scope behind its
// 16-bit flag. The panel definition the id refers to is a template record
// (PageDataWriter::WritePanel: 19 bytes, 23 with its optional value).
// A Display panel's record ends with its definition text: a 32-bit length
// and the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/QMCArchive.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/ScriptRecordWriter.h"

namespace pwtools {

struct PanelInstanceRecord {
    std::int32_t id = 0;
    std::vector<PanelObjectRecord> objects;
    std::vector<HandlerRecord> handlers;
    std::optional<ScopeRecord> scope;
    std::string definitionText;  // written for Display panels only
    // A panel type built on Display: its record is Display's, then `extra`.
    bool displayBased = false;
    RecordWriter extra;
};

// The record common to every panel.
void WritePanelInstance(QMCOutArchive& out, const PanelInstanceRecord& record);
// The whole record of a panel of the type: the common record, then what
// the type adds.
void WritePanelRecordOfType(QMCOutArchive& out, std::int16_t type, const PanelInstanceRecord& record);
// The record as bytes.
std::vector<std::uint8_t> PanelInstanceBytes(const PanelInstanceRecord& record);
// A panel definition record as bytes (19, or 23 with a value).
std::vector<std::uint8_t> PanelDefinitionBytes(const PanelRecord& record);

}  // namespace pwtools
