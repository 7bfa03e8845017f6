// The title state as the framework asks for it: made at start-up, its
// block of the page data read, its watches installed when the main frame
// starts, its fade to a page (the program registers it; core/QMCService.h).
#pragma once

class QMCTitleStateService;

QMCTitleStateService& GetTitleStateService();
