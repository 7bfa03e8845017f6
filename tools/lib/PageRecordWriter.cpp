/*
 * Writes page records and builds the records of the page actions. WritePage writes the page's own
 * fields, then each panel under its type id through WritePanelRecordOfType, the handlers through
 * PageDataWriter::WriteHandlers, and the links record when present. The action builders return
 * ActionRecords whose lambdas capture the ids by value and write them only when
 * PageDataWriter::WriteAction runs.
 */
#include "tools/lib/PageRecordWriter.h"

namespace pwtools {

void WritePage(QMCOutArchive& out, const PageRecord& r) {
    out.WriteInt16(r.pageType);
    out.WriteInt32(r.templateId);
    out.WriteInt16(r.origin.x);
    out.WriteInt16(r.origin.y);
    out.WriteUInt32(r.name);
    WriteScope(out, r.scope);
    // The panel count is written with WriteInt32 rather than WriteCount.
    out.WriteInt32(static_cast<std::int32_t>(r.panels.size()));
    for (const PagePanelRecord& p : r.panels) {
        out.WriteInt16(p.type);
        WritePanelRecordOfType(out, p.type, p.panel);
    }
    PageDataWriter::WriteHandlers(out, r.handlers);
    // The flag is written even without links, and after a 0 nothing else of the record follows.
    out.WriteInt16(r.links ? 1 : 0);
    if (!r.links) return;
    const PageLinksRecord& l = *r.links;
    // The four edge flags come first, then the six page ids, in this fixed order.
    for (const std::int16_t flag : {l.upEnabled, l.downEnabled, l.leftEnabled, l.rightEnabled}) out.WriteInt16(flag);
    for (const std::uint32_t page : {l.up, l.down, l.left, l.right, l.first, l.second}) out.WriteUInt32(page);
}

// The same type id and record layout as a panel inside a page.
void WritePanelBlock(QMCOutArchive& out, std::int16_t type, const PanelInstanceRecord& record) {
    out.WriteInt16(type);
    WritePanelRecordOfType(out, type, record);
}

ActionRecord ChangePageAction(std::uint32_t pageId, std::int32_t transition) {
    return ActionRecord{KwAct::CHANGEPAGE, [pageId, transition](QMCOutArchive& out) {
                            out.WriteUInt32(pageId);
                            out.WriteInt32(transition);
                        }};
}

ActionRecord OpenPageAction(std::uint32_t pageId, std::int32_t openTransition) {
    return ActionRecord{KwAct::OPENPAGE, [pageId, openTransition](QMCOutArchive& out) {
                            out.WriteUInt32(pageId);
                            out.WriteInt32(openTransition);
                        }};
}

ActionRecord ClosePageAction(std::uint32_t pageId) {
    return ActionRecord{KwAct::ClosePage, [pageId](QMCOutArchive& out) { out.WriteUInt32(pageId); }};
}

ActionRecord FadeToPageAction(std::uint32_t pageId) {
    return ActionRecord{KwAct::FadeToPage, [pageId](QMCOutArchive& out) { out.WriteUInt32(pageId); }};
}

// The parameter writer is empty, so WriteAction writes only the type id.
ActionRecord PlainAction(std::int16_t type) { return ActionRecord{type, {}}; }

}  // namespace pwtools
