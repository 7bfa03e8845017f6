// The navigation control action (keyword navcontrol): the script action
// behind the title's navigation bar. Its command number selects one of 28
// commands that move between the title's main pages (places, the world map,
// the two sides of a place, the postcard page, the log-in pages), play the
// navigation sounds, fill in a certificate's name and date and start the
// idle trend animation. Most commands read or change the places fields of
// the title state and then build, trigger and discard a page action.
//
// Stored: command (32-bit, signed), parameter (32-bit string reference),
// limit, pageA, pageB, pageC (32-bit each).
//
// Trigger queues a copy, so a command runs after the event that fired it;
// only 666 (stop all media) runs at once.
#pragma once

#include <cstdint>
#include <ctime>

#include "core/QMCString.h"
#include "script/QMCAction.h"

class QMCPanel;
class QMCPageWindow;
class QMCTitleState;

class QMCNavControlAction : public QMCAction {
public:
    enum Command : std::int32_t {
        kPlaces = 1,
        kWorldMap = 2,
        kPostcardPage = 3,
        kRearPostcard = 4,
        kNewUser = 5,
        kLogIn = 6,
        kToggleSide = 7,
        kOpenPlaceSide = 8,
        kCloseChildPages = 9,
        kEnableAmbience = 10,
        kPlaceFirstPage = 20,
        kOpenPlacePage = 21,
        kChangeToPlacePage = 22,
        kGoBack = 23,
        kPlacesPing = 25,
        kEndBusy = 26,
        kOpenByUserCount = 30,
        kOpenByUserCountOrOne = 31,
        kCloseLastPage = 32,
        kNavigateToPostcard = 33,
        kDeleteListedUser = 34,
        kFillCertificate = 50,
        kDateText = 51,
        kCityUp = 100,
        kCityDown = 101,
        kRememberToggles = 110,
        kStopAllMedia = 666,
        kTrend = 668,
        kSaveAndReloadUser = 669,
    };
    // Where the month names start in the string table ("January" ..).
    static constexpr std::uint32_t kMonthNameString = 13040;

    QMCNavControlAction();
    QMCNavControlAction(const QMCNavControlAction&) = delete;
    QMCNavControlAction& operator=(const QMCNavControlAction&) = delete;

    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    // 666 runs at once; every other command is queued as a copy.
    QMCFlag Trigger() override;
    // Runs the command; 1 (a command outside the table does nothing).
    QMCFlag Execute() override;

    QMCFlag SetParameters(std::int32_t command, const QMCString& parameter, std::uint32_t limit, std::uint32_t pageA,
                          std::uint32_t pageB, std::uint32_t pageC);
    QMCFlag SetCommand(std::int32_t command, QMCEventTarget* owner);
    void CopyFrom(const QMCNavControlAction& source);

    std::int32_t GetCommand() const { return m_Command; }
    const QMCString& GetParameter() const { return m_Parameter; }

    // Today's date as the certificate shows it, for the language id:
    // German "4Mai 2026", Japanese year/month/day with their characters
    // (code page 932), otherwise "May 4, 2026".
    static QMCString DateText(std::time_t now, std::uint16_t languageId);
    // The idle animation for the trek number: "trend01" .. "trend05" for
    // treks 0 .. 4, "trend01" for any other.
    static QMCString TrendAnimationName(std::int32_t trekNumber);

private:
    // The commands with more than a line or two.
    void Places(QMCTitleState& state);
    void PostcardPage(QMCTitleState& state);
    void ToggleSide(QMCTitleState& state);
    void OpenPlaceSide(QMCTitleState& state);
    void PlaceFirstPage(QMCTitleState& state);
    void OpenPlacePage(QMCTitleState& state);
    void ChangeToPlacePage(QMCTitleState& state);
    void PlacesPing(QMCTitleState& state);
    void OpenByUserCount(QMCTitleState& state, bool oneUserPage);
    void NavigateToPostcard(QMCTitleState& state);
    void DeleteListedUser();
    void FillCertificate(QMCTitleState& state);
    void City(QMCTitleState& state, bool down);
    void Trend(QMCTitleState& state);
    void SaveAndReloadUser(QMCTitleState& state);
    void LoginCommand();

    // A fresh navigation action of the command, queued.
    void QueueCommand(std::int32_t command);
    // The panel the owner is or sits on; null when none.
    QMCPanel* OwnerPanel() const;
    // The page window that holds the owner; null when none.
    QMCPageWindow* OwnerPageWindow() const;

    std::int32_t m_Command = 0;
    QMCString m_Parameter;
    std::uint32_t m_Limit = 0;
    std::uint32_t m_PageA = static_cast<std::uint32_t>(-2);
    std::uint32_t m_PageB = static_cast<std::uint32_t>(-2);
    std::uint32_t m_PageC = static_cast<std::uint32_t>(-2);
};

// Registers navcontrol with the action factory.
void RegisterNavControlAction();
