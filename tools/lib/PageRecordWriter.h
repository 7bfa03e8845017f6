// Writer of the page records of the page data (the block a page id names):
// page type, template id, origin, name, local scope behind its flag, the
// counted panels (each its panel type id and the record of that type) and
// the counted handler records; and of the parameters of the page actions
// CHANGEPAGE, OPENPAGE and ClosePage.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCGeometry.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/ScriptRecordWriter.h"

namespace pwtools {

struct PagePanelRecord {
    std::int16_t type = KwPanel::Display;
    PanelInstanceRecord panel;
};

struct PageRecord {
    std::int16_t pageType = KwPage::BASE_PAGE;
    std::int32_t templateId = 0;
    QMCPoint origin;
    std::uint32_t name = 0;  // string index
    std::optional<ScopeRecord> scope;
    std::vector<PagePanelRecord> panels;
    std::vector<HandlerRecord> handlers;
};

void WritePage(QMCOutArchive& out, const PageRecord& record);

// A panel block of the data region (a template panel whose definition
// lives in the page data): its 16-bit panel type id, then its record.
void WritePanelBlock(QMCOutArchive& out, std::int16_t type, const PanelInstanceRecord& record);

// Page action records (type id and parameters).
ActionRecord ChangePageAction(std::uint32_t pageId, std::int32_t transition);
ActionRecord OpenPageAction(std::uint32_t pageId, std::int32_t openTransition);
ActionRecord ClosePageAction(std::uint32_t pageId);
ActionRecord FadeToPageAction(std::uint32_t pageId);
// The parameter-less page actions (CloseAllPopups, CloseChildPages ...).
ActionRecord PlainAction(std::int16_t type);

}  // namespace pwtools
