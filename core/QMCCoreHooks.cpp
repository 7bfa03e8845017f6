/*
 * One process-wide hook table, made on first use with every hook null.
 */
#include "core/QMCCoreHooks.h"

QMCCoreHooks& GetCoreHooks() {
    static QMCCoreHooks hooks;
    return hooks;
}
