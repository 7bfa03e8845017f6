// The zoom box: ten rectangle outlines between a start and an end rectangle,
// drawn and erased by inversion on the whole screen at a fixed pace, at most
// three on the screen at a time. A pop-up window grows out of a point with
// it, and shrinks back into one. The screen is left as it was found.
#pragma once

#include <array>
#include <cstdint>

#include "app/QMCEventTarget.h"
#include "core/QMCGeometry.h"
#include "platform/win_types.h"

inline constexpr std::int32_t kZoomCellCount = 10;
// Steps 10 and 11 only erase.
inline constexpr std::int32_t kZoomStepCount = 12;
inline constexpr plat::DWORD kZoomStepMs = 50;

class QMCZoomBox : public QMCEventTarget {
public:
    // Builds the cells: with `grow` the box starts slowly at `from` and ends
    // fast at `to`; without it, starts fast and ends slowly. Cell 0 is
    // `from` and cell 9 is `to` either way.
    QMCZoomBox(const QMCRect& from, const QMCRect& to, QMCFlag grow);
    ~QMCZoomBox() override;
    QMCZoomBox(const QMCZoomBox&) = delete;
    QMCZoomBox& operator=(const QMCZoomBox&) = delete;

    const QMCRect& GetCell(std::int32_t index) const { return m_Cells[static_cast<std::size_t>(index)]; }
    // Steps done so far.
    std::int32_t GetStep() const { return m_Step; }
    // The first and last cell on the screen after the steps done so far
    // (first > last when none is).
    std::int32_t FirstShownCell() const;
    std::int32_t LastShownCell() const;

    // Runs the whole animation on the screen DC and returns when it is
    // over. Messages are handled meanwhile, paints and timer ticks
    // included; only mouse input is dropped. A quit message ends the
    // animation early and is posted again.
    void Run();

protected:
    // Called after each step was drawn (tests look at the screen here).
    virtual void OnStep() {}

private:
    void DrawOutline(std::int32_t index);
    void Step();

    std::int32_t m_Step = 0;
    plat::HDC m_Dc = nullptr;
    std::array<QMCRect, kZoomCellCount> m_Cells;
};

// Runs the zoom box from `from` to `to`. Callers pass a point as `from` with
// grow set when opening, and as `to` with grow clear when closing.
void ZoomBox(const QMCRect& from, const QMCRect& to, QMCFlag grow);
