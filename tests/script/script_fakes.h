// Stand-ins for pages, panels and display objects that the interpreter's
// hooks reach, and a fixture that gives every test a clean interpreter.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/QMCEventTarget.h"
#include "core/QMCErrorReport.h"
#include "script/QMCBuiltins.h"
#include "script/QMCScriptHooks.h"
#include "script/QMCScriptScope.h"
#include "script/QMCValue.h"

namespace scriptfakes {

class FakePage : public QMCEventTarget {
public:
    explicit FakePage(std::int32_t pageId) : m_PageId(pageId) {}
    std::int32_t GetKind() override { return kPageWindowKind; }
    std::int32_t m_PageId;
    // Non-owning pointers, appended by each FakePanel constructed with this page; findPanel scans
    // them in order, so with duplicate ids the earliest panel wins.
    std::vector<QMCEventTarget*> m_Panels;
};

class FakePanel : public QMCEventTarget {
public:
    FakePanel(std::int32_t id, FakePage* page) : m_Id(id), m_Page(page) {
        // A null page leaves the panel unlisted, and getPanelPageWindow then returns null for it.
        if (page) page->m_Panels.push_back(this);
    }
    std::int32_t GetKind() override { return kPanelKind; }
    // A panel answers itself, so a panel can be used wherever the owning panel of a target is
    // asked for.
    QMCEventTarget* GetPanel() override { return this; }
    std::int32_t m_Id;
    FakePage* m_Page;
    std::vector<QMCEventTarget*> m_Objects;
};

// A display object with number, logical and string properties; property
// ids below 100 are numbers, 100-199 logicals, 200-299 strings.
class FakeObject : public QMCEventTarget {
public:
    FakeObject(std::int32_t id, FakePanel* panel, bool sprite = false) : m_Id(id), m_Panel(panel), m_Sprite(sprite) {
        // Registering here is what lets findObject reach the object; an object built with a null
        // panel can't be found by id.
        if (panel) panel->m_Objects.push_back(this);
    }
    std::int32_t GetKind() override { return kDisplayObjectKind; }
    QMCEventTarget* GetPanel() override { return m_Panel; }
    std::int32_t GetNumberProperty(std::int32_t id, std::int32_t& value) override {
        // operator[] inserts a zero entry for an id never set, so an unset number reads as 0 and
        // the call still reports success.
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
        // An unset id yields an empty string, again with success.
        value = m_Strings[id].c_str();
        return 0;
    }
    std::int32_t SetStringProperty(std::int32_t id, const QMCString& value) override {
        m_Strings[id] = value.GetData();
        return 0;
    }
    std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameId) override {
        nameId = 0;
        // For sprites these five ids report 3 whatever their range; for example, 105 would
        // otherwise report 2.
        if (m_Sprite && (id == 57 || id == 58 || id == 62 || id == 63 || id == 105)) return 3;
        if (id < 100) return 1;
        if (id < 200) return 2;
        if (id < 300) return 3;
        // Ids of 300 and above report 0; negative ids fall under the first range and report 1.
        return 0;
    }
    std::int32_t m_Id;
    FakePanel* m_Panel;
    bool m_Sprite;
    std::map<std::int32_t, std::int32_t> m_Numbers;
    std::map<std::int32_t, QMCFlag> m_Logicals;
    std::map<std::int32_t, std::string> m_Strings;
    QMCPoint m_Position;
    // Starts as a 10 x 10 box at the origin; hitTest, getObjectRect and sprite rect id 62 all read
    // it.
    QMCRect m_Rect{0, 0, 10, 10};
    QMCRect m_ClipRect;
    QMCSpriteState m_State;
};

// One function-local vector shared by every test; it holds non-owning pointers and is cleared by
// the fixture, so tests must push the pages they create.
inline std::vector<FakePage*>& Pages() {
    static std::vector<FakePage*> pages;
    return pages;
}

inline void InstallFakeHooks() {
    QMCScriptHooks& h = GetScriptHooks();
    // Resetting first means hooks not assigned below take the default rather than anything a
    // previous test left.
    h = QMCScriptHooks();
    h.findPageWindow = [](std::int32_t pageId) -> QMCEventTarget* {
        for (FakePage* p : Pages())
            if (p->m_PageId == pageId) return p;
        return nullptr;
    };
    // Every hook below assumes each target it receives is the matching fake type and casts without
    // checking.
    h.getPanelPageWindow = [](QMCEventTarget* panel) -> QMCEventTarget* { return static_cast<FakePanel*>(panel)->m_Page; };
    h.findPanel = [](QMCEventTarget* page, std::int32_t id) -> QMCEventTarget* {
        for (QMCEventTarget* p : static_cast<FakePage*>(page)->m_Panels)
            if (static_cast<FakePanel*>(p)->m_Id == id) return p;
        return nullptr;
    };
    h.findObject = [](QMCEventTarget* panel, std::int32_t id) -> QMCEventTarget* {
        for (QMCEventTarget* o : static_cast<FakePanel*>(panel)->m_Objects)
            if (static_cast<FakeObject*>(o)->m_Id == id) return o;
        return nullptr;
    };
    h.getPageId = [](QMCEventTarget* page) { return static_cast<FakePage*>(page)->m_PageId; };
    h.getPanelId = [](QMCEventTarget* panel) { return static_cast<FakePanel*>(panel)->m_Id; };
    // Maps the bool to 1 or 0.
    h.isSprite = [](QMCEventTarget* o) -> QMCFlag { return static_cast<FakeObject*>(o)->m_Sprite ? 1 : 0; };
    h.getObjectRect = [](QMCEventTarget* o, QMCRect& r) -> QMCFlag {
        r = static_cast<FakeObject*>(o)->m_Rect;
        return 1;
    };
    h.hitTest = [](QMCEventTarget* o, const QMCPoint& p) -> QMCFlag { return static_cast<FakeObject*>(o)->m_Rect.PtInRect(p); };
    // The point id is ignored: every id reads and writes the single m_Position.
    h.getSpritePoint = [](QMCEventTarget* o, std::int32_t, QMCPoint& p) -> QMCFlag {
        p = static_cast<FakeObject*>(o)->m_Position;
        return 1;
    };
    h.getSpriteRect = [](QMCEventTarget* o, std::int32_t id, QMCRect& r) -> QMCFlag {
        // Id 62 selects m_Rect and every other id m_ClipRect; setSpriteRect uses the same split,
        // so setting then getting with one id returns the same rect.
        r = id == 62 ? static_cast<FakeObject*>(o)->m_Rect : static_cast<FakeObject*>(o)->m_ClipRect;
        return 1;
    };
    h.setSpritePoint = [](QMCEventTarget* o, std::int32_t, const QMCPoint& p) -> QMCFlag {
        static_cast<FakeObject*>(o)->m_Position = p;
        return 1;
    };
    h.setSpriteRect = [](QMCEventTarget* o, std::int32_t id, const QMCRect& r) -> QMCFlag {
        (id == 62 ? static_cast<FakeObject*>(o)->m_Rect : static_cast<FakeObject*>(o)->m_ClipRect) = r;
        return 1;
    };
    h.getSpriteState = [](QMCEventTarget* o, QMCSpriteState& s) -> QMCFlag {
        s = static_cast<FakeObject*>(o)->m_State;
        return 1;
    };
}

// A clean interpreter: the engine installed, empty global scopes and
// built-in table, an empty value stack and the fake stage hooks.
class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sets the started flag to 1 and installs the engine before the scope, built-in and stack
        // resets; Pages is emptied before the hooks are installed.
        SetStartedFlag(1);
        InstallScriptEngine();
        GetScopeRegistry().RemoveGlobalScopes();
        GetBuiltinTable().RemoveAll();
        GetValueStack().Clear();
        Pages().clear();
        InstallFakeHooks();
    }
    void TearDown() override {
        GetValueStack().Clear();
        GetScopeRegistry().RemoveGlobalScopes();
        GetBuiltinTable().RemoveAll();
        Pages().clear();
        // Replacing the hooks with defaults leaves none of these lambdas installed once the test
        // ends.
        GetScriptHooks() = QMCScriptHooks();
    }
    // Dereferences the result directly, so it depends on global scope 1 existing after SetUp.
    QMCScriptScope& Globals() { return *GetScopeRegistry().GetGlobalScope(1); }
    // Reports a known message so that a later check can see whether
    // anything else was reported.
    static void MarkReports() { OhNoItsAnError(kMsgTitleName); }
};

}  // namespace scriptfakes
