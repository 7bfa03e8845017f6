// The atlas's options screen in the sample title: a fact page about a
// country (its first panel's text is what the options print and copy), the
// options pop-up over it (an OptionPanel with the list of printable
// pictures, the list of users and the print and copy buttons) and the
// certificate that the fact page's page print renders off-screen; with the
// page data records of the two user-data lists and the Option action.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtools {

class TitleBitmap;

// Pages (data-region blocks) and their templates.
constexpr std::uint32_t kSampleOptionsPageId = 280;      // the pop-up, template 80
constexpr std::uint32_t kSampleFactPageId = 281;         // template 81 (the base page's panels)
constexpr std::uint32_t kSampleCertificatePageId = 282;  // template 82
constexpr std::int32_t kSampleOptionsTemplate = 80;
constexpr std::int32_t kSampleFactTemplate = 81;
constexpr std::int32_t kSampleCertificateTemplate = 82;
// DELETE A USER?, over the options (a pop-up, template 86).
constexpr std::uint32_t kSampleDeleteUserPageId = 286;
constexpr std::int32_t kSampleDeleteUserTemplate = 86;

// The FACTS link on the navigation bar (to the fact page).
constexpr SampleControl kSampleFactsLink{80, 440, 158, 460};
// On the fact page: its text, and the OPTIONS button that opens the pop-up.
constexpr SampleControl kSampleFactText{340, 80, 620, 330};
constexpr SampleControl kSampleOptionsButton{500, 380, 630, 430};
// The pop-up's size and where it stands (window client coordinates).
constexpr int kSampleOptionsWidth = 580;
constexpr int kSampleOptionsHeight = 400;
constexpr int kSampleOptionsLeft = 40;
constexpr int kSampleOptionsTop = 20;
// Inside the pop-up (panel coordinates): the picture list (three thumbnails
// of 160 x 60, one line each) with its PRINT button, the user list, the
// Option buttons (one column, top to bottom in kSampleOptionCommands order)
// the X that closes it and the sounds toggle.
constexpr SampleControl kSamplePictureList{20, 70, 180, 253};
constexpr SampleControl kSamplePicturePrint{20, 262, 180, 294};
// The user list and the user's name are wider than a name of 20 W's (the
// widest letter) in their faces; the list's scroll bar stands at its right
// and reaches the names below the rows it shows.
constexpr SampleControl kSampleUserList{194, 70, 418, 230};
constexpr SampleControl kSampleUserListBar{420, 70, 436, 230};
constexpr SampleControl kSampleOptionsClose{536, 0, 576, 40};
// DELETE, right of the user list's heading: it asks whether to delete the
// user chosen, as a double click or Enter in the list does.
constexpr SampleControl kSampleUserDelete{336, 43, 436, 66};
// The question (window client coordinates), under the list, and its
// buttons (pop-up coordinates).
constexpr int kSampleDeleteUserWidth = 360;
constexpr int kSampleDeleteUserHeight = 130;
constexpr int kSampleDeleteUserLeft = 170;
constexpr int kSampleDeleteUserTop = 262;
constexpr SampleControl kSampleDeleteUserYes{30, 80, 150, 116};
constexpr SampleControl kSampleDeleteUserNo{210, 80, 330, 116};
// The logged-in user's name, in the pop-up's title band.
constexpr SampleControl kSampleOptionsUserName{248, 8, 532, 32};
// The navigation sounds' toggle (the help page's toggle pictures), under
// the user list.
constexpr SampleControl kSampleSoundsToggleButton{210, 240, 330, 300};
constexpr int kSampleOptionButtonLeft = 446;
constexpr int kSampleOptionButtonTop = 70;
constexpr int kSampleOptionButtonWidth = 128;
constexpr int kSampleOptionButtonHeight = 32;
constexpr int kSampleOptionButtonStep = 40;
struct SampleOptionCommand {
    std::int32_t command;
    const char* label;
};
constexpr SampleOptionCommand kSampleOptionCommands[] = {
    {4, "PRINT TEXT"}, {1, "COPY TEXT"}, {16, "PRINT PAGE"}, {17, "COPY PAGE"}, {15, "PRINT PIC"}, {14, "COPY PIC"}};
// Where the nth button stands in the pop-up.
SampleControl SampleOptionButton(int n);
// The paragraphs of the fact page's text, top to bottom (the last grows
// to hold its lines).
const std::vector<std::string>& SampleFactParagraphs();
// The certificate that PRINT PAGE and COPY PAGE render over the fact page:
// its name and date boxes (certificate coordinates), right of their labels.
constexpr SampleControl kSampleCertificateNameBox{110, 140, 370, 170};
constexpr SampleControl kSampleCertificateDateBox{110, 190, 370, 220};
// The printable pictures: thumbnails and full pictures in OPTIONS\PRINT.
constexpr int kSamplePrintableCount = 3;

// The records.
struct PrintDataFields {
    std::vector<std::string> thumbnails;
    std::vector<std::string> printNames;
    std::int16_t itemWidth = 0;
    std::int16_t itemHeight = 0;
    std::string directory;
    std::string highlight;
    std::string choiceSound;
};
RecordWriter PrintDataWriter(PrintDataFields fields);
struct UserDataFields {
    std::int32_t textStyleId = 0;
    std::uint32_t mode = 0;
    std::string picture;
    std::string clickSound;
    std::uint32_t pageId = 0;
};
RecordWriter UserDataWriter(UserDataFields fields);
ActionRecord OptionActionRecord(std::int32_t command);

// The templates and pages (blocks 280-282).
void AddSampleOptionsPages(PageDataWriter& w);
// The FACTS link's hotspot on the navigation bar, and its label on the bar.
PanelObjectRecord SampleFactsLink(PageDataWriter& w, std::int32_t id);
void DrawSampleFactsLink(TitleBitmap& bar);
// The option tables and the title value that the pages use.
void AddSampleOptionsTables(TitleStateBlock& block);
// The pictures, into the data folder (and its OPTIONS\PRINT folder).
bool WriteSampleOptionsPictures(const std::string& dataDirectory);
// A page's print picture, under the name its picture-table row gives, into
// the OPTIONS\PRINT folder that WriteSampleOptionsPictures makes.
bool WriteSamplePrintPicture(const std::string& dataDirectory, const std::string& name, const TitleBitmap& picture);

}  // namespace pwtools
