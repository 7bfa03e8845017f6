// The postcard being written, carried from one side of the card to the
// other while the sides' panels come and go.
#pragma once

#include <array>

#include "core/QMCObject.h"
#include "core/QMCString.h"

struct QMCPostcardDraft {
    enum Line : int {
        kAddressee = 0,
        kSender = 1,
        kAddress1 = 2,  // three address lines
        kMessage1 = 5,  // five message lines
        kLineCount = 10,
    };
    std::array<QMCString, kLineCount> lines;
    // 1 once an addressee was chosen or a key typed into a box of the card.
    QMCFlag written = 0;
    // 1 until the card has been turned over once.
    QMCFlag unturned = 1;
};

// What the postcard screens keep in the title state: whether a card was
// just picked (the next front side starts its timer), which activity runs
// (writing or reading), the list position of the card being read and the
// draft.
struct QMCPostcardState {
    enum Mode : std::int32_t { kReading = 0, kWriting = 1 };
    QMCFlag opening = 0;
    std::int32_t mode = kWriting;
    std::int32_t position = 0;
    QMCPostcardDraft draft;
};
