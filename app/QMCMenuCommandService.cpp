/*
 * Supplies a menu command service whose Run only logs the id; GetNoMenuCommands always returns the
 * same static instance.
 */
#include "app/QMCMenuCommandService.h"

#include "platform/debug.h"

namespace {

class NoMenuCommands final : public QMCMenuCommandService {
public:
    void Run(std::int32_t id) override { PW_DEBUG(App, "menu command %d: nothing carries it out", static_cast<int>(id)); }
};

}  // namespace

QMCMenuCommandService& GetNoMenuCommands() {
    static NoMenuCommands service;
    return service;
}
