// QMCBasicScrollBar: a vertical scroll bar drawn from bitmaps inside a
// panel: up arrow, track, thumb, down arrow. A press on an arrow or the
// track steps at once and then repeats on a frame timer (from the third
// tick, with a step that may grow); dragging the thumb sets the position as
// the mouse moves. A partner scroll object follows every move and a notify
// target (a list's group) is told of position changes (notice 7) and of the
// bar's end (notice 8). QMCScrollBar is the ScrollBar keyword's class.
//
// Stored after the scroll client's record: eight bitmap names (string
// indexes; '@name' a bitmap resource), the repeat parameters p1..p4 (32
// each; p3 the line step, p4 > 1 grows the step), the drag-notify flag (16)
// and the page size (32).
#pragma once

#include <array>
#include <cstdint>

#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCCollage.h"
#include "stage/QMCScrollClient.h"

class QMCBasicScrollBar : public QMCScrollClient, public QMCGroupScrollBar {
public:
    // Parts, by number.
    enum : std::int32_t {
        kPartUpArrow = 0,
        kPartDownArrow = 1,
        kPartThumb = 2,
        kPartTrack = 3,
        kPartUpperTrack = 4,
        kPartLowerTrack = 5,
        kPartCount = 6,
    };
    // Bitmaps, by index: arrows, thumb and track, then their pressed looks.
    enum : std::int32_t {
        kBitmapUp = 0,
        kBitmapDown = 1,
        kBitmapThumb = 2,
        kBitmapTrack = 3,
        kBitmapUpPressed = 4,
        kBitmapDownPressed = 5,
        kBitmapThumbDragged = 6,
        kBitmapTrackPressed = 7,
        kBitmapCount = 8,
    };
    static constexpr std::int32_t kRepeatPeriodMs = 100;
    static constexpr std::int32_t kMaxRepeatParameter = 4680;
    static constexpr std::int32_t kMaxStep = 4095;

    QMCBasicScrollBar();
    ~QMCBasicScrollBar() override;

    // One tick of the repeat timer.
    void HandleMessage(const QMCWindowMessage& message) override;
    QMCFlag Create() override;
    QMCFlag Destroy() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnMouseDown(const QMCPoint& point) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;
    void SetRect(const QMCRect& rect) override;

    QMCFlag SetRange(std::int32_t minimum, std::int32_t maximum) override;
    QMCFlag ChangeRange(std::int32_t minimum, std::int32_t maximum) override { return SetRange(minimum, maximum); }
    QMCFlag SetPosition(std::int32_t position) override;
    QMCFlag ChangePosition(std::int32_t position) override { return SetPosition(position); }
    QMCFlag LineUp() override { return SetPosition(m_Position - m_RepeatParams[2]); }
    QMCFlag LineDown() override { return SetPosition(m_Position + m_RepeatParams[2]); }
    QMCFlag OnPositionChanged() override;

    // The bar's own operations (also what a list's group asks of it).
    QMCDisplayObject* SetNotifyTarget(QMCDisplayObject* target) override;
    // Takes the eight bitmaps (the bar deletes them) and lays out again.
    void SetBitmaps(const std::array<QMCDibSection, kBitmapCount>& bitmaps);
    // Replaces bitmap 1..7 and lays out again; other indexes do nothing.
    void SetBitmap(std::int32_t index, const QMCDibSection& bitmap);
    // Stored when p1 >= p2 >= 1 and 1 <= p3 <= p4 <= 4680; else 0.
    QMCFlag SetRepeatParameters(std::int32_t p1, std::int32_t p2, std::int32_t p3, std::int32_t p4);
    QMCFlag GetDragNotify() const { return m_DragNotify; }
    void SetDragNotify(QMCFlag flag) { m_DragNotify = flag; }
    void Enable() override { m_Enabled = 1; }
    // Also ends a press under way: its timer and the mouse capture go.
    void Disable() override;
    // 0 below 1; else the smaller of the size and the range.
    QMCFlag SetPageSize(std::int32_t page) override;
    QMCFlag ChangePageSize(std::int32_t page) { return SetPageSize(page); }
    std::int32_t GetPageSize() const { return m_PageSize; }
    std::int32_t GetPosition() override { return m_Position; }
    QMCDibSection GetPartBitmap(std::int32_t part) const;
    void Layout();
    void UpdateTravel();
    // Range, then page size; disables the bar when the maximum is below 1.
    void SetScrollParameters(std::int32_t minimum, std::int32_t maximum, std::int32_t page) override;

    const QMCRect& GetPart(std::int32_t part) const { return m_Parts[static_cast<std::size_t>(part)]; }
    // The part a press at the point takes (an arrow, the track above or
    // below the thumb, the thumb); -1 off the bar.
    std::int32_t PartAt(const QMCPoint& point) const;
    QMCFlag IsEnabled() const { return m_Enabled; }
    QMCFlag IsRepeating() const { return m_Repeating; }
    QMCFlag IsDragging() const { return m_Dragging; }
    std::int32_t GetPressedPart() const { return m_PressedPart; }
    std::int32_t GetStep() const { return m_Step; }
    const QMCRect& GetDirty() const { return m_Dirty; }
    QMCDisplayObject* GetNotifyTarget() const { return m_NotifyTarget; }
    const QMCDibSection& GetBitmap(std::int32_t index) const { return m_Bitmaps[static_cast<std::size_t>(index)]; }

private:
    QMCRect& Part(std::int32_t part) { return m_Parts[static_cast<std::size_t>(part)]; }
    // Ends a press: the capture goes, the repeat timer stops, a drag ends.
    void EndPress();
    void Notify(std::int32_t code);
    // Copies of the bitmap one under another down the rectangle.
    QMCFlag TileVertically(QMCCanvas* canvas, const QMCRect& rect, const QMCDibSection& bitmap);

    std::array<QMCRect, kPartCount> m_Parts;
    std::array<QMCString, kBitmapCount> m_BitmapNames;
    std::array<QMCDibSection, kBitmapCount> m_Bitmaps;  // owned
    QMCFlag m_Repeating = 0;
    QMCFlag m_Dragging = 0;
    std::int32_t m_PressedPart = -1;
    QMCFlag m_Enabled = 1;
    QMCRect m_Dirty;
    std::int32_t m_AccelCountdown = 0;
    std::int32_t m_TickCountdown = 0;
    std::int32_t m_Step = 0;
    QMCDisplayObject* m_NotifyTarget = nullptr;  // not owned
    std::array<std::int32_t, 4> m_RepeatParams{1, 1, 1, 1};
    QMCFlag m_DragNotify = 1;
};

class QMCScrollBar : public QMCBasicScrollBar {
public:
    ~QMCScrollBar() override;
};
