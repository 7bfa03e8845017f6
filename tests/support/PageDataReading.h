// What reading a page data file asks of the layers above the framework, for
// tests of the script engine and above: the script engine's page data
// service (its template store reader) and its reader of script scopes (a
// procedure's parameters), no title state, and a version check that
// accepts every file, for the life of the object.
#pragma once

#include "app/QMCEventScriptService.h"
#include "app/QMCPageData.h"
#include "app/QMCPageDataService.h"
#include "app/QMCTitleStateService.h"
#include "core/QMCService.h"
#include "script/QMCPageDataLoading.h"
#include "script/QMCScriptEngine.h"

namespace pwtest {

class PageDataReading {
private:
    QMCServiceScope<QMCPageDataService> m_PageData{GetScriptPageData()};
    QMCServiceScope<QMCEventScriptService> m_Scopes{GetScriptEvents()};
    QMCServiceScope<QMCTitleStateService> m_TitleState{GetNoTitleState()};
    QMCVersionCheckScope m_Version{AcceptAnyPageDataVersion};
};

}  // namespace pwtest
