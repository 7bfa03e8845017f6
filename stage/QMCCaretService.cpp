/*
 * Supplies the do-nothing caret service used while no text field provides a caret.
 */
#include "stage/QMCCaretService.h"

namespace {

class NoCaret final : public QMCCaretService {
public:
    void HideForPaint(QMCPageWindow*) override {}
    void RestoreAfterPaint(QMCPageWindow*) override {}
};

}  // namespace

QMCCaretService& GetNoCaret() {
    static NoCaret service;
    return service;
}
