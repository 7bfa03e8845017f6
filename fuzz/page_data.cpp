// Loads any bytes as the compiled page data: version block, header, string
// block, template store (templates, panel definitions, handlers with their
// actions), offsets block; then walks what was built and seeks every block.
#include <cstddef>
#include <cstdint>

#include "app/QMCPageData.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"

namespace {

QMCFlag AcceptVersion(const QMCVersionFile&) { return 1; }

bool Setup() {
    // The action classes built so far read their parameters from the
    // handler records.
    InstallActionHooks();
    AssignScriptTypeIds();
    // The version block is compared with the running program by a box that
    // asks again on Retry; the fuzzer goes past it.
    GetPageDataReaders().checkVersion = AcceptVersion;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size > 0x7FFFFFFF) return 0;
    QMCPageData pageData;
    if (pageData.LoadFromMemory(data, static_cast<std::uint32_t>(size)) == 0) return 0;
    QMCPageData::SetCurrent(&pageData);
    auto* store = static_cast<QMCTemplateStore*>(pageData.GetTemplateStore());
    if (store != nullptr) {
        store->GetStartPageId();
        store->ClearWorkValues();
        store->RestoreWorkValues();
        for (QMCTemplateDef* def = store->GetTemplates().GetHead(); def != nullptr;
             def = store->GetTemplates().GetNext(def)) {
            for (QMCPanelDef* panel = def->m_PanelDefs.GetHead(); panel != nullptr;
                 panel = def->m_PanelDefs.GetNext(panel)) {
                store->FindPanelDef(def->m_TemplateId, panel->m_PanelId, 0);
            }
            for (std::int32_t i = 0; i < def->m_Ids.GetCount(); ++i) def->m_Ids.GetAt(i);
        }
    }
    for (std::int32_t k = -1; k <= pageData.GetBlockCount(); ++k) {
        if (QMCArchive* archive = pageData.SeekPageData(k)) {
            QMCBaseString text;
            ReadTableString(*archive, text);
        }
    }
    for (std::int32_t i = 0; i < pageData.GetStringCount(); ++i) pageData.GetTableString(i).GetLength();
    QMCPageData::SetCurrent(nullptr);
    return 0;
}
