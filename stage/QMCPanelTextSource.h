// A panel that holds a text the user can print or copy (the first panel of
// an options or fact page).
#pragma once

#include "core/QMCString.h"

class QMCPanelTextSource {
public:
    virtual ~QMCPanelTextSource() = default;
    virtual QMCString GetPanelText() = 0;
};
