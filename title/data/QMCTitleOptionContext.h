// The Option action's context answered by the running title state (the
// options page and pictures of its option state, its option tables, places
// and narration flag); without a title state it answers as a title with no
// options screen.
#pragma once

#include "title/data/QMCOptionContext.h"

class QMCTitleOptionContext : public QMCOptionContext {
public:
    QMCPageWindow* GetOptionPage() override;
    QMCDibSection GetStashedPicture() override;
    QMCDibSection GetSecondPicture() override;
    std::int16_t GetToggleForCommand(std::int32_t command) override;
    std::int32_t GetPrintPage(std::uint32_t optionsPage) override;
    std::int32_t GetCopyPage(std::uint32_t optionsPage) override;
    std::int32_t GetNoneValue() override;
    QMCString GetPictureStem(std::uint32_t optionsPage) override;
    std::int32_t GetRenderPageId() override;
    void SetNarration(QMCFlag on) override;
    std::int32_t GetPlaceCount() override;
};

// The program's one context.
QMCTitleOptionContext& GetTitleOptionContext();
