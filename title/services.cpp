#include "title/services.h"

#include <optional>
#include <string>
#include <vector>

#include "app/QMCCaretService.h"
#include "app/QMCDataPath.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCEventScriptService.h"
#include "app/QMCEventTarget.h"
#include "app/QMCMediaService.h"
#include "app/QMCMenuCommandService.h"
#include "app/QMCPageData.h"
#include "app/QMCPageDataService.h"
#include "app/QMCPageHistory.h"
#include "app/QMCPageWindowService.h"
#include "app/QMCPaletteService.h"
#include "app/QMCScriptEngineService.h"
#include "app/QMCTitleStartup.h"
#include "app/QMCTitleStateService.h"
#include "app/QMCWindowClass.h"
#include "core/QMCCoreServices.h"
#include "core/QMCService.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCPalette.h"
#include "media/QMCMediaServices.h"
#include "media/QMCPicsActions.h"
#include "media/QMCPlayVideoAction.h"
#include "media/QMCWaveActions.h"
#include "script/QMCAction.h"
#include "title/data/QMCTitleOptionContext.h"
#include "script/QMCPageDataLoading.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCButton.h"
#include "stage/QMCCaret.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPrinting.h"
#include "stage/QMCScriptPanel.h"
#include "stage/QMCSprite.h"
#include "stage/QMCTransition.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCTitleStateServices.h"
#include "title/screens/QMCTitleClasses.h"

namespace {

struct ServiceEntry {
    const char* name;
    bool (*registered)();
};

template <class Interface>
ServiceEntry Entry() {
    return ServiceEntry{QMCService<Interface>::Name(), &QMCService<Interface>::IsRegistered};
}

// Every service the layers below ask for.
std::vector<ServiceEntry> AllServices() {
    return {
        Entry<QMCPageWindowService>(),
        Entry<QMCPageDataService>(),
        Entry<QMCPaletteService>(),
        Entry<QMCCaretService>(),
        Entry<QMCScriptEngineService>(),
        Entry<QMCMediaService>(),
        Entry<QMCTitleStateService>(),
        Entry<QMCMenuCommandService>(),
        Entry<QMCScriptStageService>(),
        Entry<QMCSpriteService>(),
        Entry<QMCEventScriptService>(),
        Entry<QMCMainFrameService>(),
        Entry<QMCDataDiscService>(),
        Entry<QMCDataPathObserver>(),
    };
}

}  // namespace

void InstallProgramServices() {
    // The framework's window objects, dialogs and cursors; the actions and
    // the script interpreter in the layers below them.
    InstallScriptActions();
    InstallScriptEngine();
    // The see-through palette index of the page data loaded.
    gfx::SetTransparentColourSource([]() -> std::optional<int> {
        if (const QMCTemplateStore* store = GetCurrentTemplateStore()) return store->GetTransparentColour();
        return std::nullopt;
    });
    // The generic display objects (Bitmap, Button).
    RegisterStageDisplayObjects();
    QMCOptionContext::SetCurrent(&GetTitleOptionContext());
    // The panels (Display, SpritePanel, TransparentPanel) with the sprites,
    // and the pages: page windows,
    // the open-page bookkeeping and the page actions.
    InstallStagePanels();
    InstallStagePages();
    // What the core asks of the main frame, the data disc checks and the
    // template store.
    QMCService<QMCMainFrameService>::Register(&GetAppMainFrame());
    QMCService<QMCDataDiscService>::Register(&GetDataPathDisc());
    QMCService<QMCDataPathObserver>::Register(&GetTemplateStoreDataPath());
    QMCService<QMCPageWindowService>::Register(&GetStagePageWindows());
    QMCService<QMCPageDataService>::Register(&GetScriptPageData());
    QMCService<QMCPaletteService>::Register(&GetGraphicsPalettes());
    QMCService<QMCScriptStageService>::Register(&GetStageScriptTargets());
    QMCService<QMCScriptEngineService>::Register(&GetScriptEngine());
    QMCService<QMCEventScriptService>::Register(&GetScriptEvents());
    // Media: the sound output, the players made by kind and their actions.
    RegisterWaveClasses();
    RegisterPicsActions();
    RegisterMovieActions();
    QMCService<QMCMediaService>::Register(&GetMediaPlayers());
    // Transition and pop-up sounds: a panel's transition passes itself and
    // hears its sound at once; the others are queued.
    SetTransitionSoundHook([](const char* name, void* panel) {
        Media().PlayNavigationSound(QMCString(name), panel != nullptr ? 1 : 0);
    });
    QMCService<QMCSpriteService>::Register(&GetStageSprites());
    // The title state and its block of the page data.
    QMCService<QMCTitleStateService>::Register(&GetTitleStateService());
    // The title's own classes, over the stage's and the media's.
    RegisterTitleClasses();
    // The text caret of the edit boxes.
    QMCService<QMCCaretService>::Register(&GetStageCaret());
    // Printing and copying the page.
    QMCService<QMCMenuCommandService>::Register(&GetStageMenuCommands());
}

std::vector<std::string> MissingProgramServices() {
    std::vector<std::string> missing;
    for (const ServiceEntry& entry : AllServices()) {
        if (!entry.registered()) missing.emplace_back(entry.name);
    }
    return missing;
}
