/*
 * Supplies the base behaviour of event-receiving script objects: default answers for the virtual
 * slots, the event road, property type checks, scope reading and a small tokenizer. FireEvent
 * brackets the handler lists with the receiver's start and end watches and hands each list to
 * RunHandlers, which triggers the matching actions. The object deletes its script scope only when
 * the script service does not report it registered, a check made by both ReadVariables and the
 * destructor.
 */
#include "app/QMCEventTarget.h"

#include "app/QMCActionBase.h"
#include "app/QMCEventScriptService.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageWindowService.h"
#include "core/QMCArchive.h"

QMCEventTarget::QMCEventTarget() = default;

QMCEventTarget::~QMCEventTarget() {
    if (m_ScriptScope != nullptr) {
        if (EventScripts().IsScopeRegistered(m_ScriptScope) == 0) delete m_ScriptScope;
        m_ScriptScope = nullptr;
    }
}

// GetPropertyInfo answers 0 here, so CheckPropertyType treats every property but 32 of a plain
// target as absent.
QMCFlag QMCEventTarget::OnTargetCall(std::int32_t) { return 0; }
void QMCEventTarget::GetDataPath(QMCString& path) { path = QMCString(); }
plat::HDC QMCEventTarget::GetDC() { return nullptr; }
QMCFlag QMCEventTarget::ReleaseDC(plat::HDC) { return 0; }
QMCCanvas* QMCEventTarget::GetCanvas() { return nullptr; }
QMCFlag QMCEventTarget::ReleaseCanvas(QMCCanvas*) { return 0; }
QMCFlag QMCEventTarget::OnTargetNotice(std::int32_t) { return 1; }
QMCEventTarget* QMCEventTarget::GetPanel() { return nullptr; }
QMCFlag QMCEventTarget::OnMediaEnd() { return 0; }
std::int32_t QMCEventTarget::GetNumberProperty(std::int32_t, std::int32_t&) { return 1; }
std::int32_t QMCEventTarget::SetNumberProperty(std::int32_t, std::int32_t) { return 1; }
std::int32_t QMCEventTarget::GetLogicalProperty(std::int32_t, QMCFlag&) { return 1; }
std::int32_t QMCEventTarget::SetLogicalProperty(std::int32_t, QMCFlag) { return 1; }
std::int32_t QMCEventTarget::GetStringProperty(std::int32_t, QMCString&) { return 1; }
std::int32_t QMCEventTarget::SetStringProperty(std::int32_t, const QMCString&) { return 1; }
std::int32_t QMCEventTarget::GetPropertyInfo(std::int32_t, std::int32_t&) { return 0; }
QMCFlag QMCEventTarget::OnTargetQuery() { return 0; }
std::int32_t QMCEventTarget::GetKind() { return kEventTargetKind; }
QMCFlag QMCEventTarget::Create() { return 1; }
QMCFlag QMCEventTarget::Destroy() { return 1; }
QMCEventTarget* QMCEventTarget::GetPageTarget() { return nullptr; }
QMCFlag QMCEventTarget::GetTemplateId(std::int32_t&) { return 0; }

void QMCEventTarget::FireEvent(std::int16_t eventId, std::int16_t value) {
    // The object's address identifies it to the watches as the sender.
    const auto sender = reinterpret_cast<std::intptr_t>(this);
    QMCReceiver::NotifyEventStartWatches(eventId, value, sender);

    RunHandlers(&m_Handlers, eventId, value);

    QMCEventScriptService& scripts = EventScripts();
    // With no open page, the page, page object and template lists are skipped and only the global
    // handlers follow.
    if (QMCEventTarget* page = PageWindows().CurrentOpenPage()) {
        RunHandlers(&page->GetHandlers(), eventId, value);
        if (QMCEventTarget* pageObject = page->GetPageTarget()) {
            RunHandlers(&pageObject->GetHandlers(), eventId, value);
            std::int32_t templateId = 0;
            if (pageObject->GetTemplateId(templateId) != 0) {
                RunHandlers(scripts.TemplateHandlers(templateId), eventId, value);
            }
        }
    }
    RunHandlers(scripts.GlobalHandlers(), eventId, value);

    // End watches fire once every list has been walked; triggered actions may still be waiting in
    // the deferred queue.
    QMCReceiver::NotifyEventEndWatches(eventId, value, sender);
}

void QMCEventTarget::RunHandlers(QMCObList* list, std::int16_t eventId, std::int16_t) {
    if (list == nullptr) return;
    QMCEventScriptService& scripts = EventScripts();
    // A failed trigger does not stop the walk; the busy state is cleared once after all matching
    // handlers, however many failed.
    bool failed = false;
    for (QMCObject* item = list->GetHead(); item != nullptr; item = list->GetNext(item)) {
        auto* handler = static_cast<QMCEventHandler*>(item);
        if (handler->GetEventId() != eventId) continue;
        QMCObList* actions = handler->GetActions();
        if (actions == nullptr) continue;
        for (QMCObject* a = actions->GetHead(); a != nullptr; a = actions->GetNext(a)) {
            auto* action = static_cast<QMCActionBase*>(a);
            // Suppressed action types are skipped without counting as a failure.
            if (scripts.IsActionTypeSuppressed(action->GetTypeNumber()) != 0) continue;
            if (action->Trigger() == 0) failed = true;
        }
    }
    if (failed) {
        QMCMainFrame::ClearBusyOfCurrent();
    }
}

QMCFlag QMCEventTarget::IsEventIdle(std::int16_t eventId) {
    for (QMCEventHandler* h = m_Handlers.GetHead(); h != nullptr; h = m_Handlers.GetNext(h)) {
        if (h->GetEventId() != eventId || h->GetActions() == nullptr) continue;
        QMCObList* actions = h->GetActions();
        for (QMCObject* a = actions->GetHead(); a != nullptr; a = actions->GetNext(a)) {
            if (static_cast<QMCActionBase*>(a)->IsRunning() != 0) return 0;
        }
    }
    return 1;
}

std::int32_t QMCEventTarget::CheckPropertyType(std::int32_t propertyId, std::int32_t wantedType) {
    // Property 32 passes for any wanted type without asking GetPropertyInfo.
    if (propertyId == 32) return 0;
    std::int32_t nameId = 0;
    const std::int32_t type = GetPropertyInfo(propertyId, nameId);
    // Example: a type of 3 answers 0 when 3 is wanted and 7 when 2 is wanted; a type of 0 or below
    // answers 1.
    if (type <= 0) return 1;
    return type == wantedType ? 0 : 7;
}

QMCFlag QMCEventTarget::ReadVariables(QMCArchive& archive) {
    std::int16_t flag = 0;
    // A failed read of the flag answers 0 before the script service is touched; a zero flag means
    // the archive holds no scope.
    if (archive.ReadInt16(flag).Fail() != 0) return 0;
    if (flag == 0) return 1;
    QMCEventScriptService& scripts = EventScripts();
    QMCObject* scope = nullptr;
    const QMCFlag result = scripts.ReadScope(archive, this, scope);
    // A scope equal to the current one is kept as is, so it is never deleted under itself; a null
    // scope leaves the old one in place.
    if (scope != nullptr && scope != m_ScriptScope) {
        if (m_ScriptScope != nullptr && scripts.IsScopeRegistered(m_ScriptScope) == 0) {
            delete m_ScriptScope;
        }
        m_ScriptScope = scope;
    }
    return result;
}

namespace {
bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n'; }
}  // namespace

std::int32_t QMCEventTarget::SkipSeparators(const char* text, std::int32_t position) {
    // A null text leaves the position unchanged.
    if (text == nullptr) return position;
    while (text[position] != '\0' && IsSeparator(text[position])) ++position;
    return position;
}

QMCFlag QMCEventTarget::NextToken(const char* text, std::int32_t& position, QMCString& token) {
    if (text == nullptr) return 0;
    std::int32_t start = SkipSeparators(text, position);
    std::int32_t end = start;
    while (text[end] != '\0' && !IsSeparator(text[end])) ++end;
    // Only separators remained, so the position moves to the terminator and the next call starts
    // there.
    if (end == start) {
        position = start;
        return 0;
    }
    token = QMCString(text + start, end - start);
    // Example: text "ab, cd" read from 0 gives token "ab" and position 4, the start of "cd".
    position = SkipSeparators(text, end);
    return 1;
}
