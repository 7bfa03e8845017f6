// The template store: the title-wide header values, the start page ids, one
// template definition per page template (its panel definitions and event
// handlers) and the global event handlers, read once from the template
// block of the page data and kept for the whole run. Lookups are by 32-bit
// template and panel ids, first match in file order.
//
// Template block, in order: title name (string reference), size, two title
// texts (string references), colour, a 16-bit word, the global script
// tables (two variable blocks, a procedure block, the built-in table), the
// transparent colour (int32), the start page ids (count, uint32 ids), the
// template records and the global handler records (counted lists).
//
// Template record: page type (16-bit), template id (32), anchor flag (16)
// [anchor template id, anchor panel id (32 each) when set], misc word 1 (16),
// page size, position flag (16) [position when set], misc word 2 (16), edge
// value (32), frame settings 1-6 (16 each), style flags (16), misc value
// (32), single-instance flag (16), misc word 4 (16), rectangle flag (16)
// [rectangle when set], id list, panel id list (counted 32-bit ids), panel
// records and handler records (counted lists).
//
// Panel record: panel type (16), panel id (32), value flag (16) [value (32)
// when set], background colour, size, position.
//
// Handler records are read into QMCEventHandler objects whose actions come
// from the action factory (an action without a registered class refuses
// its record, and with it the whole store). The script tables belong to the
// script engine, which reads them and frees them with the store. Every count
// is checked against the data that is left before anything is allocated.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "script/QMCScriptTypeIds.h"

class QMCArchive;
class QMCEventTarget;

// Reads one event handler record (event id and action list) with its owner
// into a new handler object; null when the record is refused.
using QMCHandlerReader = QMCObject* (*)(QMCArchive& archive, QMCEventTarget* owner);
// The store reads handler records with the action engine's ReadEventHandler
// unless another reader is put in place (null restores it); answers the
// reader that was in place.
QMCHandlerReader SetHandlerReader(QMCHandlerReader reader);

// Another handler reader for the scope's lifetime (tests).
class QMCHandlerReaderScope {
public:
    explicit QMCHandlerReaderScope(QMCHandlerReader reader) : m_Previous(SetHandlerReader(reader)) {}
    ~QMCHandlerReaderScope() { SetHandlerReader(m_Previous); }
    QMCHandlerReaderScope(const QMCHandlerReaderScope&) = delete;
    QMCHandlerReaderScope& operator=(const QMCHandlerReaderScope&) = delete;

private:
    QMCHandlerReader m_Previous;
};

class QMCTemplateStore;
// The template store of a page data file's template block, the current
// store from then on; null (and the reason on the page data channel) when
// the block is refused. The page data service reads through it
// (GetScriptPageData). The event road finds the current store's handlers
// through the event scripts service (GetScriptEvents).
std::unique_ptr<QMCTemplateStore> ReadTemplateStoreBlock(QMCArchive& archive);

// The store the page data loader built last (null when none or when it has
// been destroyed); the main frame answers the same store once it owns it.
QMCTemplateStore* GetCurrentTemplateStore();

class QMCDataPathObserver;
// The core's data path observer (core/QMCCoreServices.h): the current
// store reads its data from the new path. The program registers it.
QMCDataPathObserver& GetTemplateStoreDataPath();

// A list of 32-bit ids (the template's id list and panel id list).
class QMCIdList {
public:
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Ids.size()); }
    // The id at the index; 0 outside the list.
    std::int32_t GetAt(std::int32_t index) const {
        return index >= 0 && index < GetCount() ? m_Ids[static_cast<std::size_t>(index)] : 0;
    }
    void AddTail(std::int32_t id) { m_Ids.push_back(id); }
    void RemoveAll() { m_Ids.clear(); }

private:
    std::vector<std::int32_t> m_Ids;
};
using QMCPanelIdList = QMCIdList;

// An owning list of event handler records (QMCEventHandler objects, or
// what an installed reader makes).
class QMCEventHandlerRecords : public QMCObList {};

class QMCPanelDef : public QMCObject {
public:
    QMCPanelDef() = default;
    ~QMCPanelDef() override;

    // 1, or 0 when the data ran out.
    QMCFlag Read(QMCArchive& archive);
    // Type, value, id, background colour, position and size all equal (the
    // value flag is not compared).
    QMCFlag IsEqual(const QMCPanelDef& other) const;

    QMCPanelTypeId m_PanelType;
    std::uint32_t m_Value = 0;
    std::int16_t m_ValueFlag = 0;
    std::int32_t m_PanelId = 0;
    QMCColour m_Colour;
    QMCPoint m_Position;
    QMCSize m_Size;
};

class QMCPanelDefList : public QMCObList {
public:
    QMCPanelDef* GetHead() { return static_cast<QMCPanelDef*>(QMCObList::GetHead()); }
    QMCPanelDef* GetNext(QMCPanelDef* def) { return static_cast<QMCPanelDef*>(QMCObList::GetNext(def)); }
    QMCFlag AddTail(QMCPanelDef* def) { return QMCObList::AddTail(def); }
};

class QMCTemplateDef : public QMCObject {
public:
    QMCTemplateDef() = default;
    ~QMCTemplateDef() override;

    // The template record; 1, or 0 when it is truncated, a count overruns
    // the data or a handler record is refused.
    QMCFlag Read(QMCArchive& archive);
    // The panel definition with that id, null when none (no report).
    QMCPanelDef* FindPanelDef(std::int32_t panelId);

    // Pages of a template whose misc word 1 is non-zero are left out of the
    // page history (the back command never returns to them).
    bool KeepsOutOfHistory() const { return m_MiscWord1 != 0; }

    QMCPageTypeId m_PageType;
    std::int32_t m_TemplateId = 0;
    QMCSize m_PageSize;
    std::int32_t m_AnchorTemplateId = 0;
    std::int32_t m_AnchorPanelId = 0;
    std::int16_t m_AnchorFlag = 0;
    std::uint16_t m_StyleFlags = 0;
    std::int16_t m_MiscWord4 = 0;
    std::int16_t m_MiscWord2 = 0;
    std::int32_t m_MiscValue = 0;
    std::int32_t m_StoredEdgeValue = 0;
    std::int32_t m_EdgeValue = 0;  // the working edge value
    std::int16_t m_FrameSettings[6] = {};
    std::int16_t m_MiscWord1 = 0;
    std::int16_t m_RectFlag = 0;
    QMCRect m_Rect;
    std::int16_t m_PositionFlag = 0;
    QMCPoint m_Position;
    QMCIdList m_Ids;
    QMCPanelIdList m_PanelIds;
    QMCPanelDefList m_PanelDefs;
    QMCEventHandlerRecords m_Handlers;
    std::int16_t m_SingleInstance = 0;
};

class QMCTemplateDefList : public QMCObList {
public:
    QMCTemplateDef* GetHead() { return static_cast<QMCTemplateDef*>(QMCObList::GetHead()); }
    QMCTemplateDef* GetNext(QMCTemplateDef* def) { return static_cast<QMCTemplateDef*>(QMCObList::GetNext(def)); }
    QMCFlag AddTail(QMCTemplateDef* def) { return QMCObList::AddTail(def); }
};

class QMCTemplateStore : public QMCObject {
public:
    QMCTemplateStore();
    ~QMCTemplateStore() override;
    QMCTemplateStore(const QMCTemplateStore&) = delete;
    QMCTemplateStore& operator=(const QMCTemplateStore&) = delete;

    // Reads the template block; 1 on success, 0 at the first record that
    // fails (what was read so far stays; the caller deletes the store).
    QMCFlag Read(QMCArchive& archive);

    // The template with that id; null when there is none, after reporting
    // 1013 unless `report` is 0 (callers that only probe pass 0).
    QMCTemplateDef* FindTemplate(std::int32_t templateId, QMCFlag report = 1);
    // The template's page type; NULL_PAGE when the template is missing.
    void GetPageType(QMCPageTypeId& type, std::int32_t templateId);
    // The panel definition; null when the template is missing (1013) or no
    // panel matches (1012 when `report` is non-zero).
    QMCPanelDef* FindPanelDef(std::int32_t templateId, std::int32_t panelId, QMCFlag report);
    // The first template panel whose definition is block `block` of the
    // page data (its template into `templateId` when given); null when no
    // template's panel is kept there. Such a block holds a panel, not a
    // page: a page id naming it names no page.
    const QMCPanelDef* FindPanelBlock(std::uint32_t block, std::int32_t* templateId = nullptr);
    // The template's handler records; null when it is missing (1013).
    QMCEventHandlerRecords* GetTemplateHandlers(std::int32_t templateId);
    QMCEventHandlerRecords& GetGlobalHandlers() { return m_GlobalHandlers; }

    // The start page id at the current start index (1-based); an index
    // outside 1..count is first set to 1. 0 when there is no start id.
    std::uint32_t GetStartPageId();
    void SetCurrentStartIndex(std::int32_t index) { m_StartIndex = index; }
    std::int32_t GetCurrentStartIndex() const { return m_StartIndex; }
    std::int32_t GetStartPageCount() const { return static_cast<std::int32_t>(m_StartPageIds.size()); }

    void GetDataDirectory(QMCString& directory) const { directory = m_DataDirectory; }
    void SetDataDirectory(const QMCBaseString& directory) { m_DataDirectory = directory; }

    // Every template's working edge value to 0 / back to the stored value.
    void ClearWorkValues();
    void RestoreWorkValues();

    const QMCBaseString& GetName() const { return m_Name; }
    const QMCSize& GetSize() const { return m_Size; }
    const QMCBaseString& GetText1() const { return m_Text1; }
    const QMCBaseString& GetText2() const { return m_Text2; }
    const QMCColour& GetColour() const { return m_Colour; }
    std::int16_t GetWord() const { return m_Word; }
    std::int32_t GetTransparentColour() const { return m_TransparentColour; }
    QMCTemplateDefList& GetTemplates() { return m_Templates; }

private:
    QMCBaseString m_Name;
    QMCSize m_Size;
    QMCBaseString m_Text1;
    QMCBaseString m_Text2;
    QMCColour m_Colour;
    std::int16_t m_Word = 0;
    QMCTemplateDefList m_Templates;
    QMCEventHandlerRecords m_GlobalHandlers;
    QMCString m_DataDirectory;
    std::int32_t m_TransparentColour = 255;
    std::vector<std::uint32_t> m_StartPageIds;
    std::int32_t m_StartIndex = 0;
    bool m_ScriptTablesRead = false;
};

// One event handler record as a new QMCEventHandler: the 16-bit event id,
// then its action list (ReadActionList). Null when an action is refused.
QMCObject* ReadEventHandlerRecord(QMCArchive& archive, QMCEventTarget* owner);

// Reads a counted list of handler records into the list through the
// handler reader. 1, or 0 at the first refused record or when
// the count overruns the data.
QMCFlag ReadHandlerRecords(QMCArchive& archive, QMCObList& list, QMCEventTarget* owner);

enum : std::int32_t {
    kMsgPanelDefNotFound = 1012,     // "Couldn't find panel definition '%s' in template definition '%s'"
    kMsgTemplateNotFound = 1013,     // "Couldn't find template definition '%s'"
    kTemplateRecordMinSize = 62,
    kPanelRecordMinSize = 19,
    kHandlerRecordMinSize = 6,
};
