// The postcard activity. The Postcard action picks a card and opens its
// front; the front (FrontPostcardPanel) shows for a second and then turns to
// the page of title value 3; the back (RearPostcardPanel) holds the ten
// boxes of the card: addressee, five message lines, sender and three address
// lines. The user list picks the addressee (SelectUser) and navigation
// command 4 sends the card (SendPostcard). The Noticeboard pins every card of
// the current user and opens one for reading when clicked. What a side holds
// goes to the other side through the draft in the title state.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/QMCGeometry.h"
#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "script/QMCAction.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCDisplayPanel.h"
#include "stage/QMCPageActions.h"
#include "title/data/QMCPostcardDraft.h"
#include "title/data/QMCUserData.h"
#include "title/screens/QMCNavSoundAction.h"

class QMCEditBox;
class QMCPostcardCatalogue;
class QMCSprite;
class QMCTitleState;
struct QMCPostcardRecord;

// Helpers over a user's postcard list and the catalogue.
namespace postcards {
// The picture name of the record: its entry's line at its attitude.
QMCString RecordPicture(const QMCPostcardCatalogue& catalogue, const QMCPostcardRecord& record);
// The pin position of the record's slot; (0, 0) for a slot outside.
QMCPoint RecordPinPoint(const QMCPostcardCatalogue& catalogue, const QMCPostcardRecord& record);
// The catalogue entry of the record at the list position; -1 when none.
std::int32_t FindEntryOfRecord(const std::vector<QMCPostcardRecord>& list, std::int32_t position);
}  // namespace postcards

// Postcard: one 32-bit catalogue index. Makes it the current user's current
// card, starts a fresh draft in writing mode and opens the card's page.
class QMCPostcardAction : public QMCAction {
public:
    QMCPostcardAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    // 0 without a user or a page for the card, else the opening's answer.
    QMCFlag Execute() override;
    void CopyFrom(const QMCPostcardAction& source);
    void SetPostcard(std::int32_t number) { m_Postcard = number; }
    std::int32_t GetPostcard() const { return m_Postcard; }

private:
    std::int32_t m_Postcard = 0;
};

// The front of a card.
class QMCFrontPostcardPanel : public QMCDisplay {
public:
    static constexpr std::int32_t kOpeningMs = 1000;

    QMCFrontPostcardPanel();
    ~QMCFrontPostcardPanel() override;
    QMCFrontPostcardPanel(const QMCFrontPostcardPanel&) = delete;
    QMCFrontPostcardPanel& operator=(const QMCFrontPostcardPanel&) = delete;

    // The display panel's record, the shared sound name, the transition
    // name, the other-side page and two guarded object ids.
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    QMCFlag Create() override;
    QMCFlag OnOpen() override;
    // The opening timer: turns to the page of title value 3.
    void HandleMessage(const QMCWindowMessage& message) override;
    // Writing: a click on another panel turns the card (0: used up).
    QMCFlag OnClickOutside() override;
    QMCFlag IsPostcardPanel() const override { return 1; }

    std::uint32_t GetOtherSidePage() const { return m_OtherSidePage; }
    QMCFlag IsTimerRunning() const { return m_TimerSlot != -1 ? 1 : 0; }
    // The front panels' one sound name (the definition read last wins).
    static const QMCString& GetSoundName();

private:
    void StopTimer();

    QMCPlayNavSoundAction m_Sound;
    QMCString m_Transition;
    QMCOpenPageAction m_OtherSide;
    std::uint32_t m_OtherSidePage = 0;
    std::array<std::int32_t, 2> m_Guarded{-1, -1};
    std::int32_t m_TimerSlot = -1;
};

// The back of a card.
class QMCRearPostcardPanel : public QMCDisplay, public QMCUserChooser {
public:
    // The boxes of the record in its order.
    enum Box : int { kAddressee, kMessage1, kMessage5 = kMessage1 + 4, kSender, kAddress1, kAddress3 = kAddress1 + 2,
                     kBoxCount };
    static constexpr const char* kSignatureResource = "IDB_POSTCARD_OTTER";
    static constexpr std::int32_t kSignatureX = 280;
    static constexpr std::int32_t kSignatureY = 20;

    QMCRearPostcardPanel();
    ~QMCRearPostcardPanel() override;
    QMCRearPostcardPanel(const QMCRearPostcardPanel&) = delete;
    QMCRearPostcardPanel& operator=(const QMCRearPostcardPanel&) = delete;

    // The display panel's record, objects A and B, the ten boxes, the stamp
    // sprite (thirteen ids) and the other-side page.
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    QMCFlag Create() override;
    QMCFlag OnOpen() override;
    // The panel, then the signature of a card being read over it, its
    // transparent colour left out.
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) override;
    QMCFlag OnClickOutside() override;
    QMCFlag IsPostcardPanel() const override { return 1; }
    // The addressee chosen in the user list: the name and that user's
    // address go into the card, the rest is cleared.
    void SelectUser(const QMCString& name) override;
    // Navigation command 4: the card goes to the addressee and a copy to
    // the sender's own list; a name that is no user's gets nothing, and the
    // copy is kept all the same.
    QMCFlag SendPostcard();
    // Fills the boxes from the card being read or the draft.
    QMCFlag FillFields(QMCFlag redraw);
    // The draft as the boxes hold it.
    QMCPostcardDraft ReadDraft();

    QMCEditBox* GetBox(Box box) const { return m_Boxes[static_cast<std::size_t>(box)]; }

private:
    void FindBoxes();
    QMCString BoxText(Box box) const;
    void SetBoxText(Box box, const QMCString& text, QMCFlag redraw);

    QMCDibSection m_Signature;
    std::int32_t m_ObjectA = -1;
    std::int32_t m_ObjectB = -1;
    QMCOpenPageAction m_OtherSide;
    std::uint32_t m_OtherSidePage = 0;
    std::array<std::int32_t, kBoxCount> m_BoxIds{};
    std::array<QMCEditBox*, kBoxCount> m_Boxes{};
    std::int32_t m_StampId = -1;
};

// The noticeboard: the current user's cards pinned in their slots, newest
// on top; a click opens a card for reading.
class QMCNoticeboard : public QMCDisplayObject {
public:
    // A pinned card; it gives its bitmap back when it goes.
    struct Item {
        Item() = default;
        ~Item() { bitmap.Delete(); }
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;
        QMCDibSection bitmap;
        QMCRect rect;  // relative to the board's top-left
        std::int32_t position = 0;
    };

    QMCNoticeboard();
    ~QMCNoticeboard() override;
    QMCNoticeboard(const QMCNoticeboard&) = delete;
    QMCNoticeboard& operator=(const QMCNoticeboard&) = delete;

    // Pins the current user's cards (when the board's panel is created).
    QMCFlag Create() override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;

    // The card under the point (page coordinates), the last pinned first;
    // null when none.
    const Item* FindCard(const QMCPoint& point);
    const std::vector<std::unique_ptr<Item>>& GetItems() const { return m_Items; }

private:
    std::vector<std::unique_ptr<Item>> m_Items;
};

// Enters Postcard, FrontPostcardPanel, RearPostcardPanel and Noticeboard in
// their factories.
void RegisterPostcardScreens();
