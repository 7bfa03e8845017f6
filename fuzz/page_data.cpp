// Loads any bytes as the compiled page data: version block, header, string
// block, template store (templates, panel definitions, handlers with their
// actions), the title-state block, offsets block; then walks what was built
// (templates, every block, the title state's lookups) and reads every block
// as a page the way a page change does, with the program's own classes:
// the page record, its panels with their display objects and handlers, the
// title page's links, and the template's panels that live in blocks of
// their own. No window is made.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/QMCPageData.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "title/data/QMCTitleState.h"
#include "app/QMCPageDataService.h"
#include "app/QMCTitleStateService.h"
#include "platform/msgbox.h"
#include "core/QMCService.h"
#include "script/QMCPageDataLoading.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCSprite.h"
#include "tests/support/FakeCoreServices.h"
#include "tests/support/FakeServices.h"
#include "title/services.h"

namespace {

QMCTitleState* g_State = nullptr;
// The block is read, but the rest of the file is walked whatever it held
// (the program itself refuses the file on a damaged block).
class FuzzTitleState final : public pwtest::FakeTitleState {
public:
    QMCFlag ReadPageDataBlock(QMCArchive& archive) override {
        g_State->ReadBlock(archive);
        return 1;
    }
};

// Every lookup of the title state, in and past its tables.
void WalkTitleState(const QMCTitleState& state) {
    QMCString text;
    for (std::int32_t i = -2; i <= state.GetTrekCount(); ++i) {
        state.GetTrekName(text, i);
        state.GetTrekSkillValue(i, 1);
        state.GetTrekPhotoPage(i);
        state.GetTrekLastValue(i);
    }
    const QMCPostcardCatalogue& cards = state.GetPostcardCatalogue();
    for (std::int32_t i = -1; i <= cards.GetEntryCount(); ++i) {
        for (std::int32_t line = -1; line <= 5; ++line) cards.GetMessage(text, i, line);
        cards.GetPinPosition(i);
        cards.GetSlotLine(i);
    }
    for (std::int32_t i = -1; i <= state.GetStickerCatalogue().GetCount(); ++i) state.GetStickerCatalogue().GetPageId(i);
    for (std::int32_t t = 0; t < QMCTitleState::kOptionTableCount; ++t) {
        const QMCOptionTable& table = state.GetOptionTable(t);
        table.LookupNumber(1);
        table.LookupString(text, 1);
        table.Contains(1, text);
    }
    for (std::int32_t g = 0; g < QMCTitleState::kGridCount; ++g) {
        if (const QMCCellGrid* grid = state.GetGrid(g)) grid->Contains(QMCPoint{1, 1});
    }
    state.GetPlacePage(0);
    state.FindPlaceByPage(1);
}

// Reads block K as a page, then builds the template panels it lacks, as a
// page change does before the window is made.
void ReadPage(QMCPageData& pageData, QMCTemplateStore* store, std::int32_t k) {
    if (pageData.SeekPageData(k) == nullptr) return;
    std::unique_ptr<QMCPage> page(NewPageObject());
    if (page == nullptr || page->Load(static_cast<std::uint32_t>(k)) == 0) return;
    QMCTemplateDef* def = store != nullptr ? store->FindTemplate(page->GetTemplateIdValue()) : nullptr;
    if (def == nullptr) return;
    for (QMCPanelDef* d = def->m_PanelDefs.GetHead(); d != nullptr; d = def->m_PanelDefs.GetNext(d)) {
        if (page->FindPanelById(d->m_PanelId) != nullptr) continue;
        if (QMCFramePages::BuildPanel(*d, page->GetPanels(), page.get()) == 0) return;
    }
}

bool Setup() {
    // Every class pw32 registers (actions, display objects, panels, pages,
    // the title's records) reads its part of the file.
    InstallProgramServices();
    AssignScriptTypeIds();
    // No main frame and no disc to ask about: the quiet stand-ins again in
    // place of the program's.
    static pwtest::FakeCoreServices core;
    // The version block is compared with the running program by a box that
    // asks again on Retry; the fuzzer goes past it.
    SetPageDataVersionCheck(AcceptAnyPageDataVersion);
    static FuzzTitleState titleState;
    QMCService<QMCTitleStateService>::Register(&titleState);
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
    QMCTitleState state;
    g_State = &state;
    QMCPageData pageData;
    if (pageData.LoadFromMemory(data, static_cast<std::uint32_t>(size)) == 0) return 0;
    WalkTitleState(state);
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
    for (std::int32_t k = 0; k < pageData.GetBlockCount(); ++k) ReadPage(pageData, store, k);
    QMCPageData::SetCurrent(nullptr);
    // The idle animations the pages shared go with the file, so that every
    // input starts as the program does.
    ResetSharedSprites();
    return 0;
}
