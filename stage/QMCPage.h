// QMCPage: the page's script object, read from the page data: its page id,
// template id, page type, origin, name, local script scope, panels and
// handlers. A page window (QMCPageWindow) shows one page object and owns it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/QMCEventTarget.h"
#include "core/QMCGeometry.h"
#include "core/QMCString.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCPanel.h"

class QMCArchive;
class QMCPageData;

enum : std::int32_t {
    kMsgNoPageData = 1039,     // "No data is available for change page"
    kMsgPageNotLoaded = 1065,  // "Unable to load page."
};

class QMCPage : public QMCEventTarget {
public:
    QMCPage();
    ~QMCPage() override;

    // The template store's data directory followed by the page's name.
    void GetDataPath(QMCString& path) override;
    QMCEventTarget* GetPageTarget() override { return this; }
    QMCFlag GetTemplateId(std::int32_t& templateId) override {
        templateId = m_TemplateId;
        return 1;
    }

    // Stores the id, reads the page's record from its block of the page
    // data and, on success, takes the page type from the template store.
    // Answers the read's result.
    virtual QMCFlag Load(std::uint32_t pageId);
    // The record at the archive's position (see the file comment of
    // QMCPage.cpp), then what a derived page keeps after it
    // (ReadAfterBase); 0 at the first part that fails.
    QMCFlag Read(QMCArchive& archive);
    // Seeks the page's block and reads it; 1039 when there is no block or
    // the block holds a template's panel (the id names no page); a record
    // that cannot be read is told as QMCPageStep says.
    QMCFlag ReadDefinition(std::uint32_t pageId);

    std::uint32_t GetPageId() const { return m_PageId; }
    void SetPageId(std::uint32_t id) { m_PageId = id; }
    std::int32_t GetTemplateIdValue() const { return m_TemplateId; }
    void SetTemplateIdValue(std::int32_t id) { m_TemplateId = id; }
    QMCPageTypeId GetPageType() const { return m_PageType; }
    void SetPageType(QMCPageTypeId type) { m_PageType = type; }
    const QMCPoint& GetOrigin() const { return m_Origin; }
    void SetOrigin(const QMCPoint& origin) { m_Origin = origin; }
    const QMCBaseString& GetName() const { return m_Name; }
    void SetName(const QMCBaseString& name) { m_Name = name; }
    std::int32_t GetOpenArgument() const { return m_OpenArgument; }
    void SetOpenArgument(std::int32_t argument) { m_OpenArgument = argument; }
    QMCPanelList& GetPanels() { return m_Panels; }
    QMCPanel* FindPanelById(std::int32_t id);
    // An object of the page declined to be read or set up for a reason of
    // its own that its record does not make (an animation that is to play
    // on the parent page, which a page being read has not got yet): the
    // page cannot be shown, but nothing in the page data is damaged.
    void NoteDeclined() { ++m_Declines; }
    std::int32_t GetDeclineCount() const { return m_Declines; }

protected:
    // Reads what a page class of the program stores after the base record;
    // the plain page stores nothing.
    virtual QMCFlag ReadAfterBase(QMCArchive& /*archive*/) { return 1; }

private:
    std::uint32_t m_PageId = 0;
    std::int32_t m_TemplateId = 0;
    QMCPageTypeId m_PageType;
    QMCPoint m_Origin;
    QMCBaseString m_Name;
    std::int32_t m_OpenArgument = 0;
    std::int32_t m_Word = 0;
    QMCPanelList m_Panels;
    bool m_RecordDamaged = false;  // the last Read found the record itself unreadable
    std::int32_t m_Declines = 0;   // objects that declined, see NoteDeclined
};

// One step of putting a page up (reading its record or a template panel's
// block, or setting up its panels), watched from its start so that a step
// that fails is told to the user once:
// - a box shown during the step (a picture that cannot be had, an object's
//   own message) has told it;
// - else an object that declined for a reason of its own (NoteDeclined)
//   makes it a page that cannot be loaded (1065), which is not damage;
//   where the page is shown without the part that declined (a template
//   panel built for a page change), nothing is said: the page opens;
// - else the page data holds a record that does not read, or whose value an
//   object refuses: damage, named with the file (1136).
// A record found cut short or unreadable as such is damage in any case.
class QMCPageStep {
public:
    // The page may be null (a template panel read for no page).
    explicit QMCPageStep(const QMCPage* page);
    // A read that failed; `damaged` when the record itself does not read;
    // `reportDamage` names the block as damaged; `pageRefused` when the
    // page does not open for it (false: it is shown without what failed).
    void ReadFailed(bool damaged, const std::function<void(QMCPageData&)>& reportDamage,
                    bool pageRefused = true) const;
    // Setting up the panels of page `pageId` failed (the page does not open).
    void SetUpFailed(std::uint32_t pageId) const;

private:
    void Tell(bool damaged, const std::function<void(QMCPageData&)>& reportDamage, bool pageRefused) const;
    const QMCPage* m_Page;
    std::size_t m_Boxes;
    std::int32_t m_Declines;
};
