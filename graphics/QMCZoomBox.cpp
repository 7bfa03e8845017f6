#include "graphics/QMCZoomBox.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/QMCErrorReport.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/messages.h"

namespace {

// Percent of the way from the first rectangle to the second, per cell.
constexpr std::int32_t kProgress[kZoomCellCount] = {0, 1, 3, 10, 17, 25, 33, 50, 70, 100};

// One coordinate of a cell: each term truncated on its own.
std::int32_t Between(std::int32_t a, std::int32_t b, std::int32_t percent) {
    return (100 - percent) * a / 100 + b * percent / 100;
}

}  // namespace

QMCZoomBox::QMCZoomBox(const QMCRect& from, const QMCRect& to, QMCFlag grow) {
    for (std::int32_t i = 0; i < kZoomCellCount; ++i) {
        // Growing: from A towards B by the table; shrinking: from B towards A
        // by the table read backwards, which is A to B fast first.
        const QMCRect& a = grow != 0 ? from : to;
        const QMCRect& b = grow != 0 ? to : from;
        const std::int32_t p = grow != 0 ? kProgress[i] : kProgress[kZoomCellCount - 1 - i];
        m_Cells[static_cast<std::size_t>(i)].Set(Between(a.left, b.left, p), Between(a.top, b.top, p),
                                                 Between(a.right, b.right, p), Between(a.bottom, b.bottom, p));
    }
}

QMCZoomBox::~QMCZoomBox() {
    if (m_Dc != nullptr) plat::ReleaseDC(nullptr, m_Dc);
}

std::int32_t QMCZoomBox::FirstShownCell() const { return std::max(0, m_Step - 3); }

std::int32_t QMCZoomBox::LastShownCell() const { return std::min(m_Step - 1, kZoomCellCount - 1); }

void QMCZoomBox::DrawOutline(std::int32_t index) {
    const QMCRect& c = GetCell(index);
    plat::MoveToEx(m_Dc, c.left, c.top, nullptr);
    plat::LineTo(m_Dc, c.right, c.top);
    plat::LineTo(m_Dc, c.right, c.bottom);
    plat::LineTo(m_Dc, c.left, c.bottom);
    plat::LineTo(m_Dc, c.left, c.top);
}

void QMCZoomBox::Step() {
    if (m_Step < kZoomCellCount) DrawOutline(m_Step);
    if (m_Step - 3 >= 0) DrawOutline(m_Step - 3);
    ++m_Step;
    OnStep();
}

void QMCZoomBox::Run() {
    m_Dc = plat::GetDC(nullptr);
    if (m_Dc == nullptr) {
        PW_DEBUG(Graphics, "zoom box: no screen DC");
        return;
    }
    plat::SetROP2(m_Dc, plat::R2_NOT);
    plat::DWORD next = plat::timeGetTime();
    bool quit = false;
    plat::WPARAM quitCode = 0;
    while (m_Step < kZoomStepCount) {
        plat::MSG msg{};
        // Every message runs meanwhile (paints and timers too); only mouse
        // input is dropped.
        if (plat::PeekMessageA(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
            if (msg.message == plat::WM_QUIT) {
                quit = true;
                quitCode = msg.wParam;
                break;
            }
            if (msg.message >= plat::WM_MOUSEFIRST && msg.message <= plat::WM_MOUSEFIRST + 9) continue;
            plat::TranslateMessage(&msg);
            plat::DispatchMessageA(&msg);
            continue;
        }
        const auto wait = static_cast<std::int32_t>(next - plat::timeGetTime());
        if (wait > 0) {
            // Nothing to do until the next step falls due.
            plat::Sleep(static_cast<plat::DWORD>(wait));
            continue;
        }
        Step();
        next += kZoomStepMs;
    }
    // Whatever is still on the screen goes: the last cell after a full run,
    // up to three after a quit.
    for (std::int32_t i = FirstShownCell(); i <= LastShownCell(); ++i) DrawOutline(i);
    plat::ReleaseDC(nullptr, m_Dc);
    m_Dc = nullptr;
    if (quit) {
        PW_DEBUG(Graphics, "zoom box: ended early by a quit message");
        plat::PostQuitMessage(static_cast<int>(quitCode));
    }
}

void ZoomBox(const QMCRect& from, const QMCRect& to, QMCFlag grow) {
    std::unique_ptr<QMCZoomBox> box(new (std::nothrow) QMCZoomBox(from, to, grow));
    if (box == nullptr) {
        OhNoItsAnError(kMsgLowMemory);
        return;
    }
    box->Run();
}
