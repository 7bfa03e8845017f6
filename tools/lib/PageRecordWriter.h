// Writer of the page records of the page data (the block a page id names):
// page type, template id, origin, name, local scope behind its flag, the
// counted panels (each its panel type id and the record of that type) and
// the counted handler records, then the title page's links record behind
// its 16-bit presence flag (always written, 0 when absent); and of the
// parameters of the page actions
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

// The title page's links: neighbouring map pages, which edges scroll, and
// the two pages of the places switch.
struct PageLinksRecord {
    std::uint32_t up = 0, down = 0, left = 0, right = 0, first = 0, second = 0;
    std::int16_t upEnabled = 0, downEnabled = 0, leftEnabled = 0, rightEnabled = 0;
};

struct PageRecord {
    std::int16_t pageType = KwPage::BASE_PAGE;
    std::int32_t templateId = 0;
    QMCPoint origin;
    std::uint32_t name = 0;  // string index
    std::optional<ScopeRecord> scope;
    std::vector<PagePanelRecord> panels;
    std::vector<HandlerRecord> handlers;
    std::optional<PageLinksRecord> links;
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
