/*
 * Supplies the title state service used when there is no title state: it makes no state, lets
 * start-up continue (1), changes no page (0) and accepts page data without reading any.
 */
#include "app/QMCTitleStateService.h"

namespace {

class NoTitleState final : public QMCTitleStateService {
public:
    std::unique_ptr<QMCObject> CreateState() override { return nullptr; }
    QMCFlag CreateStateActions(QMCObject&) override { return 1; }
    QMCFlag FadeToPage(QMCObject&, std::uint32_t) override { return 0; }
    QMCFlag ReadPageDataBlock(QMCArchive&) override { return 1; }
};

}  // namespace

QMCTitleStateService& GetNoTitleState() {
    static NoTitleState service;
    return service;
}
