/*
 * Reads, copies and runs compiled scripts, together with the Command action that wraps one and the
 * per-sprite event script lists. Run indexes the four record lists into vectors and then steps
 * through the code words, with each opcode taking its operands from the words after it. Jumps set
 * the index one below their target because the loop adds one after every step. Work is charged to
 * the shared budget once up front and once per word, and a file-wide depth counter limits nesting.
 * Dispatch filters a sprite's scripts by event code and per-event tests, and uses flag bits in
 * each script so that region and timer scripts fire once.
 */
#include "script/QMCScript.h"

#include <new>
#include <vector>

#include "core/QMCArchive.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCProcedure.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptLimits.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptTypeIds.h"

namespace {

std::int32_t g_RunDepth = 0;

// The records of one list by index, so that the code reaches any of them in
// constant time (the list itself walks its nodes).
std::vector<QMCObject*> IndexList(const QMCObList& list) {
    std::vector<QMCObject*> index;
    index.reserve(static_cast<std::size_t>(list.GetCount()));
    for (QMCObListNode* node = list.GetNodeAt(0); node != nullptr; node = node->m_Next) index.push_back(node->m_Object);
    return index;
}

// An index outside the list gives null, which every opcode in Run turns into result 0.
QMCObject* At(const std::vector<QMCObject*>& index, std::int32_t i) {
    return (i >= 0 && static_cast<std::size_t>(i) < index.size()) ? index[static_cast<std::size_t>(i)] : nullptr;
}

// Reads a counted list of records made by `make`; each record takes at
// least `minimumBytes` of the data.
template <class T, class ReadOne>
QMCFlag ReadRecords(QMCArchive& archive, QMCObList& list, std::uint32_t minimumBytes, ReadOne readOne) {
    std::int32_t count = 0;
    if (archive.ReadCount(count).Fail()) return 0;
    // The product is taken in 64 bits so it cannot overflow. A count the remaining data cannot
    // hold is refused before anything is allocated; for example, 1000 conditions need at least
    // 14000 bytes.
    if (count > 0 && static_cast<std::uint64_t>(count) * minimumBytes > archive.Remaining()) return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        T* record = new (std::nothrow) T();
        if (record == nullptr) return 0;
        // Only the failing record is deleted; the records already added stay in the list.
        if (readOne(*record) == 0 || list.AddTail(record) == 0) {
            delete record;
            return 0;
        }
    }
    return 1;
}

template <class T>
void CopyRecords(QMCObList& target, const QMCObList& source) {
    // The target is emptied first. An allocation failure ends the copy, leaving the target with
    // the records copied so far.
    target.RemoveAll();
    for (std::int32_t i = 0; i < source.GetCount(); ++i) {
        const T* record = static_cast<const T*>(source.GetAt(i));
        T* copy = new (std::nothrow) T(*record);
        if (copy == nullptr) return;
        if (target.AddTail(copy) == 0) {
            delete copy;
            return;
        }
    }
}

QMCScriptScope* CopyScope(QMCScriptScope& source, QMCEventTarget* owner);

void CopyProcedure(QMCProcedure& target, const QMCProcedure& source) {
    target.m_ProcedureId = source.m_ProcedureId;
    target.m_ParameterCount = source.m_ParameterCount;
    target.m_ReturnType = source.m_ReturnType;
    target.m_Body.CopyFrom(source.m_Body);
    // The copied scope's owner is the new procedure, not the source. CopyScope calls back here, so
    // nested procedure scopes are copied too.
    if (QMCScriptScope* scope = source.GetScope()) target.SetScriptScope(CopyScope(*scope, &target));
}

// A deep copy of a local scope (variables and procedures) for a copied
// script; it joins no registry.
QMCScriptScope* CopyScope(QMCScriptScope& source, QMCEventTarget* owner) {
    QMCScriptScope* scope = new (std::nothrow) QMCScriptScope(owner);
    if (scope == nullptr) return nullptr;
    QMCScriptVariableList& variables = source.GetVariables();
    for (QMCScriptVariable* v = variables.GetHead(); v != nullptr; v = variables.GetNext(v)) {
        QMCScriptVariable* copy = new (std::nothrow) QMCScriptVariable(*v);
        // A failed allocation ends the variable copy, but the scope is still returned with what it
        // holds.
        if (copy == nullptr) break;
        if (scope->GetVariables().AddTail(copy) == 0) {
            delete copy;
            break;
        }
    }
    QMCProcedureList& procedures = source.GetProcedures();
    for (QMCProcedure* p = procedures.GetHead(); p != nullptr; p = procedures.GetNext(p)) {
        QMCProcedure* copy = new (std::nothrow) QMCProcedure();
        if (copy == nullptr) break;
        CopyProcedure(*copy, *p);
        if (scope->GetProcedures().AddTail(copy) == 0) {
            delete copy;
            break;
        }
    }
    return scope;
}

}  // namespace

// ---- conditions -------------------------------------------------------------

QMCCondition::~QMCCondition() = default;

QMCFlag QMCCondition::Read(QMCArchive& archive) {
    if (archive.ReadInt16(m_Kind).Fail()) return 0;
    return m_Expression.Read(archive);
}

QMCFlag QMCCondition::Evaluate(QMCEventTarget* runObject) {
    QMCValue value;
    const QMCFlag ok = m_Expression.Evaluate(runObject, value, 1);
    QMCValueStack& stack = GetValueStack();
    // Kind 1 pops the value the evaluation left and answers the truth of the local copy. Kind 2
    // leaves the value on the stack when the evaluation succeeded and pops it only on failure. Any
    // other kind leaves the stack as it is.
    switch (m_Kind) {
        case 1:
            stack.PopAndDelete();
            if (ok == 0) return 0;
            return value.IsTrue(runObject);
        case 2:
            if (ok == 0) {
                stack.PopAndDelete();
                return 0;
            }
            return 1;
        default: return ok;
    }
}

// ---- scripts ----------------------------------------------------------------

QMCScript::~QMCScript() = default;

QMCScriptScope* QMCScript::GetScope() const { return static_cast<QMCScriptScope*>(GetScriptScope()); }

QMCFlag QMCScript::Read(QMCArchive& archive, QMCEventTarget* owner) {
    archive.ReadInt32(m_EventCode).ReadString(m_Name).ReadRect(m_Region).ReadInt32(m_Parameter).ReadInt32(m_Flags);
    // The reads are chained, and the archive's fail state is tested once after all five.
    if (archive.Fail()) return 0;
    if (ReadArray(archive, m_Code) == 0) return 0;
    // The minimum record sizes are 14, 24 and 12 bytes, and they serve only the count check in
    // ReadRecords.
    if (ReadRecords<QMCCondition>(archive, m_Conditions, 14,
                                  [&](QMCCondition& c) { return c.Read(archive); }) == 0)
        return 0;
    if (ReadRecords<QMCAssignment>(archive, m_Assignments, 24,
                                   [&](QMCAssignment& a) { return a.Read(archive); }) == 0)
        return 0;
    if (ReadRecords<QMCExpressionStatement>(archive, m_Statements, 12,
                                            [&](QMCExpressionStatement& s) { return s.Read(archive); }) == 0)
        return 0;
    if (ReadVariables(archive) == 0) return 0;
    return m_Actions.Read(archive, owner);
}

void QMCScript::CopyFrom(const QMCScript& other) {
    // Without this guard, CopyRecords would empty the source lists before copying from them.
    if (this == &other) return;
    m_EventCode = other.m_EventCode;
    m_Code = other.m_Code;
    CopyRecords<QMCCondition>(m_Conditions, other.m_Conditions);
    CopyRecords<QMCAssignment>(m_Assignments, other.m_Assignments);
    CopyRecords<QMCExpressionStatement>(m_Statements, other.m_Statements);
    m_Actions.RemoveAll();
    // The cast is there only to walk the source list with GetHead and GetNext.
    QMCActionList& actions = const_cast<QMCActionList&>(other.m_Actions);
    for (QMCAction* a = actions.GetHead(); a != nullptr; a = actions.GetNext(a)) {
        QMCAction* copy = CopyAction(*a);
        if (copy == nullptr) break;
        if (m_Actions.AddTail(copy) == 0) {
            // The copy came from CopyAction, so it is released with DeleteAction.
            DeleteAction(copy);
            break;
        }
    }
    m_Flags = other.m_Flags;
    m_Name = other.m_Name;
    m_Region = other.m_Region;
    m_Parameter = other.m_Parameter;
    // The old scope is detached before it is deleted. If the other script has no scope, this one
    // ends up with none.
    if (QMCScriptScope* old = GetScope()) {
        SetScriptScope(nullptr);
        delete old;
    }
    if (QMCScriptScope* scope = other.GetScope()) SetScriptScope(CopyScope(*scope, this));
}

QMCFlag QMCScript::Run(QMCEventTarget* runObject) {
    // The test comes before the work scope and the increment, so a refused run leaves every
    // counter unchanged.
    if (g_RunDepth >= kMaxScriptNesting) {
        PW_DEBUG(Script, "script stopped: calls nested deeper than %d", static_cast<int>(kMaxScriptNesting));
        return 0;
    }
    QMCScriptWorkScope work;
    ++g_RunDepth;
    QMCScriptScope* scope = GetScope();
    // The scope stays registered for the whole run. The loop leaves only through break or its own
    // condition, so the removal below always runs.
    if (scope != nullptr) GetScopeRegistry().Push(scope);

    // With empty code, last is -1 and the loop never runs; the result is then just whether the
    // up-front charge succeeded.
    const std::int64_t last = static_cast<std::int64_t>(m_Code.GetSize()) - 1;
    // The operand word at `at`, when it lies inside the code.
    auto operand = [&](std::int64_t at, std::int32_t& word) {
        if (at < 0 || at > last) return false;
        word = m_Code.GetAt(static_cast<std::int32_t>(at));
        return true;
    };
    const std::vector<QMCObject*> conditions = IndexList(m_Conditions);
    const std::vector<QMCObject*> assignments = IndexList(m_Assignments);
    const std::vector<QMCObject*> statements = IndexList(m_Statements);
    const std::vector<QMCObject*> actions = IndexList(m_Actions);
    // Charges one unit plus one per record before any code runs, so a script with large tables can
    // be refused at once.
    QMCFlag result = SpendScriptWork(1 + static_cast<std::int64_t>(conditions.size() + assignments.size() +
                                                                  statements.size() + actions.size()))
                         ? 1
                         : 0;
    std::int64_t index = 0;
    while (index >= 0 && index <= last && result != 0) {
        if (!SpendScriptWork(1)) {
            result = 0;
            break;
        }
        const std::int32_t opcode = m_Code.GetAt(static_cast<std::int32_t>(index));
        std::int32_t a = 0;
        std::int32_t b = 0;
        bool done = false;
        switch (opcode) {
            case OpIfFalse:
            case OpLoopIfFalse: {
                // The layout is opcode, condition index, jump target. At index 4, a true condition
                // moves to 4+2+1 = 7; a false one with target 10 sets 9, and the loop's increment
                // gives 10.
                if (!operand(index + 1, a) || !operand(index + 2, b)) {
                    result = 0;
                    break;
                }
                QMCCondition* condition = static_cast<QMCCondition*>(At(conditions, a));
                if (condition == nullptr) {
                    result = 0;
                    break;
                }
                if (condition->Evaluate(runObject) == 0) {
                    index = static_cast<std::int64_t>(b) - 1;
                } else {
                    index += 2;
                }
                break;
            }
            case OpJump:
            case OpLoopJump:
                if (!operand(index + 1, a)) {
                    result = 0;
                    break;
                }
                // The target is a itself; setting a-1 lets the common increment land on it.
                index = static_cast<std::int64_t>(a) - 1;
                break;
            case OpStatement: {
                // A failed assignment sets result 0, but the index still steps over the operand;
                // the loop test then ends the run.
                QMCAssignment* assignment = operand(index + 1, a) ? static_cast<QMCAssignment*>(At(assignments, a))
                                                                  : nullptr;
                if (assignment == nullptr || assignment->Execute(runObject) == 0) result = 0;
                ++index;
                break;
            }
            case OpStop: result = 0; break;
            case OpTriggerAction: {
                QMCAction* action = operand(index + 1, a) ? static_cast<QMCAction*>(At(actions, a)) : nullptr;
                if (action == nullptr) {
                    result = 0;
                    break;
                }
                // An action whose type is suppressed is skipped and counts as success.
                if (IsActionTypeSuppressed(action->GetTypeId()) == 0 && action->Trigger() == 0) result = 0;
                ++index;
                break;
            }
            case OpEvaluate: {
                QMCExpressionStatement* statement =
                    operand(index + 1, a) ? static_cast<QMCExpressionStatement*>(At(statements, a)) : nullptr;
                if (statement == nullptr || statement->Execute(runObject) == 0) result = 0;
                ++index;
                break;
            }
            case OpReturn: {
                QMCCondition* condition =
                    operand(index + 1, a) ? static_cast<QMCCondition*>(At(conditions, a)) : nullptr;
                // The condition's answer becomes the script's result, and done skips the index
                // increment so the loop ends now.
                result = condition != nullptr ? condition->Evaluate(runObject) : 0;
                done = true;
                break;
            }
            case OpBreak:
                // The jump target is read from the word two past address a, where an instruction
                // of the IfFalse layout at a keeps its target. With a = 20 and word 22 holding 35,
                // the run continues at 35.
                if (!operand(index + 1, a) || !operand(static_cast<std::int64_t>(a) + 2, b)) {
                    result = 0;
                    break;
                }
                index = static_cast<std::int64_t>(b) - 1;
                break;
            // An unknown opcode stops the script with result 0.
            default: result = 0; break;
        }
        if (done) break;
        ++index;
    }

    if (scope != nullptr) GetScopeRegistry().Remove(scope);
    --g_RunDepth;
    // Values that statements and failures left behind go with the
    // outermost run.
    if (g_RunDepth == 0) GetValueStack().Clear();
    return result;
}

// ---- the Command action -----------------------------------------------------

QMCCommandAction::QMCCommandAction() : m_Script(new (std::nothrow) QMCScript()) {}

QMCCommandAction::~QMCCommandAction() { delete m_Script; }

QMCFlag QMCCommandAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    // The owner is set even when the script could not be allocated.
    if (m_Script == nullptr) return 0;
    return m_Script->Read(archive, owner);
}

void QMCCommandAction::CopyFrom(const QMCCommandAction& source) {
    QMCAction::CopyFrom(source);
    // The script is copied only when both sides have one; otherwise this action keeps its own.
    if (m_Script != nullptr && source.m_Script != nullptr) m_Script->CopyFrom(*source.m_Script);
}

QMCFlag QMCCommandAction::Execute() {
    QMCEventTarget* owner = GetOwner();
    if (owner == nullptr || m_Script == nullptr) return 0;
    // Fault mended: a copy queued by a page (its on_open script, say) that a
    // page change closed before the queue ran it ran its script on the freed
    // panel or object; it is dropped instead.
    if (ScriptStage().IsTargetHeld(owner) == 0) {
        PW_DEBUG(Script, "script dropped: the page that queued it has closed");
        return 1;
    }
    if (m_Script->Run(owner) == 0) return 0;
    // Sprite panels are redrawn only after the script ran successfully.
    Sprites().RedrawSpritePanels();
    return 1;
}

std::int32_t QMCCommandAction::GetParameterText(QMCString& text) {
    text = "not yet possible";
    return 0;
}

std::int32_t QMCCommandAction::SetParameterText(const QMCString&) { return 5; }

void RegisterCommandAction() { RegisterActionClass(KwAct::Command, MakeActionClass<QMCCommandAction>()); }

// ---- sprite event scripts ---------------------------------------------------

QMCFlag QMCScriptList::Add(QMCScript* script) {
    if (script == nullptr || AddTail(script) == 0) return 0;
    // A script whose code lies outside 0 to 17 is still listed but never flagged, so Dispatch
    // never runs it.
    if (script->m_EventCode >= 0 && script->m_EventCode < kEventCodes) m_HasScript[script->m_EventCode] = 1;
    return 1;
}

QMCFlag QMCScriptList::HasScript(std::int32_t code) const {
    return (code >= 0 && code < kEventCodes) ? m_HasScript[code] : 0;
}

namespace {

// Swaps bit 0 with bit 2 and bit 1 with bit 3, keeping the higher bits. For example, 0x13 (bits 0,
// 1 and 4) becomes 0x1C (bits 2, 3 and 4).
std::int32_t MirrorMask(std::int32_t mask) {
    std::int32_t mirrored = mask & ~0xF;
    if (mask & 1) mirrored |= 4;
    if (mask & 2) mirrored |= 8;
    if (mask & 4) mirrored |= 1;
    if (mask & 8) mirrored |= 2;
    return mirrored;
}

// False for null or for an object the sprite service does not treat as a sprite, as well as when
// its state cannot be read.
bool ReadSprite(QMCEventTarget* object, QMCSpriteState& state) {
    QMCSpriteService& sprites = Sprites();
    if (object == nullptr || sprites.IsSprite(object) == 0) return false;
    return sprites.GetSpriteState(object, state) != 0;
}

}  // namespace

QMCFlag QMCScriptList::Dispatch(std::int32_t code, QMCEventTarget* sprite, std::int32_t mask, QMCEventTarget* other) {
    // The per-code flag lets an event with no bound scripts return without walking the list.
    if (HasScript(code) == 0) return 0;
    QMCFlag ran = 0;
    for (QMCScript* script = GetHead(); script != nullptr; script = GetNext(script)) {
        if (script->m_EventCode != code) continue;
        bool run = true;
        QMCSpriteState state;
        switch (code) {
            case 7:
            case 8: {
                // A failed state read returns from the whole dispatch, not just this script, so
                // later scripts for the code are not tried.
                if (!ReadSprite(sprite, state)) return ran;
                bool inside = false;
                // The test point is chosen in this order. When bit 32 of runState is set, the drag
                // point is used, offset by the rect's top-left corner. Otherwise the hot point is
                // used, unless it is (-1,-1). Failing both, the script region must overlap the
                // sprite's rect.
                if (state.runState & 32u) {
                    QMCPoint drag = state.dragPoint;
                    drag = QMCPoint(drag.x + state.rect.left, drag.y + state.rect.top);
                    inside = script->m_Region.PtInRect(drag) != 0;
                } else if (!(state.hotPoint.x == -1 && state.hotPoint.y == -1)) {
                    inside = script->m_Region.PtInRect(state.hotPoint) != 0;
                } else {
                    inside = state.rect.Intersects(script->m_Region) != 0;
                }
                // Code 7 runs when the sprite is inside and kScriptInsideRegion is clear; being
                // outside clears the flag again. Code 8 is the mirror case: it runs outside once,
                // and being inside clears kScriptOutsideRan.
                if (code == 7) {
                    if (inside) {
                        run = (script->m_Flags & kScriptInsideRegion) == 0;
                    } else {
                        script->m_Flags &= ~kScriptInsideRegion;
                        run = false;
                    }
                } else {
                    if (inside) {
                        script->m_Flags &= ~kScriptOutsideRan;
                        run = false;
                    } else {
                        run = (script->m_Flags & kScriptOutsideRan) == 0;
                    }
                }
                break;
            }
            case 9:
                if (!ReadSprite(sprite, state)) return ran;
                run = state.frame == script->m_Parameter;
                break;
            case 10: {
                if (!ReadSprite(sprite, state)) return ran;
                // Once, when the whole seconds since the sprite started
                // exceed the parameter (compared unsigned). Firing after the
                // time, not at every step before it, is an earlier ruling.
                const std::uint32_t elapsed =
                    (static_cast<std::uint32_t>(plat::GetTickCount()) - state.startTick) / 1000u;
                // Unsigned subtraction gives the right span even when the tick counter wraps. With
                // parameter 5, the script fires once elapsed reaches 6. Dispatch never clears
                // kScriptTimerRan.
                const bool due = static_cast<std::uint32_t>(script->m_Parameter) < elapsed;
                run = due && (script->m_Flags & kScriptTimerRan) == 0;
                break;
            }
            case 11:
                // The script runs when its flags share at least one bit with the mask.
                run = (script->m_Flags & mask) != 0;
                if (other != nullptr) {
                    QMCSpriteState otherState;
                    if (!ReadSprite(other, otherState)) return ran;
                    // The other sprite gets the mirrored mask and a null other, so its dispatch
                    // does not forward back. Forwarding to this same list is skipped.
                    if (otherState.scripts != nullptr && otherState.scripts != this)
                        otherState.scripts->Dispatch(code, other, MirrorMask(mask), nullptr);
                }
                break;
            case 15: run = (script->m_Flags & mask) != 0; break;
            case 16:
                if (!ReadSprite(sprite, state)) return ran;
                run = state.loopCount == script->m_Parameter;
                break;
            default: break;
        }
        if (!run) continue;
        // Run's result is ignored; ran reports only that some script was started.
        script->Run(sprite);
        ran = 1;
        // Each flag is set after its script runs, which holds code 7 and code 8 scripts back until
        // their region state changes. A code 10 script stays held for good, since nothing here
        // clears its flag.
        if (code == 7) script->m_Flags |= kScriptInsideRegion;
        if (code == 8) script->m_Flags |= kScriptOutsideRan;
        if (code == 10) script->m_Flags |= kScriptTimerRan;
    }
    return ran;
}
