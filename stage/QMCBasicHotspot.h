// QMCBasicHotspot: an invisible clickable area of a panel. A click inside
// fires the object's on_click; while the click's actions run the hotspot
// can show a highlight: the part of the panel's first Bitmap under it,
// recoloured through one of the main frame's palette remap tables, taken
// off again on the first 100 ms timer tick that finds the actions done.
// Hotspot, NoCloseHotspot, NavBarHotspot and the title's hotspots build on
// it and keep its definition fields, highlight and properties.
//
// Stored after the common fields: highlight mode (32), hotspot value (32).
#pragma once

#include <cstdint>

#include "platform/win_types.h"
#include "stage/QMCDisplayObject.h"

class QMCBasicHotspot : public QMCDisplayObject {
public:
    QMCBasicHotspot();
    ~QMCBasicHotspot() override;

    // The highlight timer's tick.
    void HandleMessage(const QMCWindowMessage& message) override;
    // A click sent by the SendMessage action.
    QMCFlag OnSendMessage(const std::int32_t& message) override;
    std::int32_t GetNumberProperty(std::int32_t id, std::int32_t& value) override;
    std::int32_t SetNumberProperty(std::int32_t id, std::int32_t value) override;
    std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) override;
    QMCFlag Create() override { return 1; }
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Reset() override;
    QMCFlag Draw(QMCCanvas*, const QMCRect*) override { return 1; }
    QMCFlag OnMouseDown(const QMCPoint&) override { return 1; }
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnObjectPoll() override { return 0; }

    // Mode 0 gives the main frame's remap table 0, modes 1-4 tables 1-4,
    // any other none. The table is a block of 40 header bytes and 256
    // 16-bit palette indexes.
    virtual plat::HGLOBAL GetHighlightTable(std::int32_t mode);

    // Shows (or takes off) the highlight; nothing with mode 0.
    void ShowHighlight(QMCFlag on);
    QMCFlag SetHighlightMode(std::int32_t mode) {
        m_Highlight = mode;
        return 1;
    }
    std::int32_t GetHighlightMode() const { return m_Highlight; }
    std::int32_t GetHotspotValue() const { return m_HotspotValue; }
    // Whether the highlight timer runs.
    QMCFlag IsHighlightTimerRunning() const { return m_TimerRunning; }

protected:
    // Fires on_click with the type id as value and starts the highlight.
    void Activate();

    std::int32_t m_Highlight = 0;
    plat::HGLOBAL m_Block = nullptr;      // freed by the destructor
    plat::HGDIOBJ m_GdiObject = nullptr;  // deleted by the destructor
    std::int32_t m_HotspotValue = 0;
    QMCFlag m_TimerRunning = 0;
};

// The remap table blocks of the highlight (the main frame's five). Null
// here: the stored remap tables of the graphics layer, built on the first
// request.
using QMCHighlightTableSource = plat::HGLOBAL (*)(std::int32_t index);
void SetHighlightTableSource(QMCHighlightTableSource source);
