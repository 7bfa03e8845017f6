// The title's places screens: the places page (PLACES_PAGE), a movable page
// that floats over the page in front and opens where it was last left; the
// places panel (Places), a scrolly panel that lists the places as display
// objects; and the places switch (PlacesSwitch), a three-position switch
// between the page of a place (position 0), the places page over it
// (position 2, places mode 1) and the place's second side (position 4,
// places mode 2). The title state keeps the places mode and knows the
// switch, the panel and the page while they live.
//
// Places panel record, after the common panel record: the byte length of
// its object block (32), the block (a 32-bit count, then each object's
// 16-bit type id and record) and the list's name (a counted string). While
// the title has a single place the block is skipped whole.
//
// The places switch stores the title hotspot's record and nothing more.
// Its five position pictures are the program's bitmap resources named by
// its source name followed by the position (0..4); the source name is
// kSourceName until SetSource gives another.
#pragma once

#include <array>
#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCFramedPage.h"
#include "stage/QMCScrollyPanel.h"
#include "title/data/QMCTitleState.h"
#include "title/screens/QMCHotspot.h"

class QMCWatch;

class QMCPlacesPage : public QMCMovablePage {
public:
    QMCPlacesPage();
    ~QMCPlacesPage() override;
    QMCPlacesPage(const QMCPlacesPage&) = delete;
    QMCPlacesPage& operator=(const QMCPlacesPage&) = delete;

    // The base page's window, then moved to where the last places page
    // was left.
    QMCFlag Create() override;
    // The drag starts only in the template's rectangle (the list's header);
    // clicks elsewhere reach the list.
    QMCFlag BindPage(QMCPage* page) override;
    // Over the drag area the hand, whatever lies under it; a drag shows the
    // grab (the movable page's drag).
    QMCFlag OnMouseMove(QMCPoint point) override;
    // A move of this page's own window is kept in the title state.
    QMCFlag OnMove(plat::HWND window) override;
    // The page stays while the page beneath it is clicked (the switch
    // there works with it open).
    QMCFlag ClosesOnParentClick() override { return 0; }

    const QMCString& GetHoverCursorName() const { return m_HoverCursorName; }
    const QMCString& GetDragCursorName() const { return m_DragCursorName; }
    // The base placement, in the main window's client coordinates; after
    // creation it also keeps the drag offset.
    void GetPlacement(const QMCSize& size, plat::RECT& rect) override;
    // A point in the main window's client coordinates, where the child
    // window is made.
    void ToWindowCoordinates(plat::POINT& at) override;
    // The cursor in the main window's client coordinates.
    void GetCursorClientPoint(QMCPoint& point) override;
    // The page's client origin in the main window's client coordinates.
    void GetCursorOrigin(QMCPoint& origin) override;

    const QMCPoint& GetSavedPosition() const { return m_SavedPosition; }
    const QMCPoint& GetDragOffset() const { return m_DragOffset; }

    // Set while a click on the page beneath is passed on to it (the world
    // map's own click runs then, not its edge scroll).
    void SetPassThrough(std::int16_t on) { m_PassThrough = on; }
    std::int16_t GetPassThrough() const { return m_PassThrough; }

    // A screen point in the main window's client coordinates, less the
    // caption of the main window's first page (unchanged without a main
    // window).
    static QMCPoint ToMainClient(const plat::POINT& screen);

private:
    void StoreDragOffset();

    QMCString m_HoverCursorName{"Hand"};
    QMCString m_DragCursorName{"Grab"};
    QMCPoint m_SavedPosition;
    QMCPoint m_RestorePosition;
    QMCFlag m_PlacesCreating = 0;
    std::int16_t m_PassThrough = 0;
    // Where the page's client origin lies in the main window's client area.
    QMCPoint m_DragOffset;
};

class QMCPlaces : public QMCScrollyPanel {
public:
    QMCPlaces() = default;
    ~QMCPlaces() override;
    QMCPlaces(const QMCPlaces&) = delete;
    QMCPlaces& operator=(const QMCPlaces&) = delete;

    QMCFlag Create() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    // A click while the panel holds the capture on a page that is not in
    // front closes the front page; otherwise the scrolly panel's click.
    QMCFlag OnClick(QMCPoint& point) override;

    const QMCString& GetListName() const { return m_Name; }

private:
    QMCPoint m_Point;
    QMCString m_Name;
};

class QMCPlacesSwitch : public QMCHotspot, public QMCPlacesSwitchLink {
public:
    static constexpr std::int32_t kPositionCount = 5;
    // The longest base name of the position pictures.
    static constexpr std::int32_t kMaxBaseName = 200;
    // The source name the switch starts with.
    static constexpr const char* kSourceName = "plswitch";

    QMCPlacesSwitch();
    ~QMCPlacesSwitch() override;
    QMCPlacesSwitch(const QMCPlacesSwitch&) = delete;
    QMCPlacesSwitch& operator=(const QMCPlacesSwitch&) = delete;

    void OnWatchStart(QMCWatch* watch, std::intptr_t value) override;
    void OnWatchEnd(QMCWatch* watch, std::intptr_t value) override;
    // Loads the five position pictures (a missing one leaves its position
    // undrawn) and takes the position of the side its page shows.
    QMCFlag Create() override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    // Takes the size of the first position picture there is.
    QMCFlag OnOpen() override;
    QMCFlag SetSource(const QMCString& name, std::int32_t argument) override;

    // Side 0, 1 or 2 turns the switch to position 0, 2 or 4 (side 2 also
    // ends the narration watch); a change is drawn and, with `sound`,
    // heard.
    void SetSide(std::int32_t side, QMCFlag sound) override;
    // The places list over the switch's page closed: a switch standing at
    // the list shows the page's own side again, silently.
    void ListClosed() override;

    std::int32_t GetPosition() const { return m_Position; }
    std::int32_t GetWatchMode() const { return m_WatchMode; }
    // Whether the busy cursor the move to the first side started still
    // waits for a sound to end.
    bool HoldsBusy() const { return m_BusyHeld; }
    const QMCString& GetBaseName() const { return m_BaseName; }
    QMCFlag HasPicture(std::int32_t position) const;
    // The name of a position's picture: the base name and the position; 0
    // (with the name empty) when the base name is too long to take one.
    static QMCFlag PictureName(const QMCBaseString& base, std::int32_t position, QMCString& name);

    // The sounds of the moves: to the first or second side, and back.
    static constexpr const char* kToSideSound = "@nsplac1s";
    static constexpr const char* kBackSound = "@nsplac2s";

private:
    void PlayMoveSound(const char* name);
    // The busy cursor for the first side's sound: once, and once more for
    // every open page the narration table has a sound for.
    void BeginSoundBusy(QMCTitleState* state);
    void Redraw();
    void EnableNarration();
    // The position of the side the switch's page shows, with the places
    // list over it or not.
    std::int32_t ShownPosition(const QMCTitleState& state, bool listShown) const;
    // The page the switch's page is a place of (its own id when it is one).
    std::int32_t FrontPlace(QMCTitleState& state, std::uint32_t& front) const;
    void LeavePlaces(QMCTitleState& state);
    void EnterFirstSide(QMCTitleState& state);
    void EnterSecondSide(QMCTitleState& state);

    std::array<QMCDibSection, kPositionCount> m_Pictures;
    std::int32_t m_Position = 0;
    std::int32_t m_WatchMode = 0;
    std::array<QMCWatch*, 6> m_Watches{};
    QMCString m_BaseName{kSourceName};
    bool m_NarrationDisabled = false;
    bool m_BusyHeld = false;
};

// Registers PLACES_PAGE, Places and PlacesSwitch with their factories.
void RegisterPlacesScreens();
