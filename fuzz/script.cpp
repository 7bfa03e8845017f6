// Loads any bytes as the global script tables of the page data (global
// variables, procedures, built-in table) followed by one compiled script,
// then runs the script: every opcode, operand, index, subscript and stack
// depth the data names must be checked.
#include <cstddef>
#include <cstdint>

#include "app/QMCEventScriptService.h"
#include "app/QMCEventTarget.h"
#include "core/QMCArchive.h"
#include "platform/msgbox.h"
#include "script/QMCBuiltins.h"
#include "script/QMCScript.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptLimits.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "script/QMCValue.h"
#include "tests/support/FakeServices.h"

namespace {

bool Setup() {
    // No page is open: every look-up a script makes finds nothing.
    static pwtest::NoScriptStage stage;
    QMCService<QMCScriptStageService>::Register(&stage);
    QMCService<QMCSpriteService>::Register(&GetNoSprites());
    QMCService<QMCEventScriptService>::Register(&GetScriptEvents());
    AssignScriptTypeIds();
    InstallScriptEngine();
    // The program's limit takes seconds under the sanitizers, which the
    // fuzzer would report as hangs: a twentieth of it still runs every
    // kind of loop to its stop.
    SetScriptWorkLimit(kMaxScriptWork / 20);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size > 0x7FFFFFFF) return 0;
    // The boxes one input leaves unanswered are its own: a long run of inputs
    // must not add up to the stall that ends a headless run.
    plat::ResetUnansweredMessageBoxes();
    plat::ClearMessageBoxLog();
    QMCArchive archive(data, static_cast<std::uint32_t>(size));
    if (ReadGlobalScriptTables(archive) != 0) {
        // The profile built-ins would touch files: the fuzzer keeps to the
        // others.
        QMCBuiltinTable& builtins = GetBuiltinTable();
        for (QMCObject* o = builtins.GetHead(); o != nullptr; o = builtins.GetNext(o)) {
            QMCBuiltin* entry = static_cast<QMCBuiltin*>(o);
            if (entry->m_Number >= BuiltinReadProfileInt && entry->m_Number <= BuiltinWriteProfileString)
                entry->m_Number = 0;
        }
        QMCEventTarget runObject;
        QMCScript script;
        if (script.Read(archive, &runObject) != 0) {
            script.Run(&runObject);
            QMCScriptList list;
            auto* copy = new QMCScript();
            copy->CopyFrom(script);
            list.Add(copy);
            list.Dispatch(copy->m_EventCode, &runObject, 0xF, nullptr);
        }
    }
    GetValueStack().Clear();
    ReleaseGlobalScriptTables();
    return 0;
}
