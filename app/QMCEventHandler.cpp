/*
 * Holds one owned action list; setting a new list or destroying the handler deletes the old one.
 */
#include "app/QMCEventHandler.h"

QMCEventHandler::~QMCEventHandler() { delete m_Actions; }

void QMCEventHandler::SetActions(QMCObList* actions) {
    // Without this check the list being set would be deleted first.
    if (actions == m_Actions) return;
    delete m_Actions;
    m_Actions = actions;
}

QMCObList* QMCEventHandler::DetachActions() {
    QMCObList* actions = m_Actions;
    m_Actions = nullptr;
    return actions;
}
