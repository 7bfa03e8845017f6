// Stand-ins for pages, panels and display objects that the interpreter's
// stage services reach, and a fixture that gives every test a clean interpreter.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/QMCEventScriptService.h"
#include "app/QMCEventTarget.h"
#include "core/QMCErrorReport.h"
#include "script/QMCBuiltins.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptScope.h"
#include "script/QMCValue.h"

namespace pwtest {

// Pages are matched only by m_PageId; each panel adds itself to m_Panels when it is constructed,
// and the page never deletes them.
class FakePage : public QMCEventTarget {
public:
    explicit FakePage(std::int32_t pageId) : m_PageId(pageId) {}
    std::int32_t GetKind() override { return kPageWindowKind; }
    std::int32_t m_PageId;
    std::vector<QMCEventTarget*> m_Panels;
};

class FakePanel : public QMCEventTarget {
public:
    // A null page leaves the panel out of every page's list, so FindPanel cannot reach it.
    FakePanel(std::int32_t id, FakePage* page) : m_Id(id), m_Page(page) {
        if (page) page->m_Panels.push_back(this);
    }
    std::int32_t GetKind() override { return kPanelKind; }
    // Returning itself makes a panel answer GetPanel the same way its objects do.
    QMCEventTarget* GetPanel() override { return this; }
    std::int32_t m_Id;
    FakePage* m_Page;
    std::vector<QMCEventTarget*> m_Objects;
};

// A display object with number, logical and string properties; property
// ids below 100 are numbers, 100-199 logicals, 200-299 strings.
class FakeObject : public QMCEventTarget {
public:
    // Property values live in three maps, so reading an id that was never set inserts it and
    // yields 0, a default QMCFlag or an empty string; the Get and Set methods here always return
    // 0.
    FakeObject(std::int32_t id, FakePanel* panel, bool sprite = false) : m_Id(id), m_Panel(panel), m_Sprite(sprite) {
        if (panel) panel->m_Objects.push_back(this);
    }
    std::int32_t GetKind() override { return kDisplayObjectKind; }
    QMCEventTarget* GetPanel() override { return m_Panel; }
    std::int32_t GetNumberProperty(std::int32_t id, std::int32_t& value) override {
        value = m_Numbers[id];
        return 0;
    }
    std::int32_t SetNumberProperty(std::int32_t id, std::int32_t value) override {
        m_Numbers[id] = value;
        return 0;
    }
    std::int32_t GetLogicalProperty(std::int32_t id, QMCFlag& value) override {
        value = m_Logicals[id];
        return 0;
    }
    std::int32_t SetLogicalProperty(std::int32_t id, QMCFlag value) override {
        m_Logicals[id] = value;
        return 0;
    }
    std::int32_t GetStringProperty(std::int32_t id, QMCString& value) override {
        value = m_Strings[id].c_str();
        return 0;
    }
    std::int32_t SetStringProperty(std::int32_t id, const QMCString& value) override {
        m_Strings[id] = value.GetData();
        return 0;
    }
    // Classifies ids by the ranges in the comment above as 1, 2 or 3, and as 0 from 300 up; on a
    // sprite the five ids 57, 58, 62, 63 and 105 answer 3 before the range test, so 105 does not
    // count as a logical there; nameId is always 0.
    std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameId) override {
        nameId = 0;
        if (m_Sprite && (id == 57 || id == 58 || id == 62 || id == 63 || id == 105)) return 3;
        if (id < 100) return 1;
        if (id < 200) return 2;
        if (id < 300) return 3;
        return 0;
    }
    std::int32_t m_Id;
    FakePanel* m_Panel;
    bool m_Sprite;
    std::map<std::int32_t, std::int32_t> m_Numbers;
    std::map<std::int32_t, QMCFlag> m_Logicals;
    std::map<std::int32_t, std::string> m_Strings;
    // Only FakeSprites reads and writes these four fields; m_Rect starts at (0, 0, 10, 10), the
    // bounds the runner test expects from a plain object.
    QMCPoint m_Position;
    QMCRect m_Rect{0, 0, 10, 10};
    QMCRect m_ClipRect;
    QMCSpriteState m_State;
};

// A function-local static, so FakeStage and every test share one list of raw pointers to objects
// the tests own; the fixture clears it in SetUp and TearDown so no test sees another test's pages.
inline std::vector<FakePage*>& Pages() {
    static std::vector<FakePage*> pages;
    return pages;
}

// A FakePage travels through the stage service as an opaque page window.
inline QMCPageWindow* AsWindow(FakePage* page) { return reinterpret_cast<QMCPageWindow*>(page); }
// Undoes AsWindow's reinterpret_cast; only pointers that began as a FakePage may be passed in.
inline FakePage* AsFake(QMCPageWindow* window) { return reinterpret_cast<FakePage*>(window); }

// The stage as the interpreter finds it: the pages in Pages(), their panels
// and objects.
class FakeStage : public QMCScriptStageService {
public:
    // A page is visible only after a test pushes it into Pages(); the first page with the id wins,
    // and an unknown id gives null.
    QMCPageWindow* FindPageWindow(std::int32_t pageId) override {
        for (FakePage* p : Pages())
            if (p->m_PageId == pageId) return AsWindow(p);
        return nullptr;
    }
    // Only a target whose kind is the page-window kind is converted; panels, objects and null give
    // null.
    QMCPageWindow* AsPageWindow(QMCEventTarget* target) override {
        return target != nullptr && target->GetKind() == kPageWindowKind ? AsWindow(static_cast<FakePage*>(target))
                                                                         : nullptr;
    }
    // The target is cast to FakePanel without a kind check, so only panels may be passed.
    QMCPageWindow* GetPanelPageWindow(QMCEventTarget* panel) override {
        return AsWindow(static_cast<FakePanel*>(panel)->m_Page);
    }
    // A linear search by m_Id among the page's registered panels; null when none matches.
    QMCEventTarget* FindPanel(QMCPageWindow* page, std::int32_t id) override {
        for (QMCEventTarget* p : AsFake(page)->m_Panels)
            if (static_cast<FakePanel*>(p)->m_Id == id) return p;
        return nullptr;
    }
    // The same search among a panel's objects; the runner test's object 9 is absent, which is how
    // its assignment fails.
    QMCEventTarget* FindObject(QMCEventTarget* panel, std::int32_t id) override {
        for (QMCEventTarget* o : static_cast<FakePanel*>(panel)->m_Objects)
            if (static_cast<FakeObject*>(o)->m_Id == id) return o;
        return nullptr;
    }
    std::int32_t GetPageId(QMCPageWindow* page) override { return AsFake(page)->m_PageId; }
    std::int32_t GetPanelId(QMCEventTarget* panel) override { return static_cast<FakePanel*>(panel)->m_Id; }
    // Nothing the actions look up is open or found here.
    QMCFlag IsTargetOpen(QMCEventTarget*) override { return 0; }
    QMCReceiver* FindNamedObject(QMCEventTarget*, std::int32_t) override { return nullptr; }
    QMCFlag FindBitmapRect(QMCEventTarget*, std::int32_t, QMCRect&) override { return 0; }
    QMCFlag RemapPanelArea(QMCEventTarget*, const QMCRect&, const std::uint16_t*) override { return 0; }
};

// Sprites answer from the FakeObject fields; redraws are counted.
class FakeSprites : public QMCSpriteService {
public:
    int redraws = 0;
    // Every method of this service casts its target to FakeObject without checking; IsSprite
    // answers from the sprite flag given at construction.
    QMCFlag IsSprite(QMCEventTarget* o) override { return static_cast<FakeObject*>(o)->m_Sprite ? 1 : 0; }
    QMCFlag GetObjectRect(QMCEventTarget* o, QMCRect& r) override {
        r = static_cast<FakeObject*>(o)->m_Rect;
        return 1;
    }
    QMCFlag HitTest(QMCEventTarget* o, const QMCPoint& p) override { return static_cast<FakeObject*>(o)->m_Rect.PtInRect(p); }
    QMCFlag GetSpritePoint(QMCEventTarget* o, std::int32_t, QMCPoint& p) override {
        p = static_cast<FakeObject*>(o)->m_Position;
        return 1;
    }
    // Property 62 selects m_Rect and every other id selects m_ClipRect; SetSpriteRect below makes
    // the same choice, so the runner test's id 63 reaches the clip rect.
    QMCFlag GetSpriteRect(QMCEventTarget* o, std::int32_t id, QMCRect& r) override {
        r = id == 62 ? static_cast<FakeObject*>(o)->m_Rect : static_cast<FakeObject*>(o)->m_ClipRect;
        return 1;
    }
    QMCFlag SetSpritePoint(QMCEventTarget* o, std::int32_t, const QMCPoint& p) override {
        static_cast<FakeObject*>(o)->m_Position = p;
        return 1;
    }
    QMCFlag SetSpriteRect(QMCEventTarget* o, std::int32_t id, const QMCRect& r) override {
        (id == 62 ? static_cast<FakeObject*>(o)->m_Rect : static_cast<FakeObject*>(o)->m_ClipRect) = r;
        return 1;
    }
    QMCFlag GetSpriteState(QMCEventTarget* o, QMCSpriteState& s) override {
        s = static_cast<FakeObject*>(o)->m_State;
        return 1;
    }
    // The count lets the Command test expect exactly one redraw from one Execute.
    void RedrawSpritePanels() override { ++redraws; }
};

// A clean interpreter: the engine installed, empty global scopes and
// built-in table, an empty value stack and the fake stage and sprites.
class InterpreterTest : public ::testing::Test {
protected:
    // The event road's view of the scripts, as the program registers it.
    QMCServiceScope<QMCEventScriptService> eventScripts_{GetScriptEvents()};
    // The started flag is set and the engine installed first; then the process-wide global scopes,
    // built-in table, value stack and page list are emptied, because they outlive each test and
    // would otherwise carry state over.
    void SetUp() override {
        SetStartedFlag(1);
        InstallScriptEngine();
        GetScopeRegistry().RemoveGlobalScopes();
        GetBuiltinTable().RemoveAll();
        GetValueStack().Clear();
        Pages().clear();
    }
    // The same clearing after each test, so values and scopes a test leaves behind are gone before
    // the next fixture is built.
    void TearDown() override {
        GetValueStack().Clear();
        GetScopeRegistry().RemoveGlobalScopes();
        GetBuiltinTable().RemoveAll();
        Pages().clear();
    }
    // The runner fixture reads its global variables into this scope.
    QMCScriptScope& Globals() { return *GetScopeRegistry().GetGlobalScope(1); }
    // Reports a known message so that a later check can see whether
    // anything else was reported.
    static void MarkReports() { OhNoItsAnError(kMsgTitleName); }

    // Declared before the two scopes that receive them, so both fakes exist when the scopes are
    // built and are destroyed only after the scopes.
    FakeStage stage_;
    FakeSprites sprites_;
    QMCServiceScope<QMCScriptStageService> stageScope_{stage_};
    QMCServiceScope<QMCSpriteService> spritesScope_{sprites_};
};

}  // namespace pwtest
