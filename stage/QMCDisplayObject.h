// QMCDisplayObject: base class of every page element (bitmaps, hotspots,
// buttons, sprites, text, edit boxes, lists ...). An object belongs to one
// panel, which owns it, keeps it in its list sorted by Z order, lends it a
// DC or canvas and routes input to it. The base holds what all objects
// share: the stored definition (id, key, style bits, bounds, cursor,
// visibility, Z order, optional hit mask, transparency, event handlers and
// local script variables), the common script properties, the hit test, the
// default mouse behaviour and the file and picture helpers of the image
// classes.
//
// Stored definition (big-endian; string indexes are 32-bit 1-based indexes
// into the page data's string block): id (32), key (32), style (32),
// bounds (4 x 16, absent with NoRectScrunge), cursor name (string index),
// visible (16), Z order (32), hit mask (a stored cell grid, only with
// PolyRegion), transparent (16), handler list, local scope flag [scope].
// Derived classes read their own fields after this run.
#pragma once

#include <cstdint>

#include "app/QMCEventTarget.h"
#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "platform/win_types.h"
#include "script/QMCPropertyStatus.h"
#include "script/QMCScriptTypeIds.h"

class QMCArchive;
class QMCCanvas;
class QMCCellGrid;
class QMCKeyMessage;
class QMCPanel;

// Style bits (m_Style).
enum : std::uint32_t {
    kStyleAlwaysActive = 0x1,
    kStyleOwnCapture = 0x2,
    kStyleResetResources = 0x4,
    kStylePreload = 0x8,
    kStyleLoadOnDemand = 0x10,
    kStyleAutoPlay = 0x20,
    kStyleAutoRewind = 0x40,
    kStylePlayInChild = 0x80,
    kStyleNoRectScrunge = 0x100,
    kStyleFixedPosition = 0x200,
    kStyleNoRefresh = 0x400,
    kStylePolyRegion = 0x800,
};

// State bits (m_State).
enum : std::uint32_t {
    kStateDisabled = 0x1,
    kStateOverButton = 0x2,
    kStateSelected = 0x4,
};

// Property ids of display objects (a property's name is string 1299 + id,
// Cursor's 1333) and the property types of GetPropertyInfo.
enum : std::int32_t {
    kPropLeft = 1,
    kPropTop = 2,
    kPropWidth = 3,
    kPropHeight = 4,
    kPropHighlight = 5,
    kPropDisabled = 8,
    kPropOverButton = 9,
    kPropSelected = 10,
    kPropAlwaysActive = 11,
    kPropNoRefresh = 21,
    kPropPageCloseIfClicked = 22,
    kPropName = 23,
    kPropFile = 24,
    kPropOnClick = 25,
    kPropTransparent = 26,
    kPropPolyRegion = 27,
    kPropZOrder = 29,
    kPropVisible = 30,
    kPropCursor = 33,

    kPropTypeNone = 0,
    kPropTypeNumber = 1,
    kPropTypeLogical = 2,
    kPropTypeString = 3,
    kPropTypeCall = 4,

    kPropNameBase = 1299,
    kPropCursorName = 1333,
};

enum : std::int32_t {
    kMsgBitmapLoadFailed = 1094,  // "Unable to load a bitmap from file %s. ..."
};

// What display objects need of the layers around them that have no class
// of their own here yet; tests and the start-up install them.
// Where display objects find their files and cursors. The stage's own
// answers by default: the current template store's data directory, the
// named-cursor table (the busy cursor stays while the main frame is busy),
// and no page folders. Tests put their own in place for a scope with
// QMCObjectEnvironmentScope.
class QMCObjectEnvironment {
public:
    virtual ~QMCObjectEnvironment() = default;
    // The template store's data directory, without a final backslash.
    virtual void GetDataDirectory(QMCString& directory);
    // The panel's page-directory flag and the name of its page: pictures of
    // such panels live in a folder named after the page. Off here.
    virtual QMCFlag UsesPageDirectory(QMCPanel* panel);
    virtual void GetPageName(QMCPanel* panel, QMCString& name);
    // Selects the named cursor unless the frame is busy.
    virtual void SetCursorByName(const char* name);
    // Whether the cursor table knows the name (ignoring case); the entry's
    // own spelling goes to `spelling`.
    virtual QMCFlag FindCursorName(const char* name, QMCString& spelling);
};

// The environment in use (the stage's own unless a scope replaced it).
QMCObjectEnvironment& ObjectEnvironment();

class QMCObjectEnvironmentScope {
public:
    explicit QMCObjectEnvironmentScope(QMCObjectEnvironment& environment);
    ~QMCObjectEnvironmentScope();
    QMCObjectEnvironmentScope(const QMCObjectEnvironmentScope&) = delete;
    QMCObjectEnvironmentScope& operator=(const QMCObjectEnvironmentScope&) = delete;

private:
    QMCObjectEnvironment* m_Previous;
};

// The data directory of the page data (no final backslash).
void GetStageDataDirectory(QMCString& directory);
// Selects a named cursor (the busy cursor stays while the frame is busy).
void SetCursorByName(const char* name);
// A main-frame timer that calls the receiver's HandleMessage on every tick
// (period in ms, 0 the frame's default); stopped by the receiver's end.
QMCFlag StartObjectTimer(QMCReceiver* receiver, std::int32_t periodMs);
void StopObjectTimer(QMCReceiver* receiver);

class QMCDisplayObject : public QMCEventTarget {
public:
    QMCDisplayObject();
    ~QMCDisplayObject() override;

    // Slots replaced from QMCEventTarget.
    void GetDataPath(QMCString& path) override;
    plat::HDC GetDC() override;
    QMCFlag ReleaseDC(plat::HDC dc) override;
    QMCCanvas* GetCanvas() override;
    QMCFlag ReleaseCanvas(QMCCanvas* canvas) override;
    QMCEventTarget* GetPanel() override;
    std::int32_t GetNumberProperty(std::int32_t id, std::int32_t& value) override;
    std::int32_t SetNumberProperty(std::int32_t id, std::int32_t value) override;
    std::int32_t GetLogicalProperty(std::int32_t id, QMCFlag& value) override;
    std::int32_t SetLogicalProperty(std::int32_t id, QMCFlag value) override;
    std::int32_t GetStringProperty(std::int32_t id, QMCString& value) override;
    std::int32_t SetStringProperty(std::int32_t id, const QMCString& value) override;
    std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) override;
    std::int32_t GetKind() override;  // kDisplayObjectKind

    // The display object's own slots, in order.
    virtual QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId);
    virtual QMCFlag Reset();  // clears the style and state bits
    virtual QMCRect GetRect();
    virtual QMCRect GetActiveRect();
    virtual QMCFlag HitTest(const QMCPoint& point);
    virtual QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip);
    virtual QMCFlag OnMouseDown(const QMCPoint& point);
    virtual QMCFlag OnClick(const QMCPoint& point, std::int32_t flags);
    virtual QMCFlag OnDoubleClick(const QMCPoint& point);
    virtual QMCFlag OnMouseMove(const QMCPoint& point);
    virtual QMCFlag OnRollOn();
    virtual QMCFlag OnRollOff();
    virtual QMCFlag OnOpen();
    virtual void SetId(std::int32_t id) { m_Id = id; }
    virtual void SetKey(std::int32_t key) { m_Key = key; }
    virtual void OffsetFixed(const QMCPoint& point);
    virtual void SetRect(const QMCRect& rect) { m_Rect = rect; }
    virtual QMCFlag OnObjectQuery() { return 0; }
    virtual QMCFlag IsTransparent() { return m_Transparent; }
    virtual std::uint32_t GetStateFlags() { return m_State; }
    virtual void SetStateFlags(std::uint32_t bits) { m_State |= bits; }
    virtual void ClearStateFlags(std::uint32_t bits) { m_State &= ~bits; }
    virtual QMCFlag TestStateFlags(std::uint32_t bits) { return (m_State & bits) != 0 ? 1 : 0; }
    virtual std::uint32_t GetStyleFlags() { return m_Style; }
    virtual void SetStyleFlags(std::uint32_t bits) { m_Style |= bits; }
    virtual void ClearStyleFlags(std::uint32_t bits) { m_Style &= ~bits; }
    virtual QMCFlag TestStyleFlags(std::uint32_t bits) { return (m_Style & bits) != 0 ? 1 : 0; }
    virtual QMCFlag OnKey(const QMCKeyMessage& key);
    virtual QMCFlag OnSetFocus() { return 0; }
    virtual QMCFlag OnKillFocus() { return 0; }
    // Numbered notices between objects of one panel.
    virtual QMCFlag OnObjectMessage(std::int32_t message, std::int32_t a, std::int32_t b, std::int32_t c);
    // Replaces the handler of the same event (the first one), appending the
    // new one; null is ignored. The object takes the handler.
    virtual void SetEventHandler(QMCEventHandler* handler);
    // Image classes load a new source; 0 here.
    virtual QMCFlag SetSource(const QMCString& name, std::int32_t argument);
    virtual QMCFlag OnObjectPair(std::int32_t, std::int32_t) { return 0; }
    virtual QMCFlag OnObjectPoll() { return 0; }
    virtual void SetTransparent() { m_Transparent = 1; }
    virtual void ClearTransparent() { m_Transparent = 0; }
    virtual const QMCString& GetObjectText();  // one shared empty string
    virtual QMCFlag OnObjectValue(std::int32_t) { return 1; }
    virtual QMCFlag OnObjectTest() { return 0; }
    virtual void OnObjectSet(std::int32_t) {}

    // Non-virtual operations.
    std::int32_t GetId() const { return m_Id; }
    std::int32_t GetKey() const { return m_Key; }
    QMCObjectTypeId GetTypeId() const { return m_TypeId; }
    QMCPanel* GetOwnerPanel() const { return m_Panel; }
    void SetTypeAndPanel(QMCObjectTypeId typeId, QMCPanel* panel) {
        m_TypeId = typeId;
        m_Panel = panel;
    }
    QMCFlag IsVisible() const { return m_Visible; }
    std::int32_t GetZOrder() const { return m_ZOrder; }
    const QMCString& GetCursorName() const { return m_Cursor; }
    QMCCellGrid* GetHitMask() const { return m_HitMask; }
    const QMCRect& GetFixedRect() const { return m_FixedRect; }
    // Whether the panel's capture object is this object.
    QMCFlag HasCapture();
    // Whether a click on the object may act (and so close its page's child
    // pages); 0 keeps the object quiet. Property PageCloseIfClicked, 1 at
    // first. The setter stores the flag as given and returns the object.
    QMCFlag GetPageCloseIfClicked() const { return m_PageCloseIfClicked; }
    QMCDisplayObject& SetPageCloseIfClicked(QMCFlag on) {
        m_PageCloseIfClicked = on;
        return *this;
    }

    // Draws the picture into the rectangle (null: the object's bounds); the
    // source offset is the rectangle's top-left minus the object's, so a
    // part of the bounds draws the matching part of the picture. Without a
    // canvas the object's own canvas is used and given back.
    QMCFlag DrawDibSection(QMCCanvas* canvas, const QMCRect* rect, const QMCDibSection& dib, std::int32_t flags);
    // The same with the picture's point that lands on the rectangle's
    // top-left given.
    QMCFlag DrawDibSectionFrom(QMCCanvas* canvas, const QMCRect& rect, const QMCDibSection& dib, const QMCPoint& from,
                               std::int32_t flags);
    // 1 when the point (relative to the object's top-left) lies outside the
    // picture or on a pixel of the transparent colour; 0 on any other pixel
    // and for a picture without bits.
    QMCFlag IsTransparentAt(const QMCDibSection& dib, const QMCPoint& point);
    // The name as is (flag set), or the data directory, the page folder
    // (when the panel uses one) or a backslash, and the name.
    void MakeFilePath(QMCString& path, const QMCString& name, QMCFlag asIs);
    // MakeFilePath, then ".dib" and ".png" (".png" first with the flag)
    // until a file exists; without one, found = 0 and the first path.
    void FindImageFile(QMCString& path, const QMCString& name, QMCFlag asIs, QMCFlag& found, QMCFlag pngFirst);
    // Reads the picture file found for the name (by its first bytes); with
    // the report flag reports 1094 when nothing loaded.
    QMCFlag LoadImage(QMCDibSection& dib, const QMCString& name, QMCFlag asIs, QMCFlag report);
    // '@name': a bitmap resource; '~name' with MungedSprites on: the file
    // path with ".png", then ".dib"; anything else (and a '~' name that
    // found nothing): LoadImage.
    QMCFlag LoadBitmap(QMCDibSection& dib, const QMCString& name);

    // Whether the point (content coordinates) lies in the bounds, edges
    // included.
    QMCFlag PointInRect(const QMCPoint& point) const { return m_Rect.PtInRect(point); }

protected:
    // Redraws the rectangle through the panel (no canvas, slate on).
    QMCFlag RedrawThroughPanel(const QMCRect& rect, QMCFlag useSlate = 1);
    // The panel's rectangle (empty without a panel).
    QMCRect GetPanelRect();

    QMCObjectTypeId m_TypeId;
    std::uint32_t m_Style = 0;
    QMCRect m_Rect;
    QMCCellGrid* m_HitMask = nullptr;  // owned
    QMCString m_Cursor;
    QMCPanel* m_Panel = nullptr;       // not owned
    std::uint32_t m_State = 0;
    std::int32_t m_Id = -1;
    std::int32_t m_Key = 0;
    std::int16_t m_Word1 = 1;
    std::int16_t m_Word2 = 0;
    std::int16_t m_Word3 = 0;
    QMCRect m_FixedRect;
    QMCFlag m_Visible = 1;
    std::int32_t m_ZOrder = 0;
    QMCFlag m_Transparent = 0;
    QMCFlag m_PageCloseIfClicked = 1;
};

// The panel's owning list of its objects, in ascending Z order.
class QMCDisplayObjectList : public QMCObList {
public:
    QMCDisplayObject* GetHead() { return static_cast<QMCDisplayObject*>(QMCObList::GetHead()); }
    QMCDisplayObject* GetTail() { return static_cast<QMCDisplayObject*>(QMCObList::GetTail()); }
    QMCDisplayObject* GetNext(QMCDisplayObject* o) { return static_cast<QMCDisplayObject*>(QMCObList::GetNext(o)); }
    QMCDisplayObject* GetPrev(QMCDisplayObject* o) { return static_cast<QMCDisplayObject*>(QMCObList::GetPrev(o)); }
    QMCDisplayObject* GetAt(std::int32_t i) const { return static_cast<QMCDisplayObject*>(QMCObList::GetAt(i)); }
    QMCFlag AddTail(QMCDisplayObject* o) { return QMCObList::AddTail(o); }
    QMCFlag Remove(QMCDisplayObject* o) { return QMCObList::Remove(o); }
    // Before the first member whose Z order is strictly greater (equal Z
    // orders keep their arrival order); appended when there is none. A Z
    // order that cannot be read counts as 0.
    QMCFlag InsertByZOrder(QMCDisplayObject* object);
    // Takes the object out without deleting it and inserts it again.
    QMCFlag ReSort(QMCDisplayObject* object);
};

// Free helpers for classes that mark a rectangle: an outline in the DC's
// pen, and the rectangle's pixels inverted.
void DrawFrameRect(plat::HDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
void InvertFrameRect(plat::HDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
