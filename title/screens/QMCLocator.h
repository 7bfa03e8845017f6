// The locator: a miniature of the map (panel keyword Locator) whose
// hotspots (LocatorHotspot) stand for the map's sections. Each hotspot's
// GoTo action goes to its section; the hotspot of the section the locator
// was opened over is the marked one and wears a blue frame, and a hotspot
// under the mouse wears a red one.
//
// GoTo (keyword GoTo) stores after its owner a page id (32, unsigned) and a
// target name (a length-prefixed string). Run, it hands a non-empty name,
// joined to its page's name, to the title state as the go-to name, and goes
// to the page through the title state's GoTo.
#pragma once

#include <cstdint>

#include "core/QMCString.h"
#include "script/QMCAction.h"
#include "stage/QMCBasicHotspot.h"
#include "stage/QMCDisplayPanel.h"

class QMCLocatorPanel : public QMCDisplay {
public:
    QMCLocatorPanel();
    // Called by a GoTo read on the panel: the GoTo's owner becomes the
    // marked object when its page is the page the locator was opened over
    // (directly or as that place's page).
    void RegisterGoTo(std::uint32_t pageId, QMCDisplayObject* owner);
    QMCDisplayObject* GetMarkedObject() const { return m_Marked; }
    std::uint32_t GetFrontPageId() const { return m_FrontPageId; }

private:
    bool m_HasFrontPage = false;
    std::uint32_t m_FrontPageId = 0;
    QMCDisplayObject* m_Marked = nullptr;  // one of the panel's objects
};

class QMCLocatorHotspot : public QMCBasicHotspot {
public:
    enum Highlight : std::int32_t { kNone = 0, kRollOver = 1, kCurrent = 2 };

    QMCFlag OnRollOn() override;
    QMCFlag OnRollOff() override;
    QMCFlag OnOpen() override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    std::int32_t GetHighlight() const { return m_Highlight; }

private:
    // Blue for the marked object, none for the others.
    void RestHighlight();
    // Redraws the object's area: the frame of the new state shows.
    void ShowHighlight(std::int32_t highlight);

    std::int32_t m_Highlight = kNone;
};

class QMCGoToAction : public QMCAction {
public:
    QMCGoToAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    void CopyFrom(const QMCGoToAction& source);
    void SetTarget(std::uint32_t pageId, const QMCString& name) {
        m_PageId = pageId;
        m_Name = name;
    }
    std::uint32_t GetPageId() const { return m_PageId; }
    const QMCString& GetName() const { return m_Name; }

private:
    std::uint32_t m_PageId = 0;
    QMCString m_Name;
};
