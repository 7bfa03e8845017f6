// QMCScrollyPanel (keyword ScrollyPanel): a script panel whose content may
// be larger than the panel. It shows a view onto its objects and scrolls it
// to a position, by a pixel, a view or an amount in four directions,
// clamped at the content's far edges, and keeps its locator in step.
//
// QMCLocator (keyword Locator): a miniature picture with a framed marker
// showing which part of a scrolly panel (named by id, on any open page) is
// in view. The panel's scrolling moves the marker; dragging the marker
// scrolls the panel (at once, or on release with NoRefresh). Stored after
// the common record: the picture's name (string index) and the tracked
// panel's id (32). The panel and the locator know each other and each
// forgets the other when it goes.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCScriptPanel.h"

class QMCLocator;

class QMCScrollyPanel : public QMCScriptPanel {
public:
    // How far a scroll in one direction goes.
    enum : std::int32_t { kByPixel = 1, kByView = 2, kByAmount = 3 };

    QMCScrollyPanel() = default;
    ~QMCScrollyPanel() override;

    QMCFlag Create() override;
    QMCFlag IsScrollable() override { return m_Fits == 0 ? 1 : 0; }
    void OnClosing() override;

    // Whether the content fits the view (and so nothing scrolls).
    QMCFlag UpdateFits();
    QMCFlag Fits() const { return m_Fits; }
    const QMCRect& GetView() const { return m_View; }
    // The far edges are clamped; a negative position is kept.
    void ScrollTo(std::int32_t x, std::int32_t y, QMCFlag redraw);
    void ScrollLeft(std::int32_t mode, std::int32_t amount);
    void ScrollRight(std::int32_t mode, std::int32_t amount);
    void ScrollUp(std::int32_t mode, std::int32_t amount);
    void ScrollDown(std::int32_t mode, std::int32_t amount);
    // Gives the first object of the type the source, measures the content
    // again and has the locator lay itself out (keeping its marker with the
    // flag).
    QMCFlag SetSource(const QMCString& name, QMCFlag keep, QMCObjectTypeId type);
    // Attaches the locator (null detaches) and shows it the position.
    void SetLocator(QMCLocator* locator, QMCFlag redraw = 1);
    QMCLocator* GetLocator() const { return m_Locator; }
    // The locator went: the panel forgets it when it is its own.
    void ForgetLocator(QMCLocator* locator) {
        if (m_Locator == locator) m_Locator = nullptr;
    }

private:
    void ApplyScroll(const QMCPoint& position, QMCFlag redraw);

    QMCLocator* m_Locator = nullptr;  // not owned
    QMCFlag m_Fits = 0;
    QMCRect m_View;
};

class QMCLocator : public QMCDisplayObject {
public:
    QMCLocator();
    ~QMCLocator() override;

    QMCFlag Create() override;
    QMCFlag Destroy() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Reset() override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnMouseDown(const QMCPoint& point) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;

    // The tracked panel scrolled to (x, y).
    virtual QMCFlag SetScrollPosition(std::int32_t x, std::int32_t y, QMCFlag redraw);
    // Scrolls the tracked panel to where the marker stands.
    virtual QMCFlag ScrollTrackedPanel();
    // Measures the tracked panel again; without the keep flag the marker
    // stays centred where it was.
    virtual QMCFlag Relayout(QMCFlag keep);

    // The panel went: the locator forgets it when it is the one tracked.
    void ForgetTrackedPanel(QMCScrollyPanel* panel) {
        if (m_TrackedPanel == panel) m_TrackedPanel = nullptr;
    }
    QMCScrollyPanel* GetTrackedPanel() const { return m_TrackedPanel; }
    std::int32_t GetTrackedPanelId() const { return m_TrackedPanelId; }
    const QMCRect& GetMarker() const { return m_Marker; }
    const QMCPoint& GetLastPosition() const { return m_Last; }
    QMCFlag Fits() const { return m_Fits; }
    QMCFlag IsDragging() const { return m_Dragging; }

private:
    // The first panel of the id on the open pages that scrolls.
    QMCScrollyPanel* FindTrackedPanel();
    // Takes the panel's rectangle and content size; 1 when the content is
    // larger than the view.
    bool MeasurePanel();
    QMCFlag Redraw();
    // Content coordinate of a marker offset along one axis, and back.
    static std::int32_t Scale(std::int32_t value, std::int32_t numerator, std::int32_t denominator);

    QMCFlag m_Fits = 0;
    std::int32_t m_ViewWidth = 0;
    std::int32_t m_ContentWidth = 0;
    std::int32_t m_ViewHeight = 0;
    std::int32_t m_ContentHeight = 0;
    QMCPoint m_DragOffset;
    QMCRect m_Marker;
    QMCSize m_MarkerSize;
    QMCString m_ImageName;
    std::int32_t m_TrackedPanelId = 0;
    QMCRect m_PanelRect;
    QMCRect m_ContentRect;
    QMCPoint m_Last;
    QMCScrollyPanel* m_TrackedPanel = nullptr;  // not owned
    QMCFlag m_Dragging = 0;
    QMCDibSection m_Image;  // owned
};

// Registers the scrolly panel and the locator with their factories.
void InstallScrollyPanel();
