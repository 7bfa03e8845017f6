// What the Option action's commands ask of the title around them: the open
// options page, its two saved pictures, the toggles by command, the print
// and copy page maps, the picture stems and the title's places. The title
// state answers it and makes itself the current context while it lives.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"

class QMCPageWindow;

class QMCOptionContext {
public:
    virtual ~QMCOptionContext() = default;
    // The page window of the open options screen; null when none is open.
    virtual QMCPageWindow* GetOptionPage() = 0;
    virtual QMCDibSection GetStashedPicture() = 0;
    virtual QMCDibSection GetSecondPicture() = 0;
    // The value of the toggle that runs the command (1 when there is none).
    virtual std::int16_t GetToggleForCommand(std::int32_t command) = 0;
    // The page that prints (copies) the options page, or the none value.
    virtual std::int32_t GetPrintPage(std::uint32_t optionsPage) = 0;
    virtual std::int32_t GetCopyPage(std::uint32_t optionsPage) = 0;
    virtual std::int32_t GetNoneValue() = 0;
    // The stem of the picture file the options page prints; empty when none.
    virtual QMCString GetPictureStem(std::uint32_t optionsPage) = 0;
    // The options page whose print and copy render their page off-screen;
    // the none value when no page does.
    virtual std::int32_t GetRenderPageId() { return GetNoneValue(); }
    virtual void SetNarration(QMCFlag on) = 0;
    virtual std::int32_t GetPlaceCount() = 0;

    // The context of the running title; null when there is none.
    static QMCOptionContext* Current() { return s_Current; }
    static void SetCurrent(QMCOptionContext* context) { s_Current = context; }

private:
    static inline QMCOptionContext* s_Current = nullptr;
};
