/*
 * Gives the title its script page object and its pop-up page window. A QMCTitlePage, once its base
 * record is read, picks one of its three page references from the title state, gives the panels of
 * a places page the rectangles of their template definitions, then loads the optional links record
 * that LinksOf hands to whoever holds the page's window. QMCTitlePopupPage adds the work done on
 * closing (template mark, places window slot, repaint of what lies below) and a repaint that goes
 * through the window's own paint message. The two Register functions install these classes in the
 * page object and page class factories.
 */
#include "title/screens/QMCTitlePage.h"

#include <new>

#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "platform/windows.h"
#include "script/QMCFactories.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageWindow.h"
#include "title/data/QMCTitleState.h"

QMCTitlePage::QMCTitlePage() = default;

QMCTitlePage::~QMCTitlePage() = default;

const QMCPageLinks* QMCTitlePage::LinksOf(QMCPageWindow* window) {
    if (window == nullptr) return nullptr;
    // dynamic_cast gives null for a page of any other class, so a window showing a stage page
    // yields null here.
    const auto* page = dynamic_cast<const QMCTitlePage*>(window->GetPage());
    return page != nullptr ? page->GetLinks() : nullptr;
}

void QMCTitlePage::SetSidePages(std::uint32_t side0, std::uint32_t side1, std::uint32_t placesOpen) {
    m_SidePage0 = side0;
    m_SidePage1 = side1;
    m_PlacesOpenPage = placesOpen;
    // Chosen again here so the shown page follows the new references; otherwise it would keep the
    // choice made from the old ones when the page was read.
    ChooseShownPage();
}

void QMCTitlePage::ChooseShownPage() {
    const QMCTitleState* state = QMCTitleState::Get();
    // Switch side 1 wins over the places-open flag: with both set, side 1's page is shown. Without
    // a title state, side 0's page is shown.
    if (state != nullptr && state->GetSwitchSide() == 1)
        m_ShownPage = m_SidePage1;
    else if (state != nullptr && state->GetPlacesOpen() != 0)
        m_ShownPage = m_PlacesOpenPage;
    else
        m_ShownPage = m_SidePage0;
}

void QMCTitlePage::TakePanelRectsFromTemplate() {
    QMCTemplateStore* store = PageTemplateStore();
    QMCTemplateDef* def = store != nullptr ? store->FindTemplate(GetTemplateIdValue(), 0) : nullptr;
    // Only a page whose template is a places page is touched; any other page, or one whose
    // template is not found, keeps its panels' rectangles.
    if (def == nullptr || def->m_PageType != QMCPageTypeId(KwPage::PLACES_PAGE)) return;
    QMCPanelList& panels = GetPanels();
    for (QMCPanel* panel = panels.GetHead(); panel != nullptr; panel = panels.GetNext(panel)) {
        const QMCPanelDef* panelDef = store->FindPanelDef(GetTemplateIdValue(), panel->GetId(), 1);
        if (panelDef == nullptr) continue;
        // Rectangle from position and size, e.g. position (10, 20) with size 100x50 gives (10, 20,
        // 110, 70). Panels without a definition keep the rectangle they had.
        panel->SetRect(QMCRect(panelDef->m_Position.x, panelDef->m_Position.y,
                               panelDef->m_Position.x + panelDef->m_Size.width,
                               panelDef->m_Position.y + panelDef->m_Size.height));
    }
}

QMCFlag QMCTitlePage::ReadAfterBase(QMCArchive& archive) {
    ChooseShownPage();
    TakePanelRectsFromTemplate();
    // Dropped first so a page read twice never keeps the record of its earlier read.
    m_Links.reset();
    std::int16_t present = 0;
    archive.ReadInt16(present);
    if (!archive) {
        // Data written before pages kept the flag ends with the base record.
        PW_DEBUG(PageData, "page %u: no page links flag", GetPageId());
        archive.ClearState();
        return 1;
    }
    // A zero flag means no record, and the page reads as complete.
    if (present == 0) return 1;
    auto links = std::unique_ptr<QMCPageLinks>(new (std::nothrow) QMCPageLinks());
    if (links == nullptr) {
        // The page goes on without its record.
        plat::debug::Fail(plat::debug::Channel::PageData, "page %u: no room for its links", GetPageId());
        return 1;
    }
    // The four 16-bit flags come before the six page references, as stored; the struct's member
    // order plays no part in the reading order.
    archive.ReadInt16(links->upEnabled);
    archive.ReadInt16(links->downEnabled);
    archive.ReadInt16(links->leftEnabled);
    archive.ReadInt16(links->rightEnabled);
    archive.ReadUInt32(links->up);
    archive.ReadUInt32(links->down);
    archive.ReadUInt32(links->left);
    archive.ReadUInt32(links->right);
    archive.ReadUInt32(links->first);
    archive.ReadUInt32(links->second);
    // Only the archive's final state is checked, so a short read at any field drops the whole
    // record: links is freed, m_Links stays null and Fail's result is returned.
    if (!archive) return plat::debug::Fail(plat::debug::Channel::PageData, "page %u: page links cut short", GetPageId());
    m_Links = std::move(links);
    return 1;
}

QMCTitlePopupPage::~QMCTitlePopupPage() {
    QMCTemplateStore* store = PageTemplateStore();
    QMCTemplateDef* def = store != nullptr ? store->FindTemplate(GetTemplateIdValue(), 0) : nullptr;
    // The mark is cleared only while the template still carries it; any other value in misc word 4
    // is left alone.
    if (def != nullptr && def->m_MiscWord4 == kTopPopupMark) def->m_MiscWord4 = 0;
    if (QMCTitleState* state = QMCTitleState::Get()) state->UnregisterPlacesWindow(this);
    // The window below paints again where this one stood; the parent when
    // it stays open, else the page in front.
    QMCPageWindow* below = m_Parent;
    // A parent that is no longer a valid page, or is closing, gives way to the frame's first page.
    if (QMCFramePages::IsValidPage(below) == 0 || below->IsClosing() != 0) below = QMCFramePages::GetFirstPage();
    // Skipped when the fallback is this page itself or shares this window's handle, since that
    // window is going away.
    if (below != nullptr && below != this && below->GetHwnd() != nullptr && below->GetHwnd() != m_Hwnd) {
        plat::InvalidateRect(below->GetHwnd(), nullptr, plat::FALSE);
    }
}

QMCFlag QMCTitlePopupPage::Redraw() {
    // GetUpdateRect with FALSE only asks whether a region is pending; it erases nothing.
    plat::RECT pending{};
    // Within a paint message (or with one due) the base paints the area
    // that asks for it.
    if (m_Hwnd == nullptr || plat::GetUpdateRect(m_Hwnd, &pending, plat::FALSE) != 0) return QMCPopupPage::Redraw();
    plat::InvalidateRect(m_Hwnd, nullptr, plat::FALSE);
    // InvalidateRect marks the whole client area and UpdateWindow sends the paint message at once,
    // so the next pass through Redraw finds an update region and paints through the base.
    plat::UpdateWindow(m_Hwnd);
    return 1;
}

void RegisterTitlePopupPages() {
    for (const std::int32_t popup : {KwPage::POPUP_PAGE, KwPage::TRANSPOPUP_PAGE, KwPage::SPECIAL_POPUP_PAGE}) {
        // The same factory lambda serves all three types, so each makes the same class.
        RegisterPageClass(popup, []() -> QMCPageWindow* { return new (std::nothrow) QMCTitlePopupPage(); });
    }
}

void RegisterTitlePageClass() {
    RegisterPageObjectClass([]() -> QMCPage* { return new (std::nothrow) QMCTitlePage(); });
}
