/*
 * Supplies the caret for programs without edit boxes: one static object whose methods ignore their
 * arguments and whose Focus always answers 0.
 */
#include "app/QMCCaretService.h"

namespace {

class NoCaret final : public QMCCaretService {
public:
    void HideForPaint(QMCPageWindow*, const QMCRect*) override {}
    void RestoreAfterPaint(QMCPageWindow*) override {}
    QMCFlag Focus(plat::HWND, QMCFlag) override { return 0; }
    void Forget(plat::HWND) override {}
};

}  // namespace

QMCCaretService& GetNoCaret() {
    static NoCaret service;
    return service;
}
