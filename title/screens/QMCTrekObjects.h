// The trek's objects on the pages: the clue button (TrekClue), which opens
// the clue of the current place in the trek's first part and its skill page
// afterwards, and the answer picture (TrekAnswer) on a place's page, live
// only on the place of the current part, where it blinks, plays a found-it
// sound as its page opens and, clicked, moves the trek on.
//
// Records, after the display object's own fields:
//   TrekClue:   four image names (string indexes): part 1 closed, part 1
//               opened, later parts closed, later parts opened.
//   TrekAnswer: four image names (string indexes): the pair for parts 1..9,
//               the pair for part 10; the answer number (32, live when it is
//               the current place + 1); the next page id (32, unsigned).
// An image name starting with a backslash is under the data folder.
#pragma once

#include <array>
#include <cstdint>

#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCDisplayObject.h"

class QMCWatch;

class QMCTrekAnswer : public QMCDisplayObject {
public:
    static constexpr std::int32_t kBlinkMs = 1000;
    QMCTrekAnswer();
    ~QMCTrekAnswer() override;
    QMCTrekAnswer(const QMCTrekAnswer&) = delete;
    QMCTrekAnswer& operator=(const QMCTrekAnswer&) = delete;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    // Decides once whether the answer is live; a live one loads its pair of
    // pictures (failing when one is missing), takes the first one's size
    // and starts blinking.
    QMCFlag Create() override;
    // The blink: the other picture of the pair.
    void HandleMessage(const QMCWindowMessage& message) override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    // A live answer moves the trek on, closes its page and opens the next
    // page (parts 1..9) or changes to the place's closing page (part 10).
    // A step the users table refuses is not taken: the page stays, and the
    // answer stays live.
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;
    // A live answer plays its found-it sound.
    QMCFlag OnOpen() override;

    QMCFlag IsLive() const { return GetPageCloseIfClicked(); }
    std::int32_t GetAnswerNumber() const { return m_AnswerNumber; }
    std::uint32_t GetNextPage() const { return m_NextPage; }
    std::int32_t GetClosingPage() const { return m_ClosingPage; }
    QMCFlag GetBlink() const { return m_Blink; }
    // The found-it sound of a trek part (parts 2..9 draw Random).
    static void FoundSoundName(QMCString& name, std::int32_t part);

private:
    std::array<QMCString, 4> m_Names;
    std::int32_t m_AnswerNumber = 0;
    std::uint32_t m_NextPage = 0;
    QMCDibSection m_First;
    QMCDibSection m_Second;
    std::int32_t m_ClosingPage = 0;
    QMCFlag m_Blink = 0;
    bool m_Timer = false;
    bool m_Taken = false;  // clicked live: the trek moved on
};

class QMCTrekClue : public QMCDisplayObject {
public:
    enum Picture : std::int32_t { kFirstClosed, kFirstOpened, kLaterClosed, kLaterOpened };
    QMCTrekClue();
    ~QMCTrekClue() override;
    QMCTrekClue(const QMCTrekClue&) = delete;
    QMCTrekClue& operator=(const QMCTrekClue&) = delete;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    // Live while a trek part is under way and the user has treks left; a
    // clue that is not live leaves its type out of clicks and openings.
    QMCFlag Create() override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    // Opens the clue (part 1) or the skill page once, shown opened while
    // that page stays open.
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;
    // An animation starting over the page hides the clue and its end shows
    // it again; a page closing may be the clue's own popup.
    void OnWatchStart(QMCWatch* watch, std::intptr_t value) override;
    void OnWatchEnd(QMCWatch* watch, std::intptr_t value) override;

    QMCFlag IsShown() const { return m_Shown; }
    QMCFlag IsOpened() const { return m_Opened; }
    std::uint32_t GetPopupPage() const { return m_PopupPage; }
    // The picture a draw would show now; -1 when none.
    std::int32_t PictureToDraw() const;

private:
    std::array<QMCString, 4> m_Names;
    std::array<QMCDibSection, 4> m_Pictures;
    QMCFlag m_Shown = 1;
    QMCFlag m_Opened = 0;
    std::uint32_t m_PopupPage = 0;
    QMCWatch* m_CloseWatch = nullptr;
    QMCWatch* m_PicsStartWatch = nullptr;
    QMCWatch* m_PicsEndWatch = nullptr;
};

// Registers TrekClue and TrekAnswer.
void RegisterTrekObjects();
