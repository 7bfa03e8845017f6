// The page record, read big-endian from the page's block of the page data:
//   page type id (16), template id (32), origin x, y (16 each, signed),
//   name (32-bit string reference), local scope (16-bit flag [scope]),
//   panel count (32), each panel: panel type id (16) and its definition,
//   handler count (32) and the handler records.
#include "stage/QMCPage.h"

#include <new>

#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "platform/debug.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCEventHandlerRecords.h"
#include "stage/QMCFramePages.h"

QMCPage::QMCPage() = default;

QMCPage::~QMCPage() = default;

void QMCPage::GetDataPath(QMCString& path) {
    // The page's own folder under the data directory; file names are put
    // straight behind it.
    QMCString directory;
    if (QMCTemplateStore* store = PageTemplateStore()) store->GetDataDirectory(directory);
    path = directory;
    const std::int32_t n = path.GetLength();
    if (n > 0 && path.GetAt(n - 1) != '\\' && path.GetAt(n - 1) != '/') path.Append("\\");
    path.Append(m_Name);
    if (m_Name.GetLength() > 0) path.Append("\\");
}

QMCPanel* QMCPage::FindPanelById(std::int32_t id) {
    for (QMCPanel* p = m_Panels.GetHead(); p != nullptr; p = m_Panels.GetNext(p)) {
        if (p->GetId() == id) return p;
    }
    return nullptr;
}

QMCFlag QMCPage::Read(QMCArchive& archive) {
    std::int16_t type = 0;
    archive.ReadPageTypeId(type);
    m_PageType = QMCPageTypeId(type);
    archive.ReadInt32(m_TemplateId);
    archive.ReadPoint(m_Origin);
    ReadTableString(archive, m_Name);
    if (!archive) return 0;
    if (ReadVariables(archive) == 0 || !archive) return 0;

    std::int32_t count = 0;
    archive.ReadInt32(count);
    // Each panel takes at least its type id and id.
    if (!archive || count < 0 || static_cast<std::uint32_t>(count) > archive.Remaining() / 6) {
        m_RecordDamaged = true;
        return 0;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::int16_t panelType = 0;
        archive.ReadPanelTypeId(panelType);
        if (!archive) return 0;
        QMCPanel* panel = CreatePanelById(QMCPanelTypeId(panelType));
        if (panel == nullptr) {
            m_RecordDamaged = true;
            return 0;
        }
        if (panel->ReadDefinition(archive, this) == 0) {
            delete panel;
            return 0;
        }
        m_Panels.AddTail(panel);
    }
    if (ReadEventHandlerList(GetHandlers(), archive, this) == 0) return 0;
    if (!archive) return 0;
    return ReadAfterBase(archive);
}

QMCFlag QMCPage::ReadDefinition(std::uint32_t pageId) {
    QMCPageData* data = QMCPageData::GetCurrent();
    QMCArchive* archive =
        (data != nullptr && pageId <= 0x7FFFFFFFu) ? data->SeekPageData(static_cast<std::int32_t>(pageId)) : nullptr;
    if (archive == nullptr) {
        OhNoItsAnError(kMsgNoPageData);
        return 0;
    }
    // A block that holds a template's panel is no page: there is no page
    // data for the id, which is not damage of the file.
    std::int32_t panelTemplate = 0;
    QMCTemplateStore* store = PageTemplateStore();
    if (const QMCPanelDef* panel = store != nullptr ? store->FindPanelBlock(pageId, &panelTemplate) : nullptr) {
        PW_DEBUG(Pages, "page %u: its block holds panel %d of template %d, not a page", pageId,
                 static_cast<int>(panel->m_PanelId), static_cast<int>(panelTemplate));
        OhNoItsAnError(kMsgNoPageData);
        return 0;
    }
    m_RecordDamaged = false;
    const QMCPageStep step(this);
    const QMCFlag result = Read(*archive);
    if (result == 0) {
        step.ReadFailed(m_RecordDamaged || !*archive,
                        [pageId](QMCPageData& pages) { pages.ReportDamagedBlock(static_cast<std::int32_t>(pageId)); });
    }
    return result;
}

QMCFlag QMCPage::Load(std::uint32_t pageId) {
    m_PageId = pageId;
    const QMCFlag result = ReadDefinition(pageId);
    if (result != 0) {
        if (QMCTemplateStore* store = PageTemplateStore()) store->GetPageType(m_PageType, m_TemplateId);
    }
    QMCMainFrame::LogPageAccess(pageId);
    return result;
}

// ---- the steps of putting a page up ---------------------------------------

QMCPageStep::QMCPageStep(const QMCPage* page)
    : m_Page(page), m_Boxes(QMCPageData::BoxesShown()), m_Declines(page != nullptr ? page->GetDeclineCount() : 0) {}

void QMCPageStep::ReadFailed(bool damaged, const std::function<void(QMCPageData&)>& reportDamage,
                             bool pageRefused) const {
    Tell(damaged, reportDamage, pageRefused);
}

void QMCPageStep::SetUpFailed(std::uint32_t pageId) const {
    Tell(false, [pageId](QMCPageData& pages) { pages.ReportRefusedValue(pageId); }, true);
}

void QMCPageStep::Tell(bool damaged, const std::function<void(QMCPageData&)>& reportDamage, bool pageRefused) const {
    QMCPageData* data = QMCPageData::GetCurrent();
    if (!damaged) {
        if (QMCPageData::BoxShownSince(m_Boxes)) return;
        if (m_Page != nullptr && m_Page->GetDeclineCount() != m_Declines) {
            if (!pageRefused) {
                PW_DEBUG(Pages, "page %u: an object declined; the page is shown without its panel",
                         m_Page->GetPageId());
                return;
            }
            PW_DEBUG(Pages, "page %u: an object declined; the page cannot be loaded", m_Page->GetPageId());
            ErrorBoxOk(kMsgPageNotLoaded);
            return;
        }
    }
    if (data == nullptr) {
        PW_DEBUG(PageData, "a damaged page record, and no page data to name");
        return;
    }
    reportDamage(*data);
}
