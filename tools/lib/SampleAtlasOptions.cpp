/*
 * Builds the sample's fact page, the options pop-up, the DELETE A USER? question and the fact
 * page's certificate pop-up, and draws the pictures those pages name. AddSampleOptionsPages adds
 * each template and then fills each page's data block through a PageDataWriter. The string names
 * given to Picture, Button and the data-source records must match the .dib files that
 * WriteSampleOptionsPictures writes. AddSampleOptionsTables fills title-state tables that send
 * PRINT PAGE and COPY PAGE to the right page or picture. BaseTemplateAs copies template 1, so
 * AddSampleOptionsPages must run after the base template has been added.
 */
#include "tools/lib/SampleAtlasOptions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>
#include <utility>

#include "tools/lib/HelpObjectRecords.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace pwtools {

namespace {

// The pictures' folder of the printable pictures and of the fact page's
// own print picture, as the title names it and on disk under the data folder.
constexpr const char* kPrintFolder = "D:\\DATA\\OPTIONS\\PRINT";
// The print folder relative to the data folder. WriteSamplePrintPicture and
// WriteSampleOptionsPictures write here, so its files are the ones the title finds under
// kPrintFolder.
constexpr const char* kPrintFolderOnDisk = "OPTIONS/PRINT";
// The fact page's print picture. Option table 3 lists it against the fact page, and it is written
// to the print folder as kenya.dib.
constexpr const char* kFactPicture = "kenya";
// Used both as the PrintData cell size and as the thumbnail bitmap size, so each list cell holds
// one thumbnail.
constexpr int kThumbWidth = 160;
constexpr int kThumbHeight = 60;
// The chosen picture's mark: a band over the top of its thumbnail.
constexpr const char* kChosenMark = "chosen";
// The mark's bitmap is kThumbWidth wide and this many rows high, so it covers only the top band of
// a thumbnail.
constexpr int kChosenMarkHeight = 11;
constexpr int kPrintWidth = 480;
// 480 / 3 = 160 and 180 / 3 = 60, so each dimension of a thumbnail is one third of its full print
// picture.
constexpr int kPrintHeight = 180;  // three thumbnails' worth: each is one third
// Shared by the certificate pop-up's template, its background Picture and certif.dib, so the page,
// the panel and the picture are the same size.
constexpr int kFactCertificateWidth = 400;
constexpr int kFactCertificateHeight = 280;
// Aliases, so the certificate page and its picture use the same rectangles for the name and date
// boxes.
constexpr const SampleControl& kCertificateName = kSampleCertificateNameBox;
constexpr const SampleControl& kCertificateDate = kSampleCertificateDateBox;

// Turns a SampleControl into the QMCRect that the outer Common takes. The qualified call reaches
// that overload rather than this one.
DisplayObjectRecord Common(PageDataWriter& w, std::int32_t id, const SampleControl& at, std::int32_t z,
                           const char* cursor) {
    return pwtools::Common(w, id, QMCRect(at.left, at.top, at.right, at.bottom), z, cursor);
}

// A bitmap at the panel's origin, at z 0 and with no cursor, used as a page's background. The name
// is a picture name, for example "factpage", which matches factpage.dib.
PanelObjectRecord Picture(PageDataWriter& w, std::int32_t id, int width, int height, const char* name) {
    BitmapRecord picture;
    picture.common = Common(w, id, SampleControl{0, 0, width, height}, 0, nullptr);
    picture.image = w.AddString(name);
    return BitmapObject(picture);
}

// A button at z 2 with the Hand cursor and one on_click handler. Its pictures are the given name
// plus "up" and "dn", which is how WriteButtonPair names its two files.
PanelObjectRecord Button(PageDataWriter& w, std::int32_t id, const SampleControl& at, const std::string& picture,
                         ActionRecord action) {
    ButtonRecord b;
    b.common = Common(w, id, at, 2, "Hand");
    b.common.handlers = {HandlerRecord{KwEvt::on_click, {std::move(action)}}};
    b.up = w.AddString(picture + "up");
    b.down = w.AddString(picture + "dn");
    return ButtonObject(b);
}

// Numbered from 0 in the order of kSampleOptionCommands. AddOptionsPage and
// WriteSampleOptionsPictures must both count the same way.
std::string OptionButtonPicture(int n) { return "optbtn" + std::to_string(n); }

// The base page's template under another id, with its content panel alone:
// a page change keeps the navigation bar in front of the new panels, and
// the fact page's text must be its first panel.
TemplateRecord BaseTemplateAs(const PageDataWriter& w, std::int32_t id) {
    // Only the template with id 1 is copied. If it is not yet in w.templates, an empty
    // TemplateRecord is returned.
    for (const TemplateRecord& t : w.templates) {
        if (t.id != 1) continue;
        TemplateRecord copy = t;
        copy.id = id;
        copy.panelIds = {1};
        copy.panels.erase(std::remove_if(copy.panels.begin(), copy.panels.end(),
                                         [](const PanelRecord& panel) { return panel.id != 1; }),
                          copy.panels.end());
        // The only panel left is resized to 640 by 460, the size of factpage.dib.
        copy.panels.front().size = QMCSize(640, 460);
        return copy;
    }
    return TemplateRecord{};
}

// A single-instance pop-up template placed at (left, top) because positionFlag is 1. It has one
// panel, id 1, of the given type and the same size as the page.
TemplateRecord PopupTemplate(std::int32_t id, std::int16_t panelType, int width, int height, int left, int top) {
    TemplateRecord t;
    t.pageType = KwPage::POPUP_PAGE;
    t.id = id;
    t.size = QMCSize(width, height);
    t.positionFlag = 1;
    t.position = QMCPoint(left, top);
    t.singleInstance = 1;
    t.panelIds = {1};
    PanelRecord panel;
    panel.type = panelType;
    panel.id = 1;
    panel.size = t.size;
    t.panels = {panel};
    return t;
}

// The fact page has content panel 1: picture 1, OPTIONS (3), BACK (4), and one text object per
// paragraph with ids from 10.
void AddFactPage(PageDataWriter& w) {
    PanelInstanceRecord content;
    content.id = 1;
    content.objects = {Picture(w, 1, 640, 460, "factpage"),
                       Button(w, 3, kSampleOptionsButton, "options", OpenPageAction(kSampleOptionsPageId, 0)),
                       // BACK: to the page the bar's FACTS link was clicked on.
                       Button(w, 4, kSampleBackButton, "factback", NavControlRecord(w, 23))};
    // The paragraphs one under another, the last down to the frame's end.
    std::int32_t id = 10;
    // With three paragraphs, the tops are kSampleFactText.top, then +26 and +52. The first two are
    // 20 rows high, leaving 6-row gaps.
    int top = kSampleFactText.top;
    const std::vector<std::string>& paragraphs = SampleFactParagraphs();
    for (const std::string& paragraph : paragraphs) {
        // Comparing addresses finds the last element because the loop runs by reference over the
        // one static vector.
        const bool last = &paragraph == &paragraphs.back();
        ParaTextRecord text;
        text.paragraphStyleId = kSampleTextParagraphStyle;
        text.common = Common(w, id++,
                             SampleControl{kSampleFactText.left, top, kSampleFactText.right,
                                           last ? kSampleFactText.bottom : top + 20},
                             1, nullptr);
        // With autoHeight off, the last paragraph keeps the full height down to
        // kSampleFactText.bottom.
        text.autoHeight = 0;
        text.text = paragraph;
        content.objects.push_back(ParaTextObject(text));
        top += 26;
    }
    PageRecord page;
    page.templateId = kSampleFactTemplate;
    page.name = w.AddString("kenya");
    page.panels = {PagePanelRecord{KwPanel::Display, content}};
    // The lambda holds its own copy of page, so the block can be written after this function
    // returns.
    w.SetBlock(static_cast<std::int32_t>(kSampleFactPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

void AddOptionsPage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    // An OptionPanel's record: Display's, then its linked sprite (none).
    panel.displayBased = true;
    // Runs after the Display fields and writes -1 for the linked sprite.
    panel.extra = [](QMCOutArchive& out) { out.WriteInt32(-1); };
    panel.objects.push_back(Picture(w, 20, kSampleOptionsWidth, kSampleOptionsHeight, "optpanel"));

    // The other users, to delete one: a double click, Enter or DELETE asks
    // first (DELETE A USER?), whose YES deletes the name chosen. The list
    // is the panel's first, where the question's YES looks for it.
    CollageRecord users;
    // The users list is collage 25, fed from UserData. Its scroll bar (28) and its DELETE button
    // (30) are tied to it by group 29.
    users.common = Common(w, 25, kSampleUserList, 1, "Hand");
    users.background = QMCColour(255, 255, 204);
    users.dataSource = "UserData";
    UserDataFields userFields;
    // With mode 1, choosing a name opens kSampleDeleteUserPageId instead of acting on the name at
    // once.
    userFields.mode = 1;  // the other users; a choice opens the question
    userFields.pageId = kSampleDeleteUserPageId;
    // In a face small enough that a name of the passport's 20 letters, all
    // of the widest one, fits the list's width.
    userFields.textStyleId = kSampleNamesTextStyle;
    users.sourceFields = UserDataWriter(userFields);
    panel.objects.push_back(CollageObject(users));
    panel.objects.push_back(SampleListScrollBar(w, 28, kSampleUserListBar));
    CollageButtonRecord remove;
    remove.button.common = Common(w, 30, kSampleUserDelete, 2, "Hand");
    remove.button.up = w.AddString("userdelup");
    remove.button.down = w.AddString("userdeldn");
    panel.objects.push_back(CollageButtonObject(remove));
    GroupCollageRecord usersGroup;
    // The group spans the user list's rectangle and names the collage, the scroll bar and the
    // button by their ids, so those ids must stay unique on the panel.
    usersGroup.common = Common(w, 29, kSampleUserList, 2, nullptr);
    usersGroup.collage = 25;
    usersGroup.scrollBar = 28;
    usersGroup.buttons = {30};
    panel.objects.push_back(GroupCollageObject(usersGroup));

    CollageRecord pictures;
    pictures.common = Common(w, 21, kSamplePictureList, 1, "Hand");
    pictures.background = QMCColour(255, 255, 255);
    pictures.dataSource = "PrintData";
    PrintDataFields fields;
    // Names thumb1..thumbN and print1..printN in the same order, so item n's thumbnail and full
    // picture share an index. WriteSampleOptionsPictures writes the files under these names.
    for (int n = 1; n <= kSamplePrintableCount; ++n) {
        fields.thumbnails.push_back("thumb" + std::to_string(n));
        fields.printNames.push_back("print" + std::to_string(n));
    }
    fields.itemWidth = kThumbWidth;
    fields.itemHeight = kThumbHeight;
    fields.directory = kPrintFolder;
    fields.highlight = kChosenMark;
    fields.choiceSound = "\\chime";
    pictures.sourceFields = PrintDataWriter(fields);
    CollageButtonRecord print;
    print.button.common = Common(w, 22, kSamplePicturePrint, 2, "Hand");
    print.button.up = w.AddString("printpicup");
    print.button.down = w.AddString("printpicdn");
    GroupCollageRecord group;
    // The group stands on the list's heading, so that the clicks on the
    // list and on its button reach them.
    group.common = Common(w, 23, SampleControl{kSamplePictureList.left, 48, kSamplePictureList.right, 66}, 2, nullptr);
    group.collage = 21;
    group.buttons = {22};
    panel.objects.push_back(CollageObject(pictures));
    panel.objects.push_back(CollageButtonObject(print));
    panel.objects.push_back(GroupCollageObject(group));

    std::int32_t id = 10;
    int n = 0;
    // Option button ids start at 10 and their layout index at 0. The n-th command gets
    // SampleOptionButton(n) and picture optbtnN, the same order the pictures are written in.
    for (const SampleOptionCommand& c : kSampleOptionCommands) {
        panel.objects.push_back(
            Button(w, id++, SampleOptionButton(n), OptionButtonPicture(n), OptionActionRecord(c.command)));
        ++n;
    }
    // The navigation sounds' option toggle: the button's id is the toggle's.
    ToggleButtonRecord sounds;
    // The toggle's object id is kSampleSoundsToggle itself. Its on and off pictures are toggleon
    // and toggleoff.
    sounds.button.button.common = Common(w, kSampleSoundsToggle, kSampleSoundsToggleButton, 2, "Hand");
    sounds.button.button.up = w.AddString("toggleon");
    sounds.button.button.down = w.AddString("toggleoff");
    sounds.mode = 2;
    panel.objects.push_back(ToggleButtonObject(sounds));
    // Whose options these are: the user who is logged in.
    panel.objects.push_back(UserNameObject(w, 27, kSampleOptionsUserName, "optname"));
    HotspotRecord close;
    close.common = Common(w, 26, kSampleOptionsClose, 2, "Hand");
    // Closes only the options pop-up and leaves the page under it as it was.
    close.common.handlers = {HandlerRecord{KwEvt::on_click, {ClosePageAction(kSampleOptionsPageId)}}};
    panel.objects.push_back(HotspotObject(close));

    PageRecord page;
    page.pageType = KwPage::POPUP_PAGE;
    page.templateId = kSampleOptionsTemplate;
    page.name = w.AddString("options");
    page.panels = {PagePanelRecord{KwPanel::OptionPanel, panel}};
    w.SetBlock(static_cast<std::int32_t>(kSampleOptionsPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

// DELETE A USER?: YES deletes the user chosen in the options' list, with
// all their cards, stickers and treks (navigation command 34, which closes
// the question); NO closes it.
void AddDeleteUserPage(PageDataWriter& w) {
    // Panel 1 holds the question picture and two buttons. YES runs navigation command 34; NO
    // closes this pop-up.
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.displayBased = true;
    panel.objects.push_back(Picture(w, 1, kSampleDeleteUserWidth, kSampleDeleteUserHeight, "userdelask"));
    panel.objects.push_back(Button(w, 2, kSampleDeleteUserYes, "userdelyes", NavControlRecord(w, 34)));
    panel.objects.push_back(Button(w, 3, kSampleDeleteUserNo, "userdelno", ClosePageAction(kSampleDeleteUserPageId)));
    PageRecord page;
    page.pageType = KwPage::POPUP_PAGE;
    page.templateId = kSampleDeleteUserTemplate;
    page.name = w.AddString("userdelask");
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    w.SetBlock(static_cast<std::int32_t>(kSampleDeleteUserPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

void AddCertificatePage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects.push_back(Picture(w, 1, kFactCertificateWidth, kFactCertificateHeight, "certif"));
    // The boxes bear the ids the title state names for a certificate's name
    // and date, which PRINT PAGE and COPY PAGE fill (navigation command 50)
    // before they render the page.
    const std::pair<std::int32_t, SampleControl> boxes[] = {{kCertificateNameBoxId, kCertificateName},
                                                            {kCertificateDateBoxId, kCertificateDate}};
    for (const auto& [id, at] : boxes) {
        EditBoxRecord box;
        box.common = Common(w, id, at, 1, nullptr);
        // One picture, factcertbox, serves the focused, unfocused and disabled states of both
        // boxes.
        box.focused = w.AddString("factcertbox");
        box.unfocused = w.AddString("factcertbox");
        box.disabled = w.AddString("factcertbox");
        panel.objects.push_back(EditBoxObject(box));
    }
    PageRecord page;
    page.pageType = KwPage::POPUP_PAGE;
    page.templateId = kSampleCertificateTemplate;
    page.name = w.AddString("certificate");
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    // Stored under kSampleCertificatePageId, the page number that option tables 1 and 2 hold.
    w.SetBlock(static_cast<std::int32_t>(kSampleCertificatePageId),
               [page](QMCOutArchive& out) { WritePage(out, page); });
}

// ---- pictures ---------------------------------------------------------------

const std::uint8_t kWhite = CubeIndex(5, 5, 5);
// Palette entries built with CubeIndex and shared by the drawing functions below.
const std::uint8_t kBlack = CubeIndex(0, 0, 0);
const std::uint8_t kSea = CubeIndex(0, 2, 4);
const std::uint8_t kLand = CubeIndex(1, 3, 0);

// A stretch of coast: land above a wavy line that runs across the picture.
void DrawLand(TitleBitmap& pic, int left, int top, int right, int bottom, int seed) {
    // For each column, the coast sits at 55% of the height plus two sine waves of amplitude 0.12
    // and 0.04. That keeps it between 39% and 71% down. Land fills from the top to it. For
    // example, a height of 250 with both waves at 0 puts the coast at top + 137. The seed shifts
    // the waves so that each picture's coast differs.
    const double height = bottom - top;
    for (int x = left; x < right; ++x) {
        const double bays = std::sin(x / 19.0 + seed) * 0.12 + std::sin(x / 7.0 + seed * 2) * 0.04;
        const int coast = top + static_cast<int>(height * (0.55 + bays));
        pic.FillRect(x, top, x + 1, coast, kLand);
    }
}

// The fact page's own print picture: the country's flag.
void DrawFactFlag(TitleBitmap& pic) {
    const int w = pic.Width();
    const int h = pic.Height();
    // For h = 180 the band is 36. Black fills everything, red covers rows 72–108, white covers
    // 63–72 and 108–117, green covers 117–180, and the red disc has radius 45.
    const int band = h / 5;
    pic.FillRect(0, 0, w, h, kBlack);
    pic.FillRect(0, band * 2, w, band * 3, CubeIndex(4, 0, 0));
    pic.FillRect(0, band * 2 - band / 4, w, band * 2, kWhite);
    pic.FillRect(0, band * 3, w, band * 3 + band / 4, kWhite);
    pic.FillRect(0, band * 3 + band / 4, w, h, CubeIndex(0, 3, 0));
    pic.FillCircle(w / 2, h / 2, h / 4, CubeIndex(4, 0, 0));
}

// The three printable pictures, the atlas's own and no one country's (the
// options pop-up offers them over every page): the world's land and sea,
// a compass and a mountain, each also as its thumbnail.
void DrawPrintable(TitleBitmap& pic, int n) {
    const int w = pic.Width();
    const int h = pic.Height();
    // n 1 and 2 have their own drawings. Any other n, including 3, draws the mountain.
    if (n == 1) {
        pic.FillRect(0, 0, w, h, kSea);
        DrawLand(pic, 0, 0, w * 2 / 3, h, 1);
        pic.FillCircle(w * 4 / 5, h / 2, h / 5, kLand);
    } else if (n == 2) {
        pic.FillRect(0, 0, w, h, CubeIndex(4, 4, 3));
        const int cx = w / 2;
        const int cy = h / 2;
        const int r = h * 2 / 5;
        pic.FillCircle(cx, cy, r + 3, CubeIndex(2, 1, 0));
        pic.FillCircle(cx, cy, r, kWhite);
        for (int i = 0; i < r; ++i) {  // the needle: red to the north, black to the south
            // The needle narrows toward its tips. For a 60-row thumbnail, r = 24, and half is 6 at
            // the centre and 0 near the ends.
            const int half = (r - i) / 4;
            pic.FillRect(cx - half, cy - i, cx + half + 1, cy - i + 1, CubeIndex(4, 0, 0));
            pic.FillRect(cx - half, cy + i, cx + half + 1, cy + i + 1, kBlack);
        }
        pic.FillCircle(cx, cy, 2, CubeIndex(5, 4, 0));
    } else {
        pic.FillRect(0, 0, w, h, CubeIndex(3, 4, 5));
        for (int y = h / 5; y < h; ++y) {
            // Half-width grows from 0 at row h/5 to 2w/5 at the bottom, so the base spans four
            // fifths of the width.
            const int half = (y - h / 5) * w / (2 * h);
            pic.FillRect(w / 2 - half, y, w / 2 + half, y + 1, CubeIndex(2, 1, 0));
        }
        // The snow cap reuses the same half-width formula, so it fits the peak exactly between
        // rows h/5 and h/3.
        for (int y = h / 5; y < h / 3; ++y) {
            const int half = (y - h / 5) * w / (2 * h);
            pic.FillRect(w / 2 - half, y, w / 2 + half, y + 1, kWhite);
        }
        pic.FillRect(0, h * 5 / 6, w, h, CubeIndex(1, 3, 0));
    }
}

// Frames the button 2 pixels in white and centres the label. The label's width comes from
// TextWidth at size 2, and its height is taken as 14 rows.
bool WriteLabelledButton(const std::string& path, int width, int height, const std::string& label, std::uint8_t fill) {
    TitleBitmap pic(width, height, fill);
    pic.FrameRect(0, 0, width, height, 2, kWhite);
    pic.DrawText((width - TitleBitmap::TextWidth(label, 2)) / 2, (height - 14) / 2, label, 2, kWhite);
    return pic.Write(path);
}

bool WriteButtonPair(const std::string& dir, const std::string& name, int width, int height, const std::string& label,
                     std::uint8_t up, std::uint8_t down) {
    // Both files are written even if the first fails. The result is true only if both writes
    // succeed.
    const bool a = WriteLabelledButton(dir + "/" + name + "up.dib", width, height, label, up);
    const bool b = WriteLabelledButton(dir + "/" + name + "dn.dib", width, height, label, down);
    return a && b;
}

}  // namespace

SampleControl SampleOptionButton(int n) {
    // Buttons stack in one column. For example, n = 2 starts at kSampleOptionButtonTop + 2 *
    // kSampleOptionButtonStep.
    const int top = kSampleOptionButtonTop + n * kSampleOptionButtonStep;
    return SampleControl{kSampleOptionButtonLeft, top, kSampleOptionButtonLeft + kSampleOptionButtonWidth,
                         top + kSampleOptionButtonHeight};
}

const std::vector<std::string>& SampleFactParagraphs() {
    // Built once on first call. The vector's elements keep their addresses, which AddFactPage's
    // last-paragraph test relies on.
    static const std::vector<std::string> paragraphs = {
        "KENYA", "Capital: Nairobi",
        "Kenya lies on the equator in East Africa. Its coast faces the Indian Ocean; inland rise the highlands "
        "and Mount Kenya, the second highest mountain of the continent."};
    return paragraphs;
}

RecordWriter PrintDataWriter(PrintDataFields fields) {
    // The lambda captures fields by copy. It writes the thumbnails and then the print names, each
    // list as a count followed by its strings. After them come the two int16 cell sizes and then
    // the directory, highlight and sound strings. Reader and writer depend on this order.
    return [fields](QMCOutArchive& out) {
        for (const auto* names : {&fields.thumbnails, &fields.printNames}) {
            out.WriteCount(static_cast<std::uint32_t>(names->size()));
            for (const std::string& name : *names) out.WriteString(name.c_str());
        }
        out.WriteInt16(fields.itemWidth).WriteInt16(fields.itemHeight);
        out.WriteString(fields.directory.c_str()).WriteString(fields.highlight.c_str());
        out.WriteString(fields.choiceSound.c_str());
    };
}

RecordWriter UserDataWriter(UserDataFields fields) {
    return [fields](QMCOutArchive& out) {
        // Writes the text style, mode, picture, click sound and page id, in that order. Fields
        // left unset, such as picture in AddOptionsPage, are written as they stand.
        out.WriteInt32(fields.textStyleId).WriteUInt32(fields.mode);
        out.WriteString(fields.picture.c_str()).WriteString(fields.clickSound.c_str());
        out.WriteUInt32(fields.pageId);
    };
}

ActionRecord OptionActionRecord(std::int32_t command) {
    // An Option action whose only payload is the command number as an int32.
    return ActionRecord{KwAct::Option, [command](QMCOutArchive& out) { out.WriteInt32(command); }};
}

void AddSampleOptionsPages(PageDataWriter& w) {
    // The fact template must precede AddFactPage, and it copies template 1, so the base template
    // must already exist. The certificate is centred horizontally: (640 − 400) / 2 = 120, at row
    // 60.
    w.templates.push_back(BaseTemplateAs(w, kSampleFactTemplate));
    w.templates.push_back(PopupTemplate(kSampleOptionsTemplate, KwPanel::OptionPanel, kSampleOptionsWidth,
                                        kSampleOptionsHeight, kSampleOptionsLeft, kSampleOptionsTop));
    w.templates.push_back(PopupTemplate(kSampleCertificateTemplate, KwPanel::Display, kFactCertificateWidth,
                                        kFactCertificateHeight, (640 - kFactCertificateWidth) / 2, 60));
    AddFactPage(w);
    w.templates.push_back(PopupTemplate(kSampleDeleteUserTemplate, KwPanel::Display, kSampleDeleteUserWidth,
                                        kSampleDeleteUserHeight, kSampleDeleteUserLeft, kSampleDeleteUserTop));
    AddOptionsPage(w);
    AddDeleteUserPage(w);
    AddCertificatePage(w);
}

PanelObjectRecord SampleFactsLink(PageDataWriter& w, std::int32_t id) {
    HotspotRecord link;
    // Spans the FACTS link's columns in rows 0 to 20 of the bar and changes the page to the fact
    // page.
    link.common = Common(w, id, SampleControl{kSampleFactsLink.left, 0, kSampleFactsLink.right, 20}, 1, "Hand");
    link.common.style = kSampleWayOutStyle;
    link.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(kSampleFactPageId, 2)}}};
    return HotspotObject(link);
}

void DrawSampleFactsLink(TitleBitmap& bar) {
    DrawBarLink(bar, kSampleFactsLink.left, kSampleFactsLink.right, "FACTS>", CubeIndex(0, 2, 1), CubeIndex(5, 5, 3));
}

void AddSampleOptionsTables(TitleStateBlock& block) {
    // Over the bedroom's DIPLOMA (the certificate pop-up, which only a user
    // who has logged in reaches) PRINT PAGE and COPY PAGE give the
    // certificate, rendered off-screen with the user's name and the date.
    // Over the fact page they give the page itself, as its hint promises
    // (no row: the picture of the screen under the options): the fact page
    // is reached with nobody logged in, whose certificate had no name.
    block.titleValues[7] = static_cast<std::int32_t>(kAtlasCertificatePageId);
    // keys and numbers are parallel lists, so each push to one needs a push to the other to keep
    // the entries at the same index.
    block.optionTables[1].keys.push_back(kAtlasCertificatePageId);
    block.optionTables[1].numbers.push_back(kSampleCertificatePageId);
    block.optionTables[2].keys.push_back(kAtlasCertificatePageId);
    block.optionTables[2].numbers.push_back(kSampleCertificatePageId);
    block.optionTables[3].keys.push_back(kSampleFactPageId);
    block.optionTables[3].strings.push_back(kFactPicture);
}

bool WriteSamplePrintPicture(const std::string& dir, const std::string& name, const TitleBitmap& picture) {
    // Writes to <dir>/OPTIONS/PRINT/<name>.dib. The folder must already exist;
    // WriteSampleOptionsPictures creates it.
    return picture.Write(dir + "/" + kPrintFolderOnDisk + "/" + name + ".dib");
}

bool WriteSampleOptionsPictures(const std::string& dir) {
    bool ok = true;
    std::error_code ec;
    const std::string printDir = dir + "/" + kPrintFolderOnDisk;
    // The non-throwing overload is used. On error, the function returns false before writing any
    // picture.
    std::filesystem::create_directories(printDir, ec);
    if (ec) return false;
    for (int n = 1; n <= kSamplePrintableCount; ++n) {
        TitleBitmap thumb(kThumbWidth, kThumbHeight);
        DrawPrintable(thumb, n);
        thumb.FrameRect(0, 0, kThumbWidth, kThumbHeight, 2, kWhite);
        // Putting "&& ok" after the write means each write still runs after an earlier failure,
        // while ok stays false once any write fails.
        ok = thumb.Write(printDir + "/thumb" + std::to_string(n) + ".dib") && ok;
        TitleBitmap full(kPrintWidth, kPrintHeight);
        DrawPrintable(full, n);
        ok = full.Write(printDir + "/print" + std::to_string(n) + ".dib") && ok;
    }
    // A yellow band with "CHOSEN" centred at size 1, written under the name given as PrintData's
    // highlight.
    TitleBitmap chosen(kThumbWidth, kChosenMarkHeight, CubeIndex(5, 4, 0));
    chosen.DrawText((kThumbWidth - TitleBitmap::TextWidth("CHOSEN", 1)) / 2, 2, "CHOSEN", 1, CubeIndex(0, 0, 0));
    ok = chosen.Write(printDir + "/" + kChosenMark + ".dib") && ok;
    TitleBitmap fact(kPrintWidth, kPrintHeight);
    DrawFactFlag(fact);
    fact.DrawText(12, 12, "KENYA", 4, kWhite);
    // The flag with KENYA on it, stored in the print folder as kenya.dib, the name option table 3
    // gives the fact page.
    ok = WriteSamplePrintPicture(dir, kFactPicture, fact) && ok;

    // The fact page: a map of the coast, the flag and a frame for the text.
    TitleBitmap page(640, 460, CubeIndex(0, 1, 2));
    page.DrawText(40, 20, "FACT FILE - KENYA", 5, kWhite);
    page.FillRect(30, 80, 310, 330, kSea);
    DrawLand(page, 30, 80, 250, 330, 4);
    page.FillCircle(150, 170, 10, CubeIndex(5, 0, 0));
    page.FrameRect(30, 80, 310, 330, 3, kWhite);
    // A light panel 6 pixels larger on each side than kSampleFactText, behind the paragraphs that
    // AddFactPage places there.
    page.FillRect(kSampleFactText.left - 6, kSampleFactText.top - 6, kSampleFactText.right + 6,
                  kSampleFactText.bottom + 6, CubeIndex(5, 5, 4));
    page.DrawText(40, 350, "OPTIONS: PRINT OR COPY THIS PAGE", 2, CubeIndex(5, 5, 3));
    ok = page.Write(dir + "/factpage.dib") && ok;
    // These names match the Button pictures "options" and "factback", each with an up and a dn
    // file.
    ok = WriteButtonPair(dir, "options", 130, 50, "OPTIONS", CubeIndex(0, 3, 5), CubeIndex(0, 1, 3)) && ok;
    ok = WriteButtonPair(dir, "factback", 110, 50, "<BACK", CubeIndex(4, 0, 0), CubeIndex(2, 0, 0)) && ok;

    // The options pop-up.
    TitleBitmap options(kSampleOptionsWidth, kSampleOptionsHeight, CubeIndex(1, 1, 3));
    // A dark title strip 40 rows high holding OPTIONS and the X over the close hotspot.
    options.FillRect(0, 0, kSampleOptionsWidth, 40, CubeIndex(0, 0, 2));
    options.DrawText(20, 10, "OPTIONS", 3, kWhite);
    options.DrawText(kSampleOptionsClose.left + 12, 12, "X", 2, kWhite);
    options.DrawText(kSampleOptionsUserName.left - TitleBitmap::TextWidth("USER", 2) - 10, 13, "USER", 2, kWhite);
    const SampleControl& u = kSampleOptionsUserName;
    // A plain box the size of the user-name object, written as optname.dib behind the logged-in
    // user's name.
    ok = TitleBitmap(u.right - u.left, u.bottom - u.top, CubeIndex(5, 5, 4)).Write(dir + "/optname.dib") && ok;
    options.DrawText(kSamplePictureList.left, 52, "PICTURES", 2, CubeIndex(5, 5, 3));
    options.DrawText(kSampleUserList.left, 52, "USERS", 2, CubeIndex(5, 5, 3));
    // The DELETE pair is sized from kSampleUserDelete, so the picture fills the button's
    // rectangle.
    ok = WriteButtonPair(dir, "userdel", kSampleUserDelete.right - kSampleUserDelete.left,
                         kSampleUserDelete.bottom - kSampleUserDelete.top, "DELETE", CubeIndex(4, 1, 0),
                         CubeIndex(2, 0, 0)) &&
         ok;
    {
        TitleBitmap ask(kSampleDeleteUserWidth, kSampleDeleteUserHeight, CubeIndex(3, 0, 0));
        ask.FrameRect(0, 0, kSampleDeleteUserWidth, kSampleDeleteUserHeight, 3, kWhite);
        ask.DrawText(16, 12, "DELETE THE USER CHOSEN?", 2, kWhite);
        ask.DrawText(16, 36, "ALL THEIR CARDS, STICKERS", 2, kWhite);
        ask.DrawText(16, 54, "AND TREKS GO TOO", 2, kWhite);
        ok = ask.Write(dir + "/userdelask.dib") && ok;
        // YES and NO each get a pair sized from their own rectangles, under the names
        // AddDeleteUserPage gives its buttons.
        for (const auto& [name, label, at] : {std::tuple{"userdelyes", "YES", kSampleDeleteUserYes},
                                              std::tuple{"userdelno", "NO", kSampleDeleteUserNo}})
            ok = WriteButtonPair(dir, name, at.right - at.left, at.bottom - at.top, label, CubeIndex(1, 1, 1),
                                 CubeIndex(0, 0, 0)) &&
                 ok;
    }
    options.FrameRect(kSamplePictureList.left - 4, kSamplePictureList.top - 4, kSamplePictureList.right + 4,
                      kSamplePictureList.bottom + 4, 2, kWhite);
    // The frame reaches the scroll bar's right edge, so the list and its bar sit in one frame.
    options.FrameRect(kSampleUserList.left - 4, kSampleUserList.top - 4, kSampleUserListBar.right + 4,
                      kSampleUserList.bottom + 4, 2, kWhite);
    options.DrawText(kSampleSoundsToggleButton.right + 4, kSampleSoundsToggleButton.top + 22, "SOUNDS", 2, kWhite);
    options.DrawText(20, 320, "CHOOSE A PICTURE AND PRINT IT", 2, kWhite);
    options.DrawText(20, 344, "OR PRINT AND COPY THE PAGE BEHIND", 2, kWhite);
    options.FrameRect(0, 0, kSampleOptionsWidth, kSampleOptionsHeight, 2, kWhite);
    ok = options.Write(dir + "/optpanel.dib") && ok;
    ok = WriteButtonPair(dir, "printpic", kSamplePicturePrint.right - kSamplePicturePrint.left,
                         kSamplePicturePrint.bottom - kSamplePicturePrint.top, "PRINT", CubeIndex(0, 3, 1),
                         CubeIndex(0, 1, 0)) &&
         ok;
    // Counts from 0 in kSampleOptionCommands order, matching the optbtnN names that AddOptionsPage
    // gives its buttons.
    int n = 0;
    for (const SampleOptionCommand& c : kSampleOptionCommands) {
        ok = WriteButtonPair(dir, OptionButtonPicture(n++), kSampleOptionButtonWidth, kSampleOptionButtonHeight,
                             c.label, CubeIndex(3, 1, 0), CubeIndex(1, 0, 0)) &&
             ok;
    }

    // The certificate.
    TitleBitmap certificate(kFactCertificateWidth, kFactCertificateHeight, CubeIndex(5, 5, 4));
    certificate.FrameRect(0, 0, kFactCertificateWidth, kFactCertificateHeight, 8, CubeIndex(4, 3, 0));
    certificate.DrawText(40, 30, "CERTIFICATE", 4, CubeIndex(2, 1, 0));
    certificate.DrawText(40, 80, "OF EXPLORATION", 3, CubeIndex(2, 1, 0));
    // Each label is 8 rows below the top of its edit box, so it lines up beside the box.
    certificate.DrawText(40, kCertificateName.top + 8, "NAME", 2, CubeIndex(2, 1, 0));
    certificate.DrawText(40, kCertificateDate.top + 8, "DATE", 2, CubeIndex(2, 1, 0));
    certificate.FillCircle(340, 248, 22, CubeIndex(5, 1, 0));
    ok = certificate.Write(dir + "/certif.dib") && ok;
    // Sized from the name box and used by both edit boxes on the certificate page.
    TitleBitmap box(kCertificateName.right - kCertificateName.left, kCertificateName.bottom - kCertificateName.top,
                    kWhite);
    box.FrameRect(0, 0, box.Width(), box.Height(), 1, CubeIndex(2, 1, 0));
    ok = box.Write(dir + "/factcertbox.dib") && ok;
    return ok;
}

}  // namespace pwtools
