// QMCPanel: a rectangular layer of a page window. A panel owns the display
// objects that stand on it (kept in ascending Z order), reads itself and
// them from the page data, routes mouse and keyboard input to them, answers
// the panel's script properties and draws itself through an off-screen slate
// (QMCPanelDraw.cpp), from which a page change's transition is played
// (QMCPanelTransition.cpp).
//
// Coordinates: the panel rectangle is in page-window client coordinates;
// display objects live in the panel's content coordinates. A page point
// (x, y) becomes the content point (x + scroll x - left, y + scroll y - top -
// the page window's content offset).
//
// The page window, its page object and the frame's page bookkeeping
// (QMCFramePages) are the panel's neighbours in this library and are called
// directly; only the caret of a text field is a service (QMCCaretService.h).
#pragma once

#include <cstdint>
#include <vector>

#include "app/QMCEventTarget.h"
#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "core/QMCString.h"
#include "script/QMCScriptTypeIds.h"

class QMCArchive;
class QMCCanvas;
class QMCDisplayObject;
class QMCDisplayObjectList;
class QMCKeyMessage;
class QMCPage;
class QMCPageWindow;
class QMCPanel;
class QMCPanelDef;

// Panel property ids.
enum : std::int32_t {
    kPanelPropLeft = 1,
    kPanelPropTop = 2,
    kPanelPropWidth = 3,
    kPanelPropHeight = 4,
    kPanelPropScrollWidth = 6,
    kPanelPropScrollHeight = 7,
    kPanelPropPageCloseIfClicked = 22,
    kPanelPropName = 23,
};

// Messages of the panel.
enum : std::int32_t {
    kMsgNoDisplayObjectId = 1030,    // "Couldn't find Display Object %d "
    kMsgNoDisplayObjectName = 1046,  // "Display Object %s does not exist"
    kMsgCannotCreateSlate = 1098,    // "Cannot Create Slate!"
};

class QMCPanel : public QMCEventTarget {
public:
    QMCPanel();
    ~QMCPanel() override;

    // ---- event-target slots ----------------------------------------------
    void GetDataPath(QMCString& path) override;
    plat::HDC GetDC() override;
    QMCFlag ReleaseDC(plat::HDC dc) override;
    QMCCanvas* GetCanvas() override;
    QMCFlag ReleaseCanvas(QMCCanvas* canvas) override;
    QMCEventTarget* GetPanel() override { return this; }
    std::int32_t GetNumberProperty(std::int32_t id, std::int32_t& value) override;
    std::int32_t SetNumberProperty(std::int32_t id, std::int32_t value) override;
    std::int32_t GetLogicalProperty(std::int32_t id, QMCFlag& value) override;
    std::int32_t SetLogicalProperty(std::int32_t id, QMCFlag value) override;
    std::int32_t GetStringProperty(std::int32_t id, QMCString& value) override;
    std::int32_t SetStringProperty(std::int32_t id, const QMCString& value) override;
    std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) override;
    std::int32_t GetKind() override { return kPanelKind; }
    QMCFlag Create() override;
    QMCFlag Destroy() override;
    QMCEventTarget* GetPageTarget() override;

    // ---- panel slots -----------------------------------------------------
    virtual QMCFlag InitFromDefinition(std::int32_t panelId, QMCPage* page);
    virtual QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page);
    virtual QMCFlag CloseChildPages(QMCFlag& closedAny, QMCFlag flag);
    virtual QMCFlag RefreshPageCloseIfClicked();
    virtual QMCFlag Slot32() { return 1; }
    // Composes the rectangle (content coordinates; null: the whole visible
    // panel) and shows it; canvas null: the page window's. Always 1.
    virtual QMCFlag Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate);
    virtual QMCFlag DrawBackground(QMCCanvas* canvas, const QMCRect& rect, QMCFlag flag);
    virtual QMCFlag Slot35(std::int32_t, std::int32_t) { return 1; }
    virtual QMCFlag DrawOverlay(QMCCanvas* canvas, const QMCRect& rect);
    // Composes the rectangle (content coordinates) into the canvas as Draw
    // does in its slate (`useSlate`: the pages under a see-through panel
    // too), and nothing more: no transition is played or used up, no
    // message is pumped, the caret is left alone.
    void Compose(QMCCanvas* canvas, const QMCRect& rect, QMCFlag useSlate);
    // Input at a page point (page-window client coordinates).
    virtual QMCFlag OnMouseDown(QMCPoint& point);
    virtual QMCFlag OnClick(QMCPoint& point);
    virtual QMCFlag OnDoubleClick(QMCPoint& point);
    virtual QMCFlag OnMouseMove(QMCPoint& point);
    virtual QMCFlag OnOpen();
    virtual QMCFlag OnKey(QMCKeyMessage& key);
    virtual QMCFlag Slot43() { return 1; }
    virtual QMCFlag ResetRollOver();
    virtual QMCFlag IsScrollable() { return 0; }
    // The panel is about to go (its list deletes it next).
    virtual void OnClosing() {}
    // A closed panel that is shown again (a page change that could not
    // build its new page gives the window its old panels back): it can be
    // closed, and fire its close events, once more.
    virtual void Reopen() { m_Closing = 0; }

    // ---- non-virtual operations ------------------------------------------
    void SetTransition(std::int32_t code) { m_Transition = code; }
    std::int32_t GetTransition() const { return m_Transition; }
    QMCFlag IsTransitionArmed() const { return m_TransitionArmed; }
    void BindPage(QMCPageWindow* window);
    QMCPage* SetPageObject(QMCPage* page);
    void SetPreviousPanel(QMCPanel* panel) { m_PreviousPanel = panel; }
    QMCPanel* GetPreviousPanel() const { return m_PreviousPanel; }
    void SetRect(const QMCRect& rect) { m_Rect = rect; }
    void GetRect(QMCRect& out) const { out = m_Rect; }
    const QMCRect& GetRect() const { return m_Rect; }
    std::int32_t GetId() const { return m_Id; }
    QMCPanelTypeId GetTypeId() const { return m_TypeId; }
    QMCPageWindow* GetPage() const { return m_PageWindow; }
    QMCPage* GetPageObject() const { return m_Page; }
    const QMCPoint& GetScrollPosition() const { return m_ScrollPos; }
    void SetScrollPosition(const QMCPoint& point) { m_ScrollPos = point; }
    const QMCPoint& GetExtent() const { return m_Extent; }
    QMCDisplayObjectList& GetObjectList() { return *m_Objects; }
    QMCDisplayObject* GetCaptureObject() const { return m_CaptureObject; }
    void ClearCaptureObject() { m_CaptureObject = nullptr; }
    QMCDisplayObject* SetCaptureObject(QMCDisplayObject* object);
    QMCPanel* SetFocusObject(QMCDisplayObject* object);
    QMCDisplayObject* GetFocusObject() const { return m_FocusObject; }
    QMCDisplayObject* GetRollOverObject() const { return m_RollOverObject; }
    void ForgetRollOver() { m_RollOverObject = nullptr; }
    QMCFlag GetPageCloseIfClicked() const { return m_PageCloseIfClicked; }
    QMCFlag IsClosed() const { return m_Closing; }
    void SetClosing() { m_Closing = 1; }
    // Marks the panel closed and fires its close events (OnClosing); the
    // frame's capture and the window's hold on it go. Its list deletes it
    // later or at once. Nothing the second time.
    void Close();
    QMCFlag GetDefFlag() const { return m_DefFlag; }
    QMCFlag IsInTransition() const { return m_InTransition; }
    void SetInTransition(QMCFlag on) { m_InTransition = on; }
    QMCCanvas* GetDissolveCanvas() const { return m_DissolveCanvas; }

    QMCFlag HitTest(const QMCPoint& pagePoint) const;
    // The page point in content coordinates.
    QMCPoint ToContent(const QMCPoint& pagePoint) const;
    QMCDisplayObject* FindObjectById(std::int32_t id);
    QMCDisplayObject* FindObjectByKey(std::int32_t key);
    // Tail to head: the first object of an enabled type that is hit.
    QMCDisplayObject* FindObjectAt(const QMCPoint& contentPoint);
    void GetMousePoint(QMCPoint& out) const;
    void NotifyScroll();
    QMCFlag SetObjectSource(const QMCString& name, QMCObjectTypeId type);
    QMCFlag DrawUnderlay(QMCCanvas* canvas, const QMCRect& rect);
    void ScrollToFraction(std::int32_t x, std::int32_t y);

    // Inserts an object by its Z order and raises the extent to it.
    void AddObject(QMCDisplayObject* object);

    // The template's panel definition (null, reported, when missing).
    QMCPanelDef* FindDefinition() const;

    // Reveals the slate on the canvas with the effect (speed in ms, 0
    // automatic); ends with the whole new picture shown.
    void PlayTransition(QMCCanvas* canvas, const QMCRect& rect, QMCCanvas* slate, std::int32_t effect,
                        std::int32_t speed);

protected:
    void RaiseExtent(const QMCRect& rect);
    std::int32_t TemplateId() const;

    QMCFlag m_DefFlag = 0;
    QMCFlag m_TransitionArmed = 0;
    QMCRect m_Rect;
    QMCPoint m_ScrollPos;
    QMCPoint m_Extent;
    std::int32_t m_Id = 0;
    QMCPanelTypeId m_TypeId;
    QMCDisplayObjectList* m_Objects = nullptr;
    QMCPage* m_Page = nullptr;
    QMCPageWindow* m_PageWindow = nullptr;
    QMCDisplayObject* m_CaptureObject = nullptr;
    std::int32_t m_Transition = 0;
    QMCFlag m_PageCloseIfClicked = 0;
    QMCDisplayObject* m_RollOverObject = nullptr;
    QMCCanvas* m_DissolveCanvas = nullptr;
    QMCPanel* m_PreviousPanel = nullptr;
    QMCFlag m_Closing = 0;
    QMCDisplayObject* m_FocusObject = nullptr;
    QMCFlag m_InTransition = 0;

private:
    // Clears the roll-over object's OverButton state and sends it OnRollOff.
    void RollOff();
};

// The panels of a page window, in drawing order. Removing a panel marks it
// closing, lets the frame's capture go when the panel held one and makes
// its page window forget it (focus, capture and roll-over).
class QMCPanelList : public QMCObList {
public:
    QMCPanel* GetHead() { return static_cast<QMCPanel*>(QMCObList::GetHead()); }
    QMCPanel* GetTail() { return static_cast<QMCPanel*>(QMCObList::GetTail()); }
    QMCPanel* GetNext(QMCPanel* panel) { return static_cast<QMCPanel*>(QMCObList::GetNext(panel)); }
    QMCPanel* GetPrev(QMCPanel* panel) { return static_cast<QMCPanel*>(QMCObList::GetPrev(panel)); }
    QMCFlag AddTail(QMCPanel* panel) { return QMCObList::AddTail(panel); }
    QMCFlag RemovePanel(QMCPanel* panel);
    void RemoveAllPanels();
};

// Keyword look-up and creation of display objects while reading.
QMCObjectTypeId FindObjectTypeByName(const QMCBaseString& name);
QMCDisplayObject* CreateDisplayObjectByName(const QMCBaseString& name);
QMCDisplayObject* CreateDisplayObjectById(QMCObjectTypeId id);
