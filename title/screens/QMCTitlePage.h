// QMCTitlePage: the script page object of the title. Besides the base page
// it keeps three page references (the pages shown for either side of the
// places switch and while the places-open flag is set) and an optional
// page links record: the neighbouring pages of a map page, which of its
// edges scroll, and the two pages the places switch moves between.
//
// Stored after the base page record (big-endian): a 16-bit presence flag;
// when it is non-zero, upEnabled, downEnabled, leftEnabled, rightEnabled
// (16-bit, signed), then up, down, left, right, first, second (32-bit).
#pragma once

#include <cstdint>
#include <memory>

#include "stage/QMCFramedPage.h"
#include "stage/QMCPage.h"

class QMCPageWindow;

struct QMCPageLinks {
    std::uint32_t up = 0, down = 0, left = 0, right = 0, first = 0, second = 0;
    std::int16_t upEnabled = 0, downEnabled = 0, leftEnabled = 0, rightEnabled = 0;
};

class QMCTitlePage : public QMCPage {
public:
    QMCTitlePage();
    ~QMCTitlePage() override;
    QMCTitlePage(const QMCTitlePage&) = delete;
    QMCTitlePage& operator=(const QMCTitlePage&) = delete;

    // Null when the page has no record.
    const QMCPageLinks* GetLinks() const { return m_Links.get(); }
    // The record of the page the window shows; null when the window shows no
    // title page or its page has no record.
    static const QMCPageLinks* LinksOf(QMCPageWindow* window);

    // The page references for switch side 0, switch side 1 and the
    // places-open flag, and the one chosen by the title state when the page
    // was read.
    void SetSidePages(std::uint32_t side0, std::uint32_t side1, std::uint32_t placesOpen);
    std::uint32_t GetShownPage() const { return m_ShownPage; }

protected:
    // Chooses the page shown, gives the panels of a places page the
    // rectangles of their definitions, then reads the links record. 0 when
    // the flag promises a record that the data cuts short.
    QMCFlag ReadAfterBase(QMCArchive& archive) override;

private:
    void ChooseShownPage();
    void TakePanelRectsFromTemplate();

    std::uint32_t m_SidePage0 = 0;
    std::uint32_t m_SidePage1 = 0;
    std::uint32_t m_PlacesOpenPage = 0;
    std::uint32_t m_ShownPage = 0;
    std::unique_ptr<QMCPageLinks> m_Links;
};

// The title's pop-up page window (POPUP_PAGE, TRANSPOPUP_PAGE,
// SPECIAL_POPUP_PAGE). Closing, it clears its template's top pop-up mark
// (the template's misc word 4 set to 1), leaves the title state's places
// window slot when it holds it and has the page window below repaint where
// it stood. A repaint asked for outside a paint message invalidates and
// updates its own window, so that the whole window paints at once.
class QMCTitlePopupPage : public QMCPopupPage {
public:
    static constexpr std::int16_t kTopPopupMark = 1;

    QMCTitlePopupPage() = default;
    ~QMCTitlePopupPage() override;
    QMCTitlePopupPage(const QMCTitlePopupPage&) = delete;
    QMCTitlePopupPage& operator=(const QMCTitlePopupPage&) = delete;

    QMCFlag Redraw() override;
};

// Makes QMCTitlePage the page object class of the program (pw32 calls it
// before the stage's pages are installed, which keep a class registered).
void RegisterTitlePageClass();
// Makes QMCTitlePopupPage the window of the three pop-up page types; after
// the stage's page classes, which it replaces.
void RegisterTitlePopupPages();
