/*
 * Builds a Command action whose script lists the given actions and, for each, emits
 * OpTriggerAction followed by its index; for example, actions {a, b} give the code
 * OpTriggerAction, 0, OpTriggerAction, 1.
 */
#include "tests/stage/CommandScript.h"

#include "script/QMCScript.h"

namespace pwtest {

std::unique_ptr<QMCAction> MakeCommandScript(QMCEventTarget* owner, const std::vector<QMCAction*>& actions) {
    auto command = std::make_unique<QMCCommandAction>();
    command->SetOwner(owner);
    QMCScript* script = command->GetScript();
    std::int32_t index = 0;
    for (QMCAction* action : actions) {
        script->m_Actions.AddTail(action);
        script->m_Code.Add(OpTriggerAction);
        script->m_Code.Add(index++);
    }
    return command;
}

}  // namespace pwtest
