// The object factories: actions, display objects, panels, pages, media
// players and the page script object are made from their type ids. Each
// keyword class registers its maker against its keyword at start-up (the
// area that builds the class calls the Register... function from its own
// installation step); a keyword without a registered class makes nothing,
// and whoever needed the object reports its own message.
//
// The factory knows the classes only through what they register, so it
// needs none of their headers. For actions, MakeActionClass<T>() (a
// template instantiated where T is complete) fills in the whole record:
//   RegisterActionClass(KwAct::CHANGEPAGE, MakeActionClass<QMCChangePageAction>());
// It relies on these members of the action base: SetTypeId(QMCActionTypeId),
// GetTypeId(), ReadParameters(QMCArchive&, QMCEventTarget*), and on
// CopyFrom(const T&) as the class's copy routine (a class without members of
// its own inherits the base's CopyFrom).
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "core/QMCObject.h"
#include "script/QMCScriptTypeIds.h"

class QMCAction;
class QMCArchive;
class QMCDisplayObject;
class QMCEventTarget;
class QMCMediaPlayer;
class QMCPage;
class QMCPageWindow;
class QMCPanel;

// What the factory does with an action class. Every function is required.
struct QMCActionClass {
    QMCAction* (*create)() = nullptr;                                  // new default object, null when out of memory
    void (*copy)(QMCAction& target, const QMCAction& source) = nullptr;  // the class's copy routine
    void (*setTypeId)(QMCAction& action, QMCActionTypeId id) = nullptr;
    QMCActionTypeId (*getTypeId)(const QMCAction& action) = nullptr;
    QMCFlag (*readParameters)(QMCAction& action, QMCArchive& archive, QMCEventTarget* owner) = nullptr;
    void (*destroy)(QMCAction* action) = nullptr;
    QMCObject* (*asObject)(QMCAction* action) = nullptr;               // the action as a list member
};

// QMCAction named through T, so that uses of it are checked where T (and
// with it the action base) is complete.
template <class Base, class T>
struct QMCDependentName {
    using type = Base;
};
template <class T>
using QMCActionBaseOf = typename QMCDependentName<QMCAction, T>::type;

template <class T>
QMCActionClass MakeActionClass() {
    QMCActionClass c;
    c.create = []() -> QMCAction* { return new (std::nothrow) T(); };
    c.copy = [](QMCAction& target, const QMCAction& source) {
        static_cast<T&>(target).CopyFrom(static_cast<const T&>(source));
    };
    c.setTypeId = [](QMCActionBaseOf<T>& action, QMCActionTypeId id) { action.SetTypeId(id); };
    c.getTypeId = [](const QMCActionBaseOf<T>& action) -> QMCActionTypeId { return action.GetTypeId(); };
    c.readParameters = [](QMCActionBaseOf<T>& action, QMCArchive& archive, QMCEventTarget* owner) -> QMCFlag {
        return action.ReadParameters(archive, owner);
    };
    c.destroy = [](QMCActionBaseOf<T>* action) { delete action; };
    c.asObject = [](QMCActionBaseOf<T>* action) -> QMCObject* { return action; };
    return c;
}

// Registration by keyword number (KwAct::PLAYWAVE ...) or keyword text.
// Answers 1, or 0 for a number outside the table's keywords (NULL and LAST
// entries take no class), an unknown text or an incomplete record. A later
// registration replaces an earlier one.
QMCFlag RegisterActionClass(std::int32_t keywordNumber, const QMCActionClass& actionClass);
QMCFlag RegisterActionClass(const char* keyword, const QMCActionClass& actionClass);
// 1 when the type has a registered class.
QMCFlag IsActionClassRegistered(QMCActionTypeId id);

using QMCDisplayObjectMaker = QMCDisplayObject* (*)();
using QMCPanelMaker = QMCPanel* (*)();
using QMCPageMaker = QMCPageWindow* (*)();
using QMCMediaPlayerMaker = QMCMediaPlayer* (*)();
using QMCPageObjectMaker = QMCPage* (*)();
QMCFlag RegisterDisplayObjectClass(std::int32_t keywordNumber, QMCDisplayObjectMaker maker);
QMCFlag RegisterDisplayObjectClass(const char* keyword, QMCDisplayObjectMaker maker);
QMCFlag RegisterPanelClass(std::int32_t keywordNumber, QMCPanelMaker maker);
QMCFlag RegisterPanelClass(const char* keyword, QMCPanelMaker maker);
QMCFlag RegisterPageClass(std::int32_t keywordNumber, QMCPageMaker maker);
QMCFlag RegisterPageClass(const char* keyword, QMCPageMaker maker);
// Categories 1 (wave), 2 (animation), 3 (movie).
QMCFlag RegisterMediaPlayerClass(std::int32_t category, QMCMediaPlayerMaker maker);
void RegisterPageObjectClass(QMCPageObjectMaker maker);

// The keywords of the action, display-object, panel and page tables and the
// media categories that have no registered class, as "table keyword" texts
// in table order, then "page object" when no page object class is
// registered.
std::vector<std::string> UnregisteredKeywords();

// Forgets every registration (tests).
void ClearFactoryRegistrations();
// Keeps a copy of every registration and puts it back when it goes (tests
// that register classes of their own).
class QMCFactoryRegistrationsSaver {
public:
    QMCFactoryRegistrationsSaver();
    ~QMCFactoryRegistrationsSaver();
    QMCFactoryRegistrationsSaver(const QMCFactoryRegistrationsSaver&) = delete;
    QMCFactoryRegistrationsSaver& operator=(const QMCFactoryRegistrationsSaver&) = delete;

private:
    void* m_Saved;
};

// A new action of the keyword's class carrying the type id its constructor
// sets; null for NULL_ACT, LAST_ACT, any other value or an unregistered
// keyword. Nothing is reported.
QMCAction* CreateAction(QMCActionTypeId id);
// CreateAction, then SetTypeId with the requested id.
QMCAction* CreateActionById(QMCActionTypeId id);
// FindActionType over numbers 0 to 40; no match reports 1126 and answers
// null, otherwise CreateActionById.
QMCAction* CreateActionByName(const QMCBaseString& keyword);
// A default action of the type (chosen by the id, not by the source) with
// the type's copy routine run from the source; 1126 and null when none can
// be made.
QMCAction* CloneAction(QMCActionTypeId id, const QMCAction& source);
// CloneAction with the action's own type id.
QMCAction* CopyAction(const QMCAction& action);
// Deletes an action made by the factory (null is ignored).
void DeleteAction(QMCAction* action);
// The action as the object that owning lists hold (null for null).
QMCObject* ActionAsObject(QMCAction* action);
// The action's type id (through the registered classes' accessor; NULL_ACT
// while no class is registered).
QMCActionTypeId GetActionTypeId(const QMCAction& action);
// For each keyword type 1 to 40: 1 exactly when a and b are one object;
// 0 for any other type id. Parameters are not compared.
QMCFlag ActionsEqual(QMCActionTypeId id, const QMCAction* a, const QMCAction* b);

// One action record of an action list: the 16-bit action type id, then
// that action's parameters (read by its class with the owner). Answers the
// new action; null when the type has no class (message 1126 reported; the
// record cannot be skipped) or the parameters could not be read (the
// action is deleted).
QMCAction* ReadActionRecord(QMCArchive& archive, QMCEventTarget* owner);

// The reading of an action list (QMCActionList::Read): the 32-bit count,
// then that many action records appended in order. A count that the data
// cannot hold (each record takes at least two bytes) reads nothing; the
// first record that fails ends the read, since the records after it cannot
// be found. Answers 1 when every record was read, else 0 (the actions read
// so far stay in the list).
template <class List>
QMCFlag ReadActionList(QMCArchive& archive, List& list, QMCEventTarget* owner);
// Whether an action-list count fits the data that is left.
QMCFlag ActionCountFits(QMCArchive& archive, std::int32_t count);
std::int32_t ReadActionCount(QMCArchive& archive);

// Action lists: 0 for different lengths; otherwise pairs are compared in
// step by type id and ActionsEqual; two empty lists are equal.
template <class List>
QMCFlag ActionListsEqual(List& a, List& b);

QMCDisplayObject* CreateDisplayObject(QMCObjectTypeId id);
QMCPanel* CreatePanel(QMCPanelTypeId id);
QMCPageWindow* CreatePage(QMCPageTypeId id);
QMCMediaPlayer* CreateMediaPlayer(QMCCategoryId category);
QMCPage* NewPageObject();

enum : std::int32_t {
    kMsgInvalidAction = 1126,  // "Attempt to create an invalid action"
};

template <class List>
QMCFlag ReadActionList(QMCArchive& archive, List& list, QMCEventTarget* owner) {
    const std::int32_t count = ReadActionCount(archive);
    if (count < 0) return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        QMCAction* action = ReadActionRecord(archive, owner);
        if (action == nullptr) return 0;
        if (list.AddTail(action) == 0) {
            DeleteAction(action);
            return 0;
        }
    }
    return 1;
}

template <class List>
QMCFlag ActionListsEqual(List& a, List& b) {
    if (a.GetCount() != b.GetCount()) return 0;
    auto* x = a.GetHead();
    auto* y = b.GetHead();
    while (x != nullptr && y != nullptr) {
        const QMCActionTypeId type = GetActionTypeId(*x);
        if (type != GetActionTypeId(*y)) return 0;
        if (ActionsEqual(type, x, y) == 0) return 0;
        x = a.GetNext(x);
        y = b.GetNext(y);
    }
    return 1;
}
