/*
 * Connects the title state to the framework's title state service through one static service
 * object. It creates the state, installs its watches, reads its page-data block and passes on
 * fades, arrival sounds, index targets and the end of the run. Calls that are handed the state
 * cast it and act only on a QMCTitleState. The others find the state through QMCTitleState::Get.
 */
#include "title/data/QMCTitleStateServices.h"

#include "app/QMCTitleStateService.h"
#include "title/data/QMCTitleState.h"

namespace {

class TitleStateService final : public QMCTitleStateService {
public:
    std::unique_ptr<QMCObject> CreateState() override { return std::make_unique<QMCTitleState>(); }
    QMCFlag CreateStateActions(QMCObject& state) override {
        auto* title = dynamic_cast<QMCTitleState*>(&state);
        // A state that is not a title state has no watches to install, so the answer is 1 and
        // start-up goes on.
        return title != nullptr ? title->InstallWatches() : 1;
    }
    QMCFlag FadeToPage(QMCObject& state, std::uint32_t pageId) override {
        auto* title = dynamic_cast<QMCTitleState*>(&state);
        return title != nullptr ? title->FadeToPage(pageId) : 0;
    }
    QMCFlag ReadPageDataBlock(QMCArchive& archive) override { return ReadTitleStateBlock(archive); }
    QMCFlag TakeArrivalSound(std::uint32_t pageId, QMCString& name) override {
        QMCTitleState* title = QMCTitleState::Get();
        return title != nullptr ? title->TakeArrivalSound(pageId, name) : 0;
    }
    void ClearWorldMapReturn() override {
        if (QMCTitleState* title = QMCTitleState::Get()) title->ClearWorldMapReturn();
    }
    QMCFlag RunIndexTarget(const QMCIndexTarget& target) override {
        QMCTitleState* title = QMCTitleState::Get();
        return title != nullptr ? title->RunIndexTarget(target) : 0;
    }
    void EndRun(QMCObject& state) override {
        if (auto* title = dynamic_cast<QMCTitleState*>(&state)) title->CloseUserData();
    }
};

}  // namespace

QMCTitleStateService& GetTitleStateService() {
    // The object is made on the first call and lives until the program ends, so every caller
    // shares the same service.
    static TitleStateService service;
    return service;
}
