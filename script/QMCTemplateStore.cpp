/*
 * Reads the template block into a store: a header, the script tables, start page ids, then counted
 * lists of template records, each with id lists, panel records and handler records, followed by
 * the global handler records. Before any loop runs, each count is checked against the bytes left.
 * A template or panel record that fails is deleted, while records read before it stay in their
 * lists. The file-level current-store pointer is set only after a whole block reads, and that
 * store's destructor clears it. The observer and the lookups go through that pointer. Lookups walk
 * the lists in file order and stop at the first match.
 */
#include "script/QMCTemplateStore.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "app/QMCEventHandler.h"
#include "app/QMCEventTarget.h"
#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "core/QMCCoreServices.h"
#include "core/QMCErrorReport.h"
#include "core/QMCProfileSettings.h"
#include "platform/debug.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptEngine.h"

using plat::debug::Channel;

namespace {

// Set only by ReadTemplateStoreBlock after a successful read, so a refused store never becomes
// current.
QMCTemplateStore* g_CurrentStore = nullptr;
// Null means ReadHandlerRecords falls back to ReadEventHandler.
QMCHandlerReader g_HandlerReader = nullptr;

// A counted list's count: 0 for a count of 0 or less, -1 when the archive
// failed or the elements (at least `minSize` bytes each) cannot fit.
std::int32_t ReadListCount(QMCArchive& archive, std::uint32_t minSize) {
    std::int32_t count = 0;
    archive.ReadCount(count);
    if (archive.Fail()) return -1;
    if (count <= 0) return 0;
    // Dividing the remaining bytes avoids multiplying a large count. Example: count 10, minSize 4
    // and 30 bytes left give 30 / 4 = 7, so 10 is refused with -1.
    return static_cast<std::uint32_t>(count) <= archive.Remaining() / minSize ? count : -1;
}

QMCFlag ReadIdList(QMCArchive& archive, QMCIdList& list) {
    const std::int32_t count = ReadListCount(archive, 4);
    if (count < 0)
        return plat::debug::Fail(Channel::PageData, "id list: count unreadable or longer than its %u bytes",
                                 archive.Remaining());
    // The fail state is checked once after the loop, so ids read after a failure are still
    // appended before 0 is returned.
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t id = 0;
        archive.ReadInt32(id);
        list.AddTail(id);
    }
    return archive.Fail() ? 0 : 1;
}

// Where ReadActionList puts the actions of a handler record.
struct ActionObjectList {
    QMCObList& list;
    // An action with no object form answers 0, which ReadActionList sees as a refusal.
    QMCFlag AddTail(QMCAction* action) {
        QMCObject* object = ActionAsObject(action);
        return object != nullptr ? list.AddTail(object) : 0;
    }
};

}  // namespace

std::unique_ptr<QMCTemplateStore> ReadTemplateStoreBlock(QMCArchive& archive) {
    std::unique_ptr<QMCTemplateStore> store(new (std::nothrow) QMCTemplateStore());
    if (store == nullptr) return nullptr;
    // On refusal the unique_ptr deletes the store, and its destructor releases any script tables
    // it began reading.
    if (store->Read(archive) == 0) {
        PW_DEBUG(PageData, "template store refused at offset %d", static_cast<int>(archive.Tell()));
        return nullptr;
    }
    g_CurrentStore = store.get();
    return store;
}

QMCHandlerReader SetHandlerReader(QMCHandlerReader reader) {
    // Answering the old reader lets QMCHandlerReaderScope put it back.
    const QMCHandlerReader previous = g_HandlerReader;
    g_HandlerReader = reader;
    return previous;
}

QMCTemplateStore* GetCurrentTemplateStore() { return g_CurrentStore; }

QMCDataPathObserver& GetTemplateStoreDataPath() {
    class StoreDataPath final : public QMCDataPathObserver {
    public:
        void DataPathChanged(const QMCString& path) override {
            if (g_CurrentStore != nullptr) g_CurrentStore->SetDataDirectory(path);
        }
    };
    // A function-local static, built on first call. It forwards each path change to whichever
    // store is current then, and does nothing when there is none.
    static StoreDataPath observer;
    return observer;
}

QMCObject* ReadEventHandlerRecord(QMCArchive& archive, QMCEventTarget* owner) {
    std::int16_t event = 0;
    archive.ReadEventId(event);
    if (archive.Fail()) {
        PW_DEBUG(PageData, "event handler: event id cut short");
        return nullptr;
    }
    QMCEventHandler* handler = new (std::nothrow) QMCEventHandler();
    QMCObList* actions = new (std::nothrow) QMCObList();
    // Either allocation failing frees the other; deleting null does nothing.
    if (handler == nullptr || actions == nullptr) {
        delete handler;
        delete actions;
        return nullptr;
    }
    handler->SetEventId(event);
    ActionObjectList sink{*actions};
    const QMCFlag read = ReadActionList(archive, sink, owner);
    // The list is handed over before the result is checked, so the failure path deletes only the
    // handler, not the list separately.
    handler->SetActions(actions);
    if (read == 0) {
        PW_DEBUG(PageData, "event handler for event %d: actions unreadable", event);
        delete handler;
        return nullptr;
    }
    return handler;
}

QMCFlag ReadHandlerRecords(QMCArchive& archive, QMCObList& list, QMCEventTarget* owner) {
    const std::int32_t count = ReadListCount(archive, kHandlerRecordMinSize);
    if (count < 0)
        return plat::debug::Fail(Channel::PageData, "handler records: count unreadable or longer than its %u bytes",
                                 archive.Remaining());
    for (std::int32_t i = 0; i < count; ++i) {
        // The owner is passed unchanged; the store's own callers pass null for both template and
        // global records.
        QMCObject* handler =
            g_HandlerReader != nullptr ? g_HandlerReader(archive, owner) : ReadEventHandler(archive, owner);
        if (handler == nullptr)
            return plat::debug::Fail(Channel::PageData, "handler record %d of %d unreadable", i + 1, count);
        // A reader that returns an object while the archive has failed still counts as a failure.
        // That handler is not in the list yet, so it is deleted here. Earlier handlers stay in the
        // list.
        if (archive.Fail() || list.AddTail(handler) == 0) {
            delete handler;
            return plat::debug::Fail(Channel::PageData, "handler record %d of %d cut short", i + 1, count);
        }
    }
    return 1;
}

// Panel definitions.

QMCPanelDef::~QMCPanelDef() = default;

QMCFlag QMCPanelDef::Read(QMCArchive& archive) {
    std::int16_t type = 0;
    archive.ReadPanelTypeId(type);
    m_PanelType = QMCPanelTypeId(type);
    archive.ReadInt32(m_PanelId);
    archive.ReadInt16(m_ValueFlag);
    // With the flag clear, m_Value keeps what it held (0 for a new definition).
    if (m_ValueFlag != 0) archive.ReadUInt32(m_Value);
    archive.ReadColour(m_Colour);
    archive.ReadSize(m_Size);
    archive.ReadPoint(m_Position);
    return archive.Fail() ? 0 : 1;
}

QMCFlag QMCPanelDef::IsEqual(const QMCPanelDef& other) const {
    return (m_PanelType == other.m_PanelType && m_Value == other.m_Value && m_PanelId == other.m_PanelId &&
            m_Colour.red == other.m_Colour.red && m_Colour.green == other.m_Colour.green &&
            m_Colour.blue == other.m_Colour.blue && m_Position.x == other.m_Position.x &&
            m_Position.y == other.m_Position.y && m_Size.width == other.m_Size.width &&
            m_Size.height == other.m_Size.height)
               ? 1
               : 0;
}

// Template definitions.

QMCTemplateDef::~QMCTemplateDef() = default;

QMCFlag QMCTemplateDef::Read(QMCArchive& archive) {
    std::int16_t type = 0;
    archive.ReadPageTypeId(type);
    m_PageType = QMCPageTypeId(type);
    archive.ReadInt32(m_TemplateId);
    archive.ReadInt16(m_AnchorFlag);
    // The anchor ids are present only when the flag is set; otherwise both stay 0.
    if (m_AnchorFlag != 0) archive.ReadInt32(m_AnchorTemplateId).ReadInt32(m_AnchorPanelId);
    archive.ReadInt16(m_MiscWord1);
    archive.ReadSize(m_PageSize);
    archive.ReadInt16(m_PositionFlag);
    if (m_PositionFlag != 0) archive.ReadPoint(m_Position);
    archive.ReadInt16(m_MiscWord2);
    archive.ReadInt32(m_EdgeValue);
    // The six frame settings are read in array order.
    for (std::int16_t& setting : m_FrameSettings) archive.ReadInt16(setting);
    archive.ReadUInt16(m_StyleFlags);
    archive.ReadInt32(m_MiscValue);
    archive.ReadInt16(m_SingleInstance);
    archive.ReadInt16(m_MiscWord4);
    archive.ReadInt16(m_RectFlag);
    if (m_RectFlag != 0) archive.ReadRect(m_Rect);
    // The fixed part is checked whole before clamping and before the counted lists that follow.
    if (archive.Fail()) return plat::debug::Fail(Channel::PageData, "template %d: record cut short", m_TemplateId);
    // The edge value (a pop-up's shadow width) and the misc value (its
    // title-bar height) are added to the page's 16-bit size and place to
    // size its window and its shadow strips; a 32-bit value from the file
    // beyond any 16-bit coordinate would overflow those sums. Bounded once
    // here, every reader (the window, the shadow, the caption drag's
    // outline, the option panel's picture) sees the same number.
    m_EdgeValue = std::clamp<std::int32_t>(m_EdgeValue, INT16_MIN, INT16_MAX);
    // Example: 70000 becomes 32767 and -40000 becomes -32768.
    m_MiscValue = std::clamp<std::int32_t>(m_MiscValue, INT16_MIN, INT16_MAX);
    // The panel id list is not read when the first list fails.
    if (ReadIdList(archive, m_Ids) == 0 || ReadIdList(archive, m_PanelIds) == 0)
        return plat::debug::Fail(Channel::PageData, "template %d: id lists unreadable", m_TemplateId);

    const std::int32_t panelCount = ReadListCount(archive, kPanelRecordMinSize);
    if (panelCount < 0)
        return plat::debug::Fail(Channel::PageData, "template %d: panel count unreadable or too large", m_TemplateId);
    for (std::int32_t i = 0; i < panelCount; ++i) {
        QMCPanelDef* def = new (std::nothrow) QMCPanelDef();
        if (def == nullptr) return 0;
        // A failed definition never entered m_PanelDefs, so it is deleted here. Earlier
        // definitions stay owned by the list.
        if (def->Read(archive) == 0 || m_PanelDefs.AddTail(def) == 0) {
            delete def;
            return plat::debug::Fail(Channel::PageData, "template %d: panel definition %d of %d cut short",
                                     m_TemplateId, i + 1, panelCount);
        }
    }
    // Template handlers are read with no owner.
    if (ReadHandlerRecords(archive, m_Handlers, nullptr) == 0)
        return plat::debug::Fail(Channel::PageData, "template %d: handler records unreadable", m_TemplateId);
    // The stored copy is taken only after the whole record succeeds, and after clamping, so
    // RestoreWorkValues brings back the bounded number.
    m_StoredEdgeValue = m_EdgeValue;
    return 1;
}

QMCPanelDef* QMCTemplateDef::FindPanelDef(std::int32_t panelId) {
    for (QMCPanelDef* def = m_PanelDefs.GetHead(); def != nullptr; def = m_PanelDefs.GetNext(def)) {
        if (def->m_PanelId == panelId) return def;
    }
    return nullptr;
}

// The store.

QMCTemplateStore::QMCTemplateStore() = default;

QMCTemplateStore::~QMCTemplateStore() {
    // The pointer is cleared only when it names this store, so a newer current store is left
    // alone.
    if (g_CurrentStore == this) g_CurrentStore = nullptr;
    // Release follows the flag, not success, so tables a failed read left half built are freed
    // too.
    if (m_ScriptTablesRead) ReleaseGlobalScriptTables();
}

QMCFlag QMCTemplateStore::Read(QMCArchive& archive) {
    // The directory is taken at read time. Later changes arrive through GetTemplateStoreDataPath's
    // observer.
    m_DataDirectory = GetDataPath();
    ReadTableString(archive, m_Name);
    archive.ReadSize(m_Size);
    ReadTableString(archive, m_Text1);
    ReadTableString(archive, m_Text2);
    archive.ReadColour(m_Colour);
    archive.ReadInt16(m_Word);
    if (archive.Fail()) return plat::debug::Fail(Channel::PageData, "template store: header cut short");

    // The script tables: a reader that fails leaves the position unknown,
    // so the store cannot go on.
    m_ScriptTablesRead = true;
    if (ReadGlobalScriptTables(archive) == 0 || archive.Fail()) {
        return plat::debug::Fail(Channel::PageData, "template store: script tables unreadable");
    }

    archive.ReadInt32(m_TransparentColour);
    // Start ids are 4 bytes each; a refused count leaves the list empty.
    const std::int32_t startCount = ReadListCount(archive, 4);
    if (startCount < 0)
        return plat::debug::Fail(Channel::PageData, "template store: start page count unreadable or too large");
    for (std::int32_t i = 0; i < startCount; ++i) {
        std::uint32_t id = 0;
        archive.ReadUInt32(id);
        m_StartPageIds.push_back(id);
    }
    if (archive.Fail()) return plat::debug::Fail(Channel::PageData, "template store: start pages cut short");

    const std::int32_t templateCount = ReadListCount(archive, kTemplateRecordMinSize);
    if (templateCount < 0)
        return plat::debug::Fail(Channel::PageData, "template store: template count unreadable or too large");
    for (std::int32_t i = 0; i < templateCount; ++i) {
        QMCTemplateDef* def = new (std::nothrow) QMCTemplateDef();
        if (def == nullptr) return 0;
        // As with panels, only the failed definition is deleted; the ones before it remain in
        // m_Templates.
        if (def->Read(archive) == 0 || m_Templates.AddTail(def) == 0) {
            delete def;
            return plat::debug::Fail(Channel::PageData, "template store: template %d of %d unreadable", i + 1,
                                     templateCount);
        }
    }
    if (ReadHandlerRecords(archive, m_GlobalHandlers, nullptr) == 0)
        return plat::debug::Fail(Channel::PageData, "template store: global handler records unreadable");
    return 1;
}

QMCTemplateDef* QMCTemplateStore::FindTemplate(std::int32_t templateId, QMCFlag report) {
    for (QMCTemplateDef* def = m_Templates.GetHead(); def != nullptr; def = m_Templates.GetNext(def)) {
        if (def->m_TemplateId == templateId) return def;
    }
    PW_DEBUG(PageData, "template %d not in the store", static_cast<int>(templateId));
    // The debug line is written on every miss; the error report only when `report` is non-zero.
    if (report != 0) OhNoItsAnError(kMsgTemplateNotFound, "");
    return nullptr;
}

void QMCTemplateStore::GetPageType(QMCPageTypeId& type, std::int32_t templateId) {
    // FindTemplate is called with its default report of 1, so a missing template is reported as
    // well as giving NULL_PAGE.
    const QMCTemplateDef* def = FindTemplate(templateId);
    type = def != nullptr ? def->m_PageType : g_Page_NULL_PAGE;
}

QMCPanelDef* QMCTemplateStore::FindPanelDef(std::int32_t templateId, std::int32_t panelId, QMCFlag report) {
    // The template lookup always reports; `report` governs only a missing panel.
    QMCTemplateDef* def = FindTemplate(templateId);
    if (def == nullptr) return nullptr;
    QMCPanelDef* panel = def->FindPanelDef(panelId);
    if (panel == nullptr)
        PW_DEBUG(PageData, "template %d has no panel %d", static_cast<int>(templateId), static_cast<int>(panelId));
    if (panel == nullptr && report != 0) OhNoItsAnError(kMsgPanelDefNotFound, "", "");
    return panel;
}

const QMCPanelDef* QMCTemplateStore::FindPanelBlock(std::uint32_t block, std::int32_t* templateId) {
    for (QMCTemplateDef* def = m_Templates.GetHead(); def != nullptr; def = m_Templates.GetNext(def)) {
        for (QMCPanelDef* panel = def->m_PanelDefs.GetHead(); panel != nullptr; panel = def->m_PanelDefs.GetNext(panel)) {
            // Panels without a value flag are skipped. The first match in template order, then
            // panel order, wins.
            if (panel->m_ValueFlag == 0 || panel->m_Value != block) continue;
            if (templateId != nullptr) *templateId = def->m_TemplateId;
            return panel;
        }
    }
    return nullptr;
}

QMCEventHandlerRecords* QMCTemplateStore::GetTemplateHandlers(std::int32_t templateId) {
    // A missing template is reported through FindTemplate's default.
    QMCTemplateDef* def = FindTemplate(templateId);
    return def != nullptr ? &def->m_Handlers : nullptr;
}

std::uint32_t QMCTemplateStore::GetStartPageId() {
    const std::int32_t count = GetStartPageCount();
    // The index is written back. Example: with 3 ids, an index of 0 (the initial value) or 5
    // becomes 1 and the first id is answered. With no ids the index still becomes 1 and 0 is
    // answered.
    if (m_StartIndex < 1 || m_StartIndex > count) m_StartIndex = 1;
    return count > 0 ? m_StartPageIds[static_cast<std::size_t>(m_StartIndex - 1)] : 0;
}

void QMCTemplateStore::ClearWorkValues() {
    for (QMCTemplateDef* def = m_Templates.GetHead(); def != nullptr; def = m_Templates.GetNext(def)) {
        // Only the working value changes; m_StoredEdgeValue keeps the value read from the file.
        def->m_EdgeValue = 0;
    }
}

void QMCTemplateStore::RestoreWorkValues() {
    for (QMCTemplateDef* def = m_Templates.GetHead(); def != nullptr; def = m_Templates.GetNext(def)) {
        // Example: a record with edge value 70000 is restored to 32767, the clamped value stored
        // by Read.
        def->m_EdgeValue = def->m_StoredEdgeValue;
    }
}
