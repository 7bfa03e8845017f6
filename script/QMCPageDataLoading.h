// The page data's part in the title's start-up: the page data service of
// the main frame (app/QMCPageDataService.h).
#pragma once

#include <cstdint>

#include "core/QMCObject.h"

class QMCMainFrame;
class QMCPageDataService;

// Loads the page data file from the program's directory and hands it to the
// frame, which owns it from then on (the string block, the block offsets, the
// data region and the template store); the store takes the frame's start
// index. 1 on success, 0 after the loader's own messages.
QMCFlag LoadPageDataIntoFrame(QMCMainFrame& frame);
// The template store's page size; false before the page data is loaded.
bool GetTemplatePageSize(std::int32_t* width, std::int32_t* height);
// The page data service of the script engine (the program registers it).
QMCPageDataService& GetScriptPageData();
