// The atlas's sticker book in the sample title (page ids 360-379, template
// ids 160-179).
//
// Page 360, the sticker book's first page: fifteen sticker places (stickers
// 0-14) on a cream sheet, the user's name at the top (locked), NEXT> to the
// second page, TIPS opening the tips sheet 363 over the book, <BACK the way
// the user came (the page history: the place that gave a sticker, the
// bedroom) and <BEDROOM to the bedroom (201). Page 361 holds stickers
// 15-29, with <PREV back to 360, <BACK and <BEDROOM. Page 364 is page 361
// under a second id, the one NEXT> turns to: its template keeps it out of
// the page history, so that turning the pages adds nothing to the way back
// and <BACK leaves the book from either page. 361 itself, which a sticker
// of 15-29 opens, is in the history as 360 is.
// Page 362 is the rosette's page (sticker 30), reached when the thirtieth
// sticker is earned; <BOOK goes to 360. It keeps out of the history too,
// so that <BACK on 360 then leads to the place, not back to the rosette.
//
// Page 365 is where the passport that a STICKER opens with nobody logged in
// (212) leads after the log-in: it goes back at once the way the user came,
// to the sticker's place, where the STICKER now awards the sticker.
//
// Page 363, the tips sheet: a transparent sprite panel over the book. Its
// backdrop is a speech bubble on clear glass and a bee; a click on the glass
// reaches the book beneath, a click on the bubble's X closes the sheet.
//
// Stickers are earned by play, each with a STICKER button that runs the
// Stickerbook action, which awards the sticker and opens the book page that
// shows it, where it is slapped on with its animation: on each side of
// Riverton (240: sticker 0, 241: sticker 1), on each place of the treks
// (381-385: stickers 2-6), on each fact card (the fact file showing card n
// as it opens, 320 + n and 330 + n: stickers 7-12; a tab turned to another
// card hides it), on the log book of each trek done (395-399: stickers
// 13-17) and on the flag quiz's win page, four for each level won (stickers
// 18-21, 22-25, 26-29). The thirtieth sticker brings the rosette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/ScriptRecordWriter.h"

namespace pwtools {

constexpr std::uint32_t kAtlasStickerBookPageId = 360;
constexpr std::uint32_t kAtlasStickerSecondPageId = 361;
constexpr std::uint32_t kAtlasStickerRosettePageId = 362;
constexpr std::uint32_t kAtlasStickerTipsPageId = 363;
constexpr std::uint32_t kAtlasStickerTurnedPageId = 364;  // page 361 as NEXT> turns to it
constexpr std::int32_t kAtlasStickerBookTemplate = 160;
constexpr std::int32_t kAtlasStickerTipsTemplate = 161;
constexpr std::int32_t kAtlasStickerTurnedTemplate = 162;  // pages 362 and 364: out of the history
constexpr std::int32_t kAtlasStickerLoginBackTemplate = 163;  // page 365: out of the history
constexpr std::int32_t kAtlasStickersPerPage = 15;

// The page that shows the sticker (0-29 the ordinary ones, 30 the rosette).
std::uint32_t AtlasStickerPage(std::int32_t stickerId);
// Where the sticker stands on its page (window client coordinates).
SampleControl AtlasStickerPlace(std::int32_t stickerId);

// The book pages' controls (window client coordinates). <BEDROOM stands
// where the bedroom has nothing to click; <BACK at the top left, where
// neither the bedroom nor a place's sides have anything (the title and the
// name box stand right of it); the pages' ways to each other stand where
// the page they go to has nothing: NEXT> at the first page's bottom right,
// <PREV and the rosette page's <BOOK at the bottom left. TIPS stands clear
// of both, and of a place's STICKER button (kStickerButtonBox) that leads
// to the first page.
constexpr SampleControl kStickerBedroomBox = kBedroomClearCorner;
constexpr SampleControl kStickerHistoryBackBox{16, 8, 100, 44};
constexpr SampleControl kStickerBackBox{20, 400, 170, 444};
constexpr SampleControl kStickerTipsBox{176, 400, 274, 444};
constexpr SampleControl kStickerTurnBox{470, 400, 620, 444};
constexpr SampleControl kStickerNameBox{306, 12, 462, 40};
// The tips sheet's bubble, its X and the bee (window client coordinates).
// The bubble lies over TIPS: quick clicks on TIPS after the first land on
// the bubble, which takes them and does nothing.
constexpr SampleControl kStickerTipsBubble{120, 310, 460, 448};
constexpr SampleControl kStickerTipsClose{422, 314, 456, 348};
constexpr SampleControl kStickerTipsBee{468, 300, 524, 342};

// The sticker button of a place, in the bottom band between its <MAP box
// and its switch (window client coordinates): it awards the sticker when
// clicked by a user who has logged in; with nobody logged in (a place
// reached from the sample's INDEX or map page) it leads to the passport,
// which asks who you are.
constexpr SampleControl kStickerButtonBox{280, 396, 400, 440};
PanelObjectRecord AtlasStickerButton(PageDataWriter& w, std::int32_t id, std::int32_t stickerId,
                                     const SampleControl& at = kStickerButtonBox);
// A STICKER button whose click awards several stickers at once, or none:
// `when` holds one script condition for each set of stickers, the first
// that holds chooses its set. Each award changes to its sticker's page,
// which, shown already, keeps the stickers it was opened with: `thenPage`,
// that page under another id, is then opened anew, with all the set's
// stickers to slap on.
struct AtlasStickerSet {
    ExpressionRecord when;
    std::vector<std::int32_t> stickers;
    std::uint32_t thenPage = 0;
};
PanelObjectRecord AtlasStickerSetButton(PageDataWriter& w, std::int32_t id, const SampleControl& at,
                                        std::vector<AtlasStickerSet> sets);
// A script action that shows the STICKER button `id` and lets it take
// clicks while `shown` holds, and hides it otherwise (a page's opening, a
// fact file's tab, run it).
ActionRecord ShowStickerButtonWhen(std::int32_t id, ExpressionRecord shown);
// Where the stickers are earned (the first of each run of them).
constexpr std::int32_t kRivertonStickers = 0;    // its two sides
constexpr std::int32_t kTrekPlaceStickers = 2;   // the five places of the treks
constexpr std::int32_t kFactCardStickers = 7;    // the six fact cards
constexpr std::int32_t kTrekDoneStickers = 13;   // treks 1-5 done
constexpr std::int32_t kQuizLevelStickers = 18;  // four for each level of the flag quiz won
constexpr std::int32_t kQuizStickersPerLevel = 4;

// Adds the templates and the five pages.
void AddSampleAtlasStickers(PageDataWriter& w);
// Writes the pictures, the slap-on animations and the book's sounds.
bool WriteSampleAtlasStickersMedia(const std::string& dataDirectory);

}  // namespace pwtools
