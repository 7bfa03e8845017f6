/*
 * Keeps one process-wide table of maker functions for each kind of scripted object, indexed by
 * keyword number, and builds objects from type ids through it. The Register functions fill slots
 * either by number or by looking the keyword text up in its table. The Create, Clone and Read
 * functions look the slot up again and answer null when it is empty. Actions go through a record
 * of seven function pointers, so this file creates, copies, reads, deletes and inspects them
 * without knowing their classes. The saver and the clear function replace the whole table at once.
 */
#include "script/QMCFactories.h"

#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"

namespace {

// Registered makers, indexed by keyword number (categories by number).
struct Registry {
    // A slot counts as registered exactly when its create pointer is set, which works because
    // RegisterActionClass stores only complete records.
    QMCActionClass actions[KwAct::Count] = {};
    QMCDisplayObjectMaker objects[KwObj::Count] = {};
    QMCPanelMaker panels[KwPanel::Count] = {};
    QMCPageMaker pages[KwPage::Count] = {};
    QMCMediaPlayerMaker players[KwCat::Count] = {};
    QMCPageObjectMaker pageObject = nullptr;
};

// Built on first use, so that registration from other static
// initialisers finds it ready.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Keyword numbers that may carry a class: everything between the NULL and
// the LAST entry.
bool IsKeywordNumber(std::int32_t number, std::int32_t count) { return number > 0 && number < count - 1; }

// Answers the keyword's index, or -1 for a null keyword or no match. -1 then fails
// IsKeywordNumber, so the text overloads of the Register functions answer 0. Only indices 1 to
// count-2 are compared, so the NULL and LAST entries are never matched.
std::int32_t KeywordNumber(const char* const* table, std::int32_t count, const char* keyword) {
    if (keyword == nullptr) return -1;
    const QMCBaseString text(keyword);
    for (std::int32_t i = 1; i < count - 1; ++i) {
        if (text.IsEqual(QMCBaseString(table[i]))) return i;
    }
    return -1;
}

bool IsComplete(const QMCActionClass& c) {
    // Every pointer is required, so any stored record can be called through any member without a
    // null check.
    return c.create && c.copy && c.setTypeId && c.getTypeId && c.readParameters && c.destroy && c.asObject;
}

const QMCActionClass* ClassOf(QMCActionTypeId id) {
    const std::int32_t n = id.GetValue();
    if (!IsKeywordNumber(n, KwAct::Count)) return nullptr;
    const QMCActionClass& c = TheRegistry().actions[n];
    // Out-of-range ids, including NULL and LAST, and empty slots both give null, which every
    // caller below treats as an unknown type.
    return c.create != nullptr ? &c : nullptr;
}

// Any registered class: the base accessors are the same for all of them.
const QMCActionClass* AnyClass() {
    // Takes the first registered record in index order. The destroy, asObject and getTypeId
    // members of every record work on the action base, so that record serves any action, whatever
    // its keyword.
    for (const QMCActionClass& c : TheRegistry().actions) {
        if (c.create != nullptr) return &c;
    }
    return nullptr;
}

}  // namespace

QMCFlag RegisterActionClass(std::int32_t keywordNumber, const QMCActionClass& actionClass) {
    // A failed check leaves the existing slot unchanged; a success overwrites any earlier record
    // for that number.
    if (!IsKeywordNumber(keywordNumber, KwAct::Count) || !IsComplete(actionClass)) return 0;
    TheRegistry().actions[keywordNumber] = actionClass;
    return 1;
}

QMCFlag RegisterActionClass(const char* keyword, const QMCActionClass& actionClass) {
    return RegisterActionClass(KeywordNumber(ActionKeywordTable, KwAct::Count, keyword), actionClass);
}

QMCFlag IsActionClassRegistered(QMCActionTypeId id) { return ClassOf(id) != nullptr ? 1 : 0; }

std::vector<std::string> UnregisteredKeywords() {
    const Registry& r = TheRegistry();
    std::vector<std::string> missing;
    // table is the label put before each keyword and registered tests one slot; indices 1 to
    // count-2 are scanned, the same range IsKeywordNumber accepts.
    auto scan = [&](const char* table, const char* const* names, std::int32_t count, auto registered) {
        for (std::int32_t i = 1; i < count - 1; ++i) {
            if (!registered(i)) missing.push_back(std::string(table) + " " + names[i]);
        }
    };
    scan("action", ActionKeywordTable, KwAct::Count, [&](std::int32_t i) { return r.actions[i].create != nullptr; });
    scan("object", ObjectKeywordTable, KwObj::Count, [&](std::int32_t i) { return r.objects[i] != nullptr; });
    scan("panel", PanelKeywordTable, KwPanel::Count, [&](std::int32_t i) { return r.panels[i] != nullptr; });
    scan("page", PageKeywordTable, KwPage::Count, [&](std::int32_t i) { return r.pages[i] != nullptr; });
    // The media kinds the play actions name by number.
#define PW_CATEGORY_TEXT(name) #name,
    // Stringizes each name of the category list macro so the report can name a media kind; the
    // array has the same size as the players slots.
    static const char* const categories[KwCat::Count] = {PW_CATEGORY_NAMES(PW_CATEGORY_TEXT)};
#undef PW_CATEGORY_TEXT
    scan("player", categories, KwCat::Count, [&](std::int32_t i) { return r.players[i] != nullptr; });
    if (r.pageObject == nullptr) missing.emplace_back("page object");
    return missing;
}

QMCFlag RegisterDisplayObjectClass(std::int32_t keywordNumber, QMCDisplayObjectMaker maker) {
    if (!IsKeywordNumber(keywordNumber, KwObj::Count)) return 0;
    TheRegistry().objects[keywordNumber] = maker;
    return 1;
}

QMCFlag RegisterDisplayObjectClass(const char* keyword, QMCDisplayObjectMaker maker) {
    return RegisterDisplayObjectClass(KeywordNumber(ObjectKeywordTable, KwObj::Count, keyword), maker);
}

QMCFlag RegisterPanelClass(std::int32_t keywordNumber, QMCPanelMaker maker) {
    if (!IsKeywordNumber(keywordNumber, KwPanel::Count)) return 0;
    TheRegistry().panels[keywordNumber] = maker;
    return 1;
}

QMCFlag RegisterPanelClass(const char* keyword, QMCPanelMaker maker) {
    return RegisterPanelClass(KeywordNumber(PanelKeywordTable, KwPanel::Count, keyword), maker);
}

QMCFlag RegisterPageClass(std::int32_t keywordNumber, QMCPageMaker maker) {
    if (!IsKeywordNumber(keywordNumber, KwPage::Count)) return 0;
    TheRegistry().pages[keywordNumber] = maker;
    return 1;
}

QMCFlag RegisterPageClass(const char* keyword, QMCPageMaker maker) {
    return RegisterPageClass(KeywordNumber(PageKeywordTable, KwPage::Count, keyword), maker);
}

QMCFlag RegisterMediaPlayerClass(std::int32_t category, QMCMediaPlayerMaker maker) {
    if (!IsKeywordNumber(category, KwCat::Count)) return 0;
    TheRegistry().players[category] = maker;
    return 1;
}

void RegisterPageObjectClass(QMCPageObjectMaker maker) { TheRegistry().pageObject = maker; }

// Assigning a value-initialised Registry nulls every slot, the page object maker included.
void ClearFactoryRegistrations() { TheRegistry() = Registry(); }

// The copy is taken with a non-throwing new; if that fails, m_Saved is null and the destructor
// restores nothing.
QMCFactoryRegistrationsSaver::QMCFactoryRegistrationsSaver() : m_Saved(new (std::nothrow) Registry(TheRegistry())) {}

QMCFactoryRegistrationsSaver::~QMCFactoryRegistrationsSaver() {
    auto* saved = static_cast<Registry*>(m_Saved);
    // Restores the whole table at once, so registrations and clears made while the saver lived are
    // all undone.
    if (saved != nullptr) TheRegistry() = *saved;
    delete saved;
}

QMCAction* CreateAction(QMCActionTypeId id) {
    const QMCActionClass* c = ClassOf(id);
    // The type id stays as the class's constructor set it; CreateActionById overwrites it.
    return c != nullptr ? c->create() : nullptr;
}

QMCAction* CreateActionById(QMCActionTypeId id) {
    const QMCActionClass* c = ClassOf(id);
    if (c == nullptr) return nullptr;
    QMCAction* action = c->create();
    // Sets the requested id on the new object, so GetActionTypeId answers that id rather than
    // whatever the constructor chose.
    if (action != nullptr) c->setTypeId(*action, id);
    return action;
}

QMCAction* CreateActionByName(const QMCBaseString& keyword) {
    const QMCActionTypeId id = FindActionType(keyword);
    // FindActionType signals no match with LAST_ACT. The message is reported here, unlike
    // CreateAction, which stays silent.
    if (id == g_Act_LAST_ACT) {
        OhNoItsAnError(kMsgInvalidAction);
        return nullptr;
    }
    return CreateActionById(id);
}

QMCAction* CloneAction(QMCActionTypeId id, const QMCAction& source) {
    const QMCActionClass* c = ClassOf(id);
    // create also answers null when memory runs out, and that case is reported as an invalid
    // action too.
    QMCAction* action = c != nullptr ? c->create() : nullptr;
    if (action == nullptr) {
        OhNoItsAnError(kMsgInvalidAction);
        return nullptr;
    }
    // The registered copy casts both objects to the class, so source must really be of the class
    // registered for id.
    c->copy(*action, source);
    return action;
}

QMCAction* CopyAction(const QMCAction& action) { return CloneAction(GetActionTypeId(action), action); }

void DeleteAction(QMCAction* action) {
    if (action == nullptr) return;
    // The record's destroy deletes through the action base pointer, so the first registered record
    // serves for every action.
    if (const QMCActionClass* c = AnyClass()) c->destroy(action);
}

QMCObject* ActionAsObject(QMCAction* action) {
    if (action == nullptr) return nullptr;
    const QMCActionClass* c = AnyClass();
    return c != nullptr ? c->asObject(action) : nullptr;
}

QMCActionTypeId GetActionTypeId(const QMCAction& action) {
    const QMCActionClass* c = AnyClass();
    return c != nullptr ? c->getTypeId(action) : g_Act_NULL_ACT;
}

QMCFlag ActionsEqual(QMCActionTypeId id, const QMCAction* a, const QMCAction* b) {
    if (!IsKeywordNumber(id.GetValue(), KwAct::Count)) return 0;
    return a == b ? 1 : 0;
}

std::int32_t ReadActionCount(QMCArchive& archive) {
    std::int32_t count = 0;
    archive.ReadCount(count);
    // A failed count read answers -1, which ReadActionList treats as failure. Zero and negative
    // counts read as an empty list.
    if (archive.Fail()) return -1;
    if (count <= 0) return 0;
    return ActionCountFits(archive, count) ? count : -1;
}

QMCFlag ActionCountFits(QMCArchive& archive, std::int32_t count) {
    // Each record takes at least two bytes (its type id), so a count above half the remaining
    // bytes cannot fit. For example, with 10 bytes left, counts up to 5 pass and 6 fails.
    return count <= 0 || static_cast<std::uint32_t>(count) <= archive.Remaining() / 2 ? 1 : 0;
}

QMCAction* ReadActionRecord(QMCArchive& archive, QMCEventTarget* owner) {
    std::int16_t number = 0;
    archive.ReadActionTypeId(number);
    if (archive.Fail()) return nullptr;
    const QMCActionTypeId id(number);
    const QMCActionClass* c = ClassOf(id);
    QMCAction* action = c != nullptr ? c->create() : nullptr;
    if (action == nullptr) {
        OhNoItsAnError(kMsgInvalidAction);
        return nullptr;
    }
    // The id read from the record replaces the one the constructor set, before the class reads its
    // parameters.
    c->setTypeId(*action, id);
    // A reader that answers 1 but leaves the archive failed still counts as failing. The partly
    // read action is destroyed through its own class, and the caller gets null.
    if (c->readParameters(*action, archive, owner) == 0 || archive.Fail()) {
        c->destroy(action);
        return nullptr;
    }
    return action;
}

QMCDisplayObject* CreateDisplayObject(QMCObjectTypeId id) {
    const std::int32_t n = id.GetValue();
    // Out-of-range ids and empty slots give null with no message; panels, pages and players below
    // work the same way.
    if (!IsKeywordNumber(n, KwObj::Count) || TheRegistry().objects[n] == nullptr) return nullptr;
    return TheRegistry().objects[n]();
}

QMCPanel* CreatePanel(QMCPanelTypeId id) {
    const std::int32_t n = id.GetValue();
    if (!IsKeywordNumber(n, KwPanel::Count) || TheRegistry().panels[n] == nullptr) return nullptr;
    return TheRegistry().panels[n]();
}

QMCPageWindow* CreatePage(QMCPageTypeId id) {
    const std::int32_t n = id.GetValue();
    if (!IsKeywordNumber(n, KwPage::Count) || TheRegistry().pages[n] == nullptr) return nullptr;
    return TheRegistry().pages[n]();
}

QMCMediaPlayer* CreateMediaPlayer(QMCCategoryId category) {
    const std::int32_t n = category.GetValue();
    if (!IsKeywordNumber(n, KwCat::Count) || TheRegistry().players[n] == nullptr) return nullptr;
    return TheRegistry().players[n]();
}

QMCPage* NewPageObject() {
    const QMCPageObjectMaker maker = TheRegistry().pageObject;
    // Null when no page object class is registered, including after ClearFactoryRegistrations.
    return maker != nullptr ? maker() : nullptr;
}
