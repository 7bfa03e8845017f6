#include "title/services.h"

#include <optional>

#include "app/QMCAppHooks.h"
#include "app/QMCWindowClass.h"
#include "app/QMCPageDataService.h"
#include "app/QMCPageWindowService.h"
#include "app/QMCPaletteService.h"
#include "core/QMCService.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCPalette.h"
#include "script/QMCAction.h"
#include "script/QMCPageDataHooks.h"
#include "script/QMCScriptHooks.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCButton.h"
#include "stage/QMCCaretService.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCScriptPanel.h"
#include "title/screens/QMCHotspot.h"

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
    };
}

// The services whose subsystems are not built yet: each is registered with
// its "not available" implementation, which its interface describes.
void InstallServicesAwaitingSubsystems() {
    QMCService<QMCCaretService>::Register(&GetNoCaret());
}

}  // namespace

void InstallProgramServices() {
    // The framework's window objects, dialogs and cursors; the actions and
    // the script interpreter in the layers below them.
    InstallWindowManagerHooks();
    InstallActionHooks();
    InstallScriptEngine();
    QMCAppHooks& app = GetAppHooks();
    app.assignScriptTypeIds = AssignScriptTypeIds;
    app.freeScriptTypeTables = FreeScriptTypeTables;
    // The see-through palette index of the page data loaded.
    gfx::SetTransparentColourSource([]() -> std::optional<int> {
        if (const QMCTemplateStore* store = GetCurrentTemplateStore()) return store->GetTransparentColour();
        return std::nullopt;
    });
    // The generic display objects (Bitmap, Button), then the title's own
    // (the hotspots).
    RegisterStageDisplayObjects();
    RegisterTitleDisplayObjects();
    // The panels (Display, TransparentPanel) and the pages: page windows,
    // the open-page bookkeeping and the page actions.
    InstallStagePanels();
    InstallStagePages();
    QMCService<QMCPageWindowService>::Register(&GetStagePageWindows());
    QMCService<QMCPageDataService>::Register(&GetScriptPageData());
    QMCService<QMCPaletteService>::Register(&GetGraphicsPalettes());
    InstallServicesAwaitingSubsystems();
}

std::vector<std::string> MissingProgramServices() {
    std::vector<std::string> missing;
    for (const ServiceEntry& entry : AllServices()) {
        if (!entry.registered()) missing.emplace_back(entry.name);
    }
    return missing;
}
