// The per-user title state (bookmarks, notes, settings the title keeps
// between runs), which the title data layer above the framework holds. The
// title data layer implements it; the program registers it
// (core/QMCService.h).
//
// Optional: until that layer is built the program registers the "not
// available" title state (GetNoTitleState), which makes none.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/QMCObject.h"
#include "core/QMCService.h"
#include "core/QMCString.h"

class QMCArchive;

// The target record of a list index entry that the title state runs
// (kinds 1 to 7): the fields as the record gives them, unused ones 0.
struct QMCIndexTarget {
    std::int16_t kind = 0;
    std::uint32_t a = 0;
    std::int32_t b = 0;
    std::uint32_t c = 0;
    QMCString text;
    std::vector<std::uint32_t> ids;
};

class QMCTitleStateService {
public:
    static constexpr const char* kServiceName = "title state";
    virtual ~QMCTitleStateService() = default;

    // Makes the title state at start-up (the main frame owns it and
    // deletes it through its virtual destructor); null: the title runs
    // without one.
    virtual std::unique_ptr<QMCObject> CreateState() = 0;
    // Lets the state create its actions once the main frame starts; 0 ends
    // the start.
    virtual QMCFlag CreateStateActions(QMCObject& state) = 0;
    // Changes to the page with a fade, closing the pages left behind; 0
    // when nothing changed (the page is in front, or there is no state).
    virtual QMCFlag FadeToPage(QMCObject& state, std::uint32_t pageId) = 0;
    // Reads the title state's block of the page data, where the template
    // store stopped; 0 refuses the file. Without a title state nothing is
    // read (1).
    virtual QMCFlag ReadPageDataBlock(QMCArchive& archive) = 0;
    // A panel of the page opens: when a GoTo marked this arrival (and the
    // page is not the one the state recorded), clears the mark and gives
    // the sound to play on arrival; 0 otherwise (always, without a state).
    virtual QMCFlag TakeArrivalSound(std::uint32_t /*pageId*/, QMCString& /*name*/) { return 0; }
    // A list index entry is chosen: the world map no longer leads back.
    virtual void ClearWorldMapReturn() {}
    // Runs a list index entry's target through the state's navigation; 0
    // when nothing was done (no state, or a kind it does not know).
    virtual QMCFlag RunIndexTarget(const QMCIndexTarget& /*target*/) { return 0; }
    // The run ends, however it ends: the state writes what the user did
    // (their progress is read from the page data's script variables, which
    // go with the page data) and closes the user tables. Once only; the
    // state's destructor then has nothing left to write.
    virtual void EndRun(QMCObject& /*state*/) {}
};

inline QMCTitleStateService& TitleState() { return QMCService<QMCTitleStateService>::Get(); }

// The title state service while there is none: no state is made.
QMCTitleStateService& GetNoTitleState();
