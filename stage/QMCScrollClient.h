// QMCScrollClient: the scroll model shared by the objects that scroll (the
// scroll pane and the scroll bar): a range from a minimum to a maximum, a
// position kept inside it, a page size and the number of pixels (the
// travel) the range maps to. A scroll client can drive a partner: a bar
// names the object it moves by id, links to it when it opens, takes over
// its range, page size and position and passes every move on.
//
// QMCScrollPane shows a tall picture through the object's rectangle and
// scrolls it vertically; the position picks the band of rows shown.
//
// Stored definition (big-endian; it replaces the common record): id (32),
// bounds (4 x 16), cursor name (string index), link flag (16), partner id
// (32), minimum, maximum and start position (32 each). The pane adds the
// picture's name (string index).
#pragma once

#include <cstdint>

#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCDisplayObject.h"

// The pane's number properties.
enum : std::int32_t {
    kPropScrollPosition = 91,
    kPropScrollMaximum = 93,
    kPropScrollMinimum = 95,
    kPropScrollPositionName = 10383,  // "Scroll Position Top"
    kPropScrollMaximumName = 10384,
    kPropScrollMinimumName = 10385,
};

class QMCScrollClient : public QMCDisplayObject {
public:
    QMCScrollClient() = default;
    ~QMCScrollClient() override;

    QMCFlag Create() override { return 1; }
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Reset() override;
    QMCFlag Draw(QMCCanvas*, const QMCRect*) override { return 1; }
    QMCFlag OnMouseDown(const QMCPoint&) override { return 1; }
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnOpen() override;

    // The scroll model. Every call between these goes through the virtual
    // table, so a subclass that replaces one changes the others too.
    virtual QMCFlag SetRange(std::int32_t minimum, std::int32_t maximum);
    virtual QMCFlag ChangeRange(std::int32_t minimum, std::int32_t maximum) { return SetRange(minimum, maximum); }
    // Limited to at most the maximum, then to at least the minimum; then
    // OnPositionChanged, also when nothing moved.
    virtual QMCFlag SetPosition(std::int32_t position);
    virtual QMCFlag ChangePosition(std::int32_t position) { return SetPosition(position); }
    virtual QMCFlag ScrollToStart() { return SetPosition(m_Min); }
    virtual QMCFlag ScrollToEnd() { return SetPosition(m_Max); }
    virtual QMCFlag LineUp() { return SetPosition(m_Position - 1); }
    virtual QMCFlag LineDown() { return SetPosition(m_Position + 1); }
    virtual QMCFlag PageUp() { return SetPosition(m_Position - m_PageSize); }
    virtual QMCFlag PageDown() { return SetPosition(m_Position + m_PageSize); }
    virtual QMCFlag OnPositionChanged() { return 1; }

    void GetRange(std::int32_t& minimum, std::int32_t& maximum) const {
        minimum = m_Min;
        maximum = m_Max;
    }
    std::int32_t GetCurrentPosition() const { return m_Position; }
    std::int32_t GetStartPosition() const { return m_StartPosition; }
    std::int32_t GetRangeSpan() const { return m_Range; }
    std::int32_t GetTravel() const { return m_Travel; }
    std::int32_t GetScrollPageSize() const { return m_PageSize; }
    QMCScrollClient* GetPartner() const { return m_Partner; }
    QMCScrollClient* GetFollower() const { return m_Follower; }
    std::int32_t GetPartnerId() const { return m_PartnerId; }
    QMCFlag IsLinked() const { return m_Linked != 0 ? 1 : 0; }

    // Links to the partner (null: none): the partner follows this object's
    // moves; this object takes the partner's range, page size and position.
    void LinkPartner(QMCScrollClient* partner);
    // Range value to pixels of travel and back, rounding halves up. A zero
    // travel or range converts to 0.
    std::int32_t ValueToPixels(std::int64_t value) const;
    std::int32_t PixelsToValue(std::int32_t pixels) const;

protected:
    // The position limited as SetPosition limits it.
    std::int32_t Clamped(std::int32_t position) const;

    QMCFlag m_Linked = 0;
    QMCScrollClient* m_Partner = nullptr;   // not owned
    std::int32_t m_PartnerId = 0;
    QMCScrollClient* m_Follower = nullptr;  // not owned
    std::int32_t m_Min = 0;
    std::int32_t m_Max = 0;
    std::int32_t m_StartPosition = 0;
    std::int32_t m_Position = 0;
    std::int32_t m_PageSize = 0;
    std::int32_t m_Range = 0;
    std::int32_t m_Travel = 0;
};

class QMCScrollPane : public QMCScrollClient {
public:
    QMCScrollPane();
    ~QMCScrollPane() override;

    std::int32_t GetNumberProperty(std::int32_t id, std::int32_t& value) override;
    std::int32_t SetNumberProperty(std::int32_t id, std::int32_t value) override;
    std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) override;
    // Loads the picture; its height less the view's is the travel, one view
    // is one page. 1 when the picture loaded.
    QMCFlag Create() override;
    QMCFlag Destroy() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnPositionChanged() override;

    // The picture, loaded first when it is not (the pane keeps it).
    QMCDibSection GetImage();
    const QMCString& GetImageName() const { return m_ImageName; }
    // The picture Create loads next.
    void SetImageName(const QMCString& name) { m_ImageName = name; }
    const QMCRect& GetImageRect() const { return m_ImageRect; }

private:
    QMCString m_ImageName;
    QMCDibSection m_Image;  // owned
    QMCRect m_ImageRect;
};

// Registers the scroll objects (ScrollBar) with the display-object factory.
void RegisterScrollDisplayObjects();
