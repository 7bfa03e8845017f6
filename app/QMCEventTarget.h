// QMCEventTarget: base of every script object that receives events (display
// objects, panels, page windows, page script objects, the main frame). It
// holds the object's event handlers and its local script scope, and carries
// one event along its road (FireEvent): the event-start watches, the
// object's own handlers, those of the current page window, of the page it
// shows and of that page's template, the global handlers of the page data,
// then the event-end watches.
//
// The page windows, pages and the template store live in higher layers; the
// road reaches them through the page windows service (the current page),
// the event scripts service (template and global handlers, suppressed
// action types, script scopes) and the virtual operations GetPanel and
// GetPageTarget.
#pragma once

#include <cstdint>

#include "app/QMCEventHandler.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "platform/win_types.h"

class QMCArchive;
class QMCCanvas;

// The kinds answered by GetKind.
enum : std::int32_t {
    kEventTargetKind = 0,
    kDisplayObjectKind = 1,
    kPageWindowKind = 2,
    kPanelKind = 3,
};

class QMCEventTarget : public QMCReceiver {
public:
    QMCEventTarget();
    QMCEventTarget(const QMCEventTarget&) = delete;
    QMCEventTarget& operator=(const QMCEventTarget&) = delete;
    ~QMCEventTarget() override;

    // Slots after the receiver's, in order.
    virtual QMCFlag OnTargetCall(std::int32_t argument);  // answers 0
    virtual void GetDataPath(QMCString& path);            // empty
    virtual plat::HDC GetDC();                            // null
    virtual QMCFlag ReleaseDC(plat::HDC dc);              // 0
    virtual QMCCanvas* GetCanvas();                       // null
    virtual QMCFlag ReleaseCanvas(QMCCanvas* canvas);     // 0
    virtual QMCFlag OnTargetNotice(std::int32_t argument);  // 1
    // The panel that holds the object (a panel answers itself); null here.
    virtual QMCEventTarget* GetPanel();
    virtual QMCFlag OnMediaEnd();  // 0
    virtual std::int32_t GetNumberProperty(std::int32_t id, std::int32_t& value);
    virtual std::int32_t SetNumberProperty(std::int32_t id, std::int32_t value);
    virtual std::int32_t GetLogicalProperty(std::int32_t id, QMCFlag& value);
    virtual std::int32_t SetLogicalProperty(std::int32_t id, QMCFlag value);
    virtual std::int32_t GetStringProperty(std::int32_t id, QMCString& value);
    virtual std::int32_t SetStringProperty(std::int32_t id, const QMCString& value);
    // The property's type (0 or less: the object has no such property) and
    // the string id of its name.
    virtual std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId);
    virtual QMCFlag OnTargetQuery();  // 0
    virtual std::int32_t GetKind();   // 0
    virtual QMCFlag Create();         // 1
    virtual QMCFlag Destroy();        // 1

    // The page script object that goes with this object: a page window
    // answers the page it shows, a panel the page that holds it; null here.
    virtual QMCEventTarget* GetPageTarget();
    // A page script object answers its template id (1); others 0.
    virtual QMCFlag GetTemplateId(std::int32_t& templateId);

    // The event road (see the file comment).
    void FireEvent(std::int16_t eventId, std::int16_t value);
    // Runs the handlers of one list (holding QMCEventHandler objects) that
    // match the event: each of their actions is triggered unless its type is
    // suppressed; a trigger that fails ends the busy state once.
    static void RunHandlers(QMCObList* list, std::int16_t eventId, std::int16_t value);
    // 0 when an action of one of the object's own handlers for the event
    // is running, else 1.
    QMCFlag IsEventIdle(std::int16_t eventId);
    // 0 for property 32 or a property of the wanted type, 7 for another
    // type, 1 when the object has no such property.
    std::int32_t CheckPropertyType(std::int32_t propertyId, std::int32_t wantedType);
    // Reads the 16-bit scope flag and, when set, the object's script scope.
    QMCFlag ReadVariables(QMCArchive& archive);

    // Token helpers over a NUL-terminated text.
    static std::int32_t SkipSeparators(const char* text, std::int32_t position);
    // 1 with the next token in `token` and the position after the
    // separators that follow it; 0 for a null text or an empty token.
    static QMCFlag NextToken(const char* text, std::int32_t& position, QMCString& token);

    QMCEventHandlerList& GetHandlers() { return m_Handlers; }
    QMCObject* GetScriptScope() const { return m_ScriptScope; }
    void SetScriptScope(QMCObject* scope) { m_ScriptScope = scope; }

private:
    QMCEventHandlerList m_Handlers;
    QMCObject* m_ScriptScope = nullptr;
};
