// The Option action: one command of the options screen, by number (1..20):
// print or copy a picture, a page or a text, switch navigation sounds,
// narration or page effects, open the printer set-up, or reset parts of the
// current user's data. The option toggles run it with their command when
// their value changes.
#pragma once

#include <cstdint>

#include "core/QMCString.h"
#include "platform/win_types.h"
#include "script/QMCAction.h"

class QMCPageWindow;

class QMCOptionAction : public QMCAction {
public:
    enum Command : std::int32_t {
        kCopyText = 1,
        kCopySecondPicture,
        kCopyStashedPicture,
        kPrintText,
        kPrintSecondPicture,
        kPrintStashedPicture,
        kNavigationSounds,
        kNarration,
        kPageEffects,
        kPrinterSetup,
        kClearStickers,
        kClearJourneys,
        kDeleteOtherUsers,
        kCopyPictureFile,
        kPrintPictureFile,
        kPrintOptionsPage,
        kCopyOptionsPage,
        kPrintNewestText,
        kRestartTreks,
        kPrintNewestPage,
    };
    // The journey elements the clearing command resets (1..19).
    static constexpr std::int32_t kJourneyElements = 19;

    QMCOptionAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    QMCFlag SetCommand(std::int32_t command);
    std::int32_t GetCommand() const { return m_Command; }
    void CopyFrom(const QMCOptionAction& source);

    // The text with a line feed after each carriage return, in a global
    // block (null for a null text or no memory).
    static plat::HGLOBAL ConvertText(const char* text);
    // Puts the text on the clipboard; the block is freed when the clipboard
    // does not take it. 1 when it was put there.
    static QMCFlag PutTextOnClipboard(const QMCString& text);

private:
    void PrintOrCopyText(QMCPageWindow* page, bool print);
    void PictureFile(bool print);
    void OptionsPage(bool print);

    std::int32_t m_Command = 0;
};

void RegisterOptionAction();
