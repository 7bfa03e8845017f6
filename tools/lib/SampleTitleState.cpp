#include "tools/lib/SampleTitleState.h"

#include "tools/lib/SampleAtlasJourney.h"
#include "tools/lib/SampleAtlasLogbook.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasMap.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleAtlasOptions.h"
#include "tools/lib/SampleAtlasPlaces.h"
#include "tools/lib/SampleAtlasPostcards.h"
#include "tools/lib/SampleAtlasStickers.h"
#include "tools/lib/SampleAtlasTreks.h"
#include "tools/lib/ScriptRecordWriter.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtools {

namespace {

// No bitmap font has these faces, so they are drawn in their GDI fonts:
// black (the lists' entries navy) on the boxes' own pictures, white on
// navy where selected. Running text takes the edit boxes' face; the index
// lists' entries a face of their own, set in from the list's edge.
RecordWriter SampleStyleSheet() {
    TextStyleRecord edit;
    edit.id = kSampleEditTextStyle;
    edit.face = kSampleEditFace;
    edit.size = kSampleEditTextSize;
    edit.highlightBack = QMCColour(0, 0, 128);
    edit.highlightText = QMCColour(255, 255, 255);
    // A list fills a selected row with its style's text colour, then writes
    // the entry in the highlight colours over it: navy text, so that the
    // whole row is white on navy, not black round the highlighted name.
    TextStyleRecord list = edit;
    list.id = kSampleListTextStyle;
    list.size = 360;  // rows of kUserListLineHeight, filling the lists
    list.text = QMCColour(0, 0, 128);
    TextStyleRecord index = edit;
    index.id = kSampleIndexTextStyle;
    index.text = list.text;
    TextStyleRecord names = index;
    names.id = kSampleNamesTextStyle;
    names.size = kSampleNamesTextSize;
    ParagraphStyleRecord text;
    text.id = kSampleTextParagraphStyle;
    text.textStyleId = kSampleEditTextStyle;
    ParagraphStyleRecord entries;
    entries.id = kSampleIndexParagraphStyle;
    entries.textStyleId = kSampleIndexTextStyle;
    entries.firstIndent = 3;
    entries.indent = 3;
    return StyleSheetWriter({edit, list, index, names}, {text, entries});
}

}  // namespace

TitleStateBlock BuildSampleTitleState(PageDataWriter& w) {
    TitleStateBlock block;
    for (std::int32_t i = 0; i < 8; ++i) block.titleValues[i] = 100 + i;
    block.titleValues[3] = static_cast<std::int32_t>(kSampleChildPageId);
    block.placesTemplate = 3;
    for (std::int32_t i = 0; i < 11; ++i) block.variableIds[i] = 9000 + i;
    // The navigation bar's values: the certificate's two edit boxes and the
    // city button of the journey's sides.
    block.extraValues[0] = kCertificateNameBoxId;
    block.extraValues[1] = kCertificateDateBoxId;
    block.extraValues[2] = kJourneyCityButtonId;
    // The base page's template is a hub: navigations from it fade.
    block.hubTemplates[0] = 1;
    block.reopenPage = 0;
    block.stickerSound1 = "SBOOK\\sb021n";
    block.stickerSound2 = "SBOOK\\sb011s";
    // The edge zones of the world map's pages.
    block.grids = AtlasMapEdgeGrids();

    block.styleSheet = SampleStyleSheet();

    AddSamplePostcardCatalogue(w, block);
    // Stickers 0..29 and the rosette (30), each shown on its sticker-book page.
    for (std::uint32_t id = 0; id <= kSampleStickerCount; ++id)
        block.stickerPages.push_back(AtlasStickerPage(static_cast<std::int32_t>(id)));

    block.toggles = {ToggleRecord{kSampleSoundsToggle, 1, 7}, ToggleRecord{kSampleNarrationToggle, 1, 8},
                     ToggleRecord{kSampleEffectsToggle, 1, 9}};
    // Narration muting: the hum of the sound page (page, wave name).
    block.optionTables[0].keys = {kSampleSoundPageId};
    block.optionTables[0].strings = {"hum"};
    // Print and copy page maps: the start page prints and copies page 2.
    block.optionTables[1].keys = {1};
    block.optionTables[1].numbers = {2};
    block.optionTables[2].keys = {1};
    block.optionTables[2].numbers = {2};
    block.optionTables[3].keys = {1};
    block.optionTables[3].strings = {"page1"};
    // Closing sounds are looked up by the closing page's template id.
    block.optionTables[4].keys = {kSampleClosingSoundTemplate};
    block.optionTables[4].strings = {"chime"};

    // Five places, one for each trek place: two of the linked pages, the
    // journey's two sides and Riverton.
    for (std::int32_t place = 0; place < 2; ++place)
        block.places.push_back(PlaceRecord{place, static_cast<std::uint32_t>(2 + place),
                                           static_cast<std::uint32_t>(2 + place + 1)});
    AddJourneyPlaceEntries(block);
    AddSampleOptionsTables(block);
    // The bedroom's picture commands give the room.
    block.optionTables[3].keys.push_back(kAtlasBedroomPageId);
    block.optionTables[3].strings.push_back(kAtlasBedroomPrintPicture);
    AddAtlasPlaceEntries(block);
    // A trek record for each place: its spot on the log book's map, its pages.
    PlaceTreksOnLogbookMap(block);
    SetTrekPages(w, block);
    return block;
}

void AddSampleTitleState(PageDataWriter& w) {
    const TitleStateBlock block = BuildSampleTitleState(w);
    w.appState = [block](QMCOutArchive& out) { WriteTitleStateBlock(out, block); };
    VariableRecord moviesSeen;
    moviesSeen.id = kSampleMoviesSeenVariable;
    moviesSeen.type = 2;
    moviesSeen.dimensions = {kSampleMovieCount};
    moviesSeen.logicals.assign(kSampleMovieCount, 0);
    VariableRecord mousePoint;
    mousePoint.id = kSampleMousePointVariable;
    mousePoint.type = 4;  // a point
    mousePoint.points = {QMCPoint(0, 0)};
    VariableRecord trekPart;
    trekPart.id = kSampleTrekPartVariable;
    trekPart.type = 1;  // a number
    trekPart.numbers = {0};
    VariableRecord trekNumber = trekPart;
    trekNumber.id = kSampleTrekNumberVariable;
    VariableRecord quizLevel = trekPart;
    quizLevel.id = kSampleQuizLevelVariable;
    quizLevel.numbers = {1};
    VariableRecord quizScore = trekPart;
    quizScore.id = kSampleQuizScoreVariable;
    VariableRecord logbookPlace;
    logbookPlace.id = kSampleLogbookPlaceVariable;
    logbookPlace.type = 3;  // a string
    logbookPlace.strings = {""};
    VariableRecord quizUser = logbookPlace;
    quizUser.id = kSampleQuizUserVariable;
    VariableRecord level2Users = logbookPlace;
    level2Users.id = kSampleQuizLevel2UsersVariable;
    level2Users.strings = {"\n"};
    VariableRecord level3Users = level2Users;
    level3Users.id = kSampleQuizLevel3UsersVariable;
    ScriptTablesRecord tables;
    tables.globals1 = {mousePoint, moviesSeen,   trekPart, trekNumber,  quizLevel,
                       quizScore,  logbookPlace, quizUser, level2Users, level3Users};
    // ReadProfileInt(section, key, default, file): a built-in, so no code.
    ProcedureRecord readProfileInt;
    readProfileInt.id = kSampleReadProfileIntProcedure;
    readProfileInt.returnType = 1;
    readProfileInt.parameterCount = 4;
    ScopeRecord parameters;
    for (std::int32_t type : {3, 3, 1, 3}) {
        VariableRecord parameter;
        parameter.id = kSampleReadProfileIntProcedure + 1 + static_cast<std::int32_t>(parameters.variables.size());
        parameter.type = type;
        if (type == 3) parameter.strings = {""};
        else parameter.numbers = {0};
        parameters.variables.push_back(parameter);
    }
    readProfileInt.scope = parameters;
    tables.procedures = {readProfileInt};
    tables.builtins = {{kSampleReadProfileIntProcedure, 6}};
    w.scriptTables = ScriptTablesWriter(tables);
}

}  // namespace pwtools
