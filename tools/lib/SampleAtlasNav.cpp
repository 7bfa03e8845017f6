#include "tools/lib/SampleAtlasNav.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "tools/lib/AniWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SampleAtlasJourney.h"
#include "tools/lib/SampleAtlasOptions.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/ScriptRecordWriter.h"
#include "tools/lib/SpriteRecordWriter.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

namespace {

QMCRect RectOf(const SampleControl& c, int panelTop = 0) {
    return QMCRect(c.left, c.top - panelTop, c.right, c.bottom - panelTop);
}

PanelObjectRecord Picture(PageDataWriter& w, std::int32_t id, int width, int height, const char* name) {
    BitmapRecord picture;
    picture.common = Common(w, id, QMCRect(0, 0, width, height), 0, nullptr);
    picture.image = w.AddString(name);
    return BitmapObject(picture);
}

PanelObjectRecord Link(PageDataWriter& w, std::int32_t id, const QMCRect& rect, std::vector<ActionRecord> actions,
                       std::int16_t type = KwObj::Hotspot, std::uint32_t style = 0) {
    HotspotRecord link;
    link.common = Common(w, id, rect, 1, "Hand");
    link.common.style = style;
    link.common.handlers = {HandlerRecord{KwEvt::on_click, std::move(actions)}};
    return HotspotObject(link, type);
}

PanelRecord PanelDef(std::int16_t type, std::int32_t id, const QMCSize& size, const QMCPoint& at = QMCPoint(0, 0)) {
    PanelRecord def;
    def.type = type;
    def.id = id;
    def.size = size;
    def.position = at;
    def.colour = QMCColour(0, 0, 0);
    return def;
}

// A bar button for a pop-up of the bedroom: the button closes the pop-up
// while it is open (its picture, the first object of its first panel, is
// found on an open page of its id), else runs `open`.
ActionRecord OpenOrClose(std::uint32_t pageId, std::vector<ActionRecord> open) {
    constexpr std::int32_t kPropVisible = 30;
    constexpr std::int32_t kLogical = 2;
    ValueRecord picture = ValueRecord::Object(1, kPropVisible, kLogical);
    picture.pageId = static_cast<std::int32_t>(pageId);
    picture.panelId = 1;
    return WhenTrue(ExpressionRecord::Of(picture), {ClosePageAction(pageId)}, std::move(open));
}

constexpr const char* kNavBarLabels[kNavBarButtons] = {"PASSPORT", "WORLD MAP", "PLACES", "HELP",
                                                       "OPTIONS",  "DIPLOMA",   "START"};

// The templates: the start page (one Display panel), the bedroom (its
// panel above the navigation bar) and the certificate pop-up.
void AddTemplates(PageDataWriter& w) {
    TemplateRecord start;
    start.id = kAtlasStartTemplate;
    start.size = PageAreaSize();
    start.panelIds = {1};
    start.panels = {PanelDef(KwPanel::Display, 1, QMCSize(640, 460))};
    w.templates.push_back(start);

    TemplateRecord bedroom;
    bedroom.id = kAtlasBedroomTemplate;
    bedroom.size = PageAreaSize();
    bedroom.panelIds = {1, 2};
    bedroom.panels = {PanelDef(KwPanel::BedroomPanel, 1, QMCSize(640, kBedroomHeight)),
                      PanelDef(KwPanel::NavPanel, 2, QMCSize(640, kNavBarHeight), QMCPoint(0, kBedroomHeight))};
    w.templates.push_back(bedroom);

    TemplateRecord certificate;
    certificate.pageType = KwPage::POPUP_PAGE;
    certificate.id = kAtlasCertificateTemplate;
    certificate.size = QMCSize(kCertificateWidth, kCertificateHeight);
    certificate.edgeValue = 8;   // drop shadow
    certificate.singleInstance = 1;
    certificate.panelIds = {1};
    certificate.panels = {PanelDef(KwPanel::CertificatePanel, 1, certificate.size)};
    w.templates.push_back(certificate);
}

void AddStartPage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, 1, 640, 460, "atlas"),
                     Link(w, 2, RectOf(kAtlasPassportBox), {ChangePageAction(kAtlasPassportPageId, 0)}),
                     // The bedroom is the home of whoever has logged in: its box
                     // leads through the passport, whose LOG IN goes on there.
                     Link(w, 3, RectOf(kAtlasBedroomBox), {ChangePageAction(kAtlasPassportPageId, 0)}),
                     Link(w, 4, RectOf(kAtlasBackBox), {NavControlRecord(w, 23)}),
                     Link(w, 5, RectOf(kAtlasSampleBox), {ChangePageAction(1, 0)})};
    PageRecord page;
    page.templateId = kAtlasStartTemplate;
    page.name = w.AddString("atlas");
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    w.SetBlock(static_cast<std::int32_t>(kAtlasStartPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

void AddBedroomPage(PageDataWriter& w) {
    PanelInstanceRecord room;
    room.id = 1;
    room.objects = {Picture(w, 1, 640, kBedroomHeight, "bedroom"),
                    Link(w, 2, RectOf(kBedroomGlobe), {ChangePageAction(kAtlasWorldMapPageId, 2)}),
                    Link(w, 3, RectOf(kBedroomShelf), {ChangePageAction(kAtlasHelpPageId, 2)}),
                    Link(w, 4, RectOf(kBedroomPoster), {NavControlRecord(w, 668)}),
                    Link(w, 5, RectOf(kBedroomDoor), {ChangePageAction(kAtlasStartPageId, 0)})};
    for (int i = 0; i < kBedroomActivities; ++i)
        room.objects.push_back(
            Link(w, 6 + i, RectOf(BedroomActivityRect(i)), {ChangePageAction(kBedroomActivityPages[i].page, 2)}));
    // The quiz's level is the user's: as the bedroom opens for another user
    // than the one the level was reached by (the user logged in, whose name
    // a hidden UserName box holds), that user's level is kept (the names of
    // those who reached the second and the third level) and the new user's
    // own level taken up again: the first, or the highest they reached.
    {
        constexpr std::int32_t kUserNameId = 40;
        constexpr std::int32_t kPropText = 31;
        constexpr std::int32_t kPropDisabled = 8;
        constexpr std::int32_t kOperand = 18;
        constexpr std::int32_t kEqual = 1;
        constexpr std::int32_t kLess = 2;
        constexpr std::int32_t kAdd = 7;
        constexpr std::int32_t kContains = 16;
        EditBoxRecord name;
        name.common = Common(w, kUserNameId, QMCRect(0, 0, 0, 0), 0, "Arrow");
        name.common.visible = 0;
        room.objects.push_back(PanelObjectRecord{KwObj::UserName, [name](QMCOutArchive& out) {
                                                     WriteEditBox(out, name);
                                                     out.WriteInt32(1);
                                                 }});
        const ValueRecord user = ValueRecord::Object(kUserNameId, kPropText, 3);
        const ValueRecord quizUser = ValueRecord::Variable(kSampleQuizUserVariable, 3);
        const ValueRecord level = ValueRecord::Variable(kSampleQuizLevelVariable, 1);
        const ValueRecord reached[2] = {ValueRecord::Variable(kSampleQuizLevel2UsersVariable, 3),
                                        ValueRecord::Variable(kSampleQuizLevel3UsersVariable, 3)};
        const ValueRecord gap = ValueRecord::Text("\n");
        ScriptRecord script;
        script.conditions = {ConditionRecord{1, Tokens({kOperand, kOperand, kEqual}, {user, quizUser})}};
        script.assignments = {
            {ExpressionRecord::Of(ValueRecord::Object(kUserNameId, kPropDisabled, 2)),
             ExpressionRecord::Of(ValueRecord::Logical(true))},
            {ExpressionRecord::Of(level), ExpressionRecord::Of(ValueRecord::Number(1))},
            {ExpressionRecord::Of(quizUser), ExpressionRecord::Of(user)}};
        for (std::int32_t n = 2; n <= 3; ++n) {
            const ValueRecord& names = reached[n - 2];
            // The level left reached n: the name it was reached by joins those of n.
            script.conditions.push_back(
                ConditionRecord{1, Tokens({kOperand, kOperand, kLess}, {ValueRecord::Number(n - 1), level})});
            script.assignments.push_back(
                {ExpressionRecord::Of(names), Tokens({kOperand, kOperand, kAdd, kOperand, kAdd}, {names, quizUser, gap})});
            // The new user's name among those of n: their level is n.
            script.conditions.push_back(ConditionRecord{
                1, Tokens({kOperand, kOperand, kOperand, kAdd, kOperand, kAdd, kContains}, {names, gap, user, gap})});
            script.assignments.push_back({ExpressionRecord::Of(level), ExpressionRecord::Of(ValueRecord::Number(n))});
        }
        // The box takes no click; a name that is the level's user's keeps
        // the level. Conditions 1 and 3 and assignments 3 and 5 keep the
        // level left; then the first level, conditions 2 and 4 and
        // assignments 4 and 6 the new user's; last, whose level it is.
        script.code = {4, 0, 2, 0, 6, 5,  // the same user: stop
                       2, 1, 11, 4, 3, 2, 3, 16, 4, 5, 4, 1,  // kept; the first level
                       2, 2, 23, 4, 4, 2, 4, 28, 4, 6, 4, 2};
        room.handlers = {HandlerRecord{KwEvt::on_open, {CommandAction(script)}}};
    }
    room.displayBased = true;
    room.definitionText = AtlasBedroomText();
    room.extra = BedroomPanelExtra(0, 0, "\\chime", "\\welcome");

    PanelInstanceRecord bar;
    bar.id = 2;
    const std::vector<ActionRecord> actions[kNavBarButtons] = {
        {ChangePageAction(kAtlasPassportPageId, 0)},
        {ChangePageAction(kAtlasWorldMapPageId, 2)},
        // PLACES floats the places page over the bedroom whatever the places
        // mode the last place left (command 8: places mode 1 and the first
        // page of the bedroom's pair), where command 1 would take the
        // second or third press's step. With the places page open (a click
        // on the bar leaves it, as a click beside it does) PLACES closes it.
        {OpenOrClose(kAtlasPlacesListPageId, {NavControlRecord(w, 8)})},
        {ChangePageAction(kAtlasHelpPageId, 0)},
        // OPTIONS closes the places page first: the options act on the
        // page beneath them, which is then the room (its text and picture),
        // not the places list, which has neither.
        {ClosePageAction(kAtlasPlacesListPageId), OpenPageAction(kAtlasOptionsPageId, 1)},
        // DIPLOMA opens the certificate, or closes it when it is open. Its
        // hotspot, unlike the bar's others, closes no pop-up before its
        // action runs, which so finds the certificate still open; the
        // options, which the others close that way, it closes itself.
        {OpenOrClose(kAtlasCertificatePageId,
                     {ClosePageAction(kAtlasOptionsPageId), OpenPageAction(kAtlasCertificatePageId, 1)})},
        {NavControlRecord(w, 9), ChangePageAction(kAtlasStartPageId, 0)},
    };
    bar.objects = {Picture(w, 1, 640, kNavBarHeight, "navpanel")};
    for (int i = 0; i < kNavBarButtons; ++i)
        bar.objects.push_back(Link(w, 10 + i, RectOf(NavBarButtonRect(i), kBedroomHeight), actions[i],
                                   i == kNavCertificate ? KwObj::NoCloseHotspot : KwObj::NavBarHotspot));
    bar.displayBased = true;

    PageRecord page;
    page.templateId = kAtlasBedroomTemplate;
    page.name = w.AddString("bedroom");
    page.panels = {PagePanelRecord{KwPanel::BedroomPanel, room}, PagePanelRecord{KwPanel::NavPanel, bar}};
    // The bar's PLACES opens the places page over the bedroom: both links
    // name it, so that the places-open flag (which a journey page's
    // commands may leave set) chooses no other page.
    PageLinksRecord links;
    links.first = kAtlasPlacesListPageId;
    links.second = kAtlasPlacesListPageId;
    page.links = links;
    w.SetBlock(static_cast<std::int32_t>(kAtlasBedroomPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

void AddCommandsPage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, 1, 640, 460, "commands")};
    for (int n = 0; n < kAtlasCommandCount; ++n) {
        const AtlasCommandButton& b = kAtlasCommandButtons[n];
        ActionRecord action = b.command == 0    ? PlayWaveRecord("\\hum")
                              : b.command == -1 ? ChangePageAction(kSampleCommandsLinkPage, 0)
                                                : NavControlRecord(w, b.command, "", kAtlasCommandsUserLimit,
                                                                   kAtlasCertificatePageId, kAtlasOptionsPageId,
                                                                   kAtlasCertificatePageId);
        panel.objects.push_back(Link(w, 10 + n, RectOf(AtlasCommandRect(n)), {std::move(action)}));
    }
    panel.objects.push_back(Link(w, 30, RectOf(kAtlasCommandsPlaceWindow), {NavControlRecord(w, 8)}));
    panel.objects.push_back(Link(w, 31, RectOf(kAtlasCommandsMore), {ChangePageAction(kJourneyNorthPageId, 0)}));
    PageRecord page;
    page.templateId = kAtlasStartTemplate;
    page.name = w.AddString("commands");
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    // Command 8 opens the first page of the pair over the page: the
    // journey's place window.
    PageLinksRecord links;
    links.first = kJourneyWindowPageId;
    links.second = kJourneySouthPageId;
    page.links = links;
    if (!w.SetBlock(static_cast<std::int32_t>(kAtlasCommandsPageId),
                    [page](QMCOutArchive& out) { WritePage(out, page); }))
        std::fprintf(stderr, "sample title: block %u is taken\n", kAtlasCommandsPageId);
}

void AddCertificatePage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    EditBoxRecord name;
    name.common = Common(w, kCertificateNameBoxId, RectOf(kCertificateNameBox), 1, nullptr);
    name.focused = w.AddString("certbox");
    name.unfocused = w.AddString("certbox");
    name.disabled = w.AddString("certbox");
    EditBoxRecord date = name;
    date.common = Common(w, kCertificateDateBoxId, RectOf(kCertificateDateBox), 1, nullptr);
    panel.objects = {Picture(w, 1, kCertificateWidth, kCertificateHeight, "certificate"), EditBoxObject(name),
                     EditBoxObject(date),
                     // X: navigation command 32, the last page window (the certificate) closes.
                     Link(w, 2, QMCRect(kCertificateWidth - 40, 0, kCertificateWidth, 40), {NavControlRecord(w, 32)}),
                     // OPTIONS: the options over the certificate, whose PRINT PAGE
                     // and COPY PAGE give it filled in (the bar's OPTIONS, a click
                     // outside the pop-up, closes it first).
                     Link(w, 3, RectOf(kCertificateOptionsButton), {OpenPageAction(kAtlasOptionsPageId, 1)})};
    // The name and today's date are filled in as the certificate opens.
    panel.handlers = {HandlerRecord{KwEvt::on_open, {NavControlRecord(w, 50)}}};
    panel.displayBased = true;
    panel.extra = CertificatePanelExtra(kCertificateNameBoxId, kCertificateDateBoxId);
    PageRecord page;
    page.pageType = KwPage::POPUP_PAGE;
    page.templateId = kAtlasCertificateTemplate;
    page.name = w.AddString("certificate");
    page.panels = {PagePanelRecord{KwPanel::CertificatePanel, panel}};
    w.SetBlock(static_cast<std::int32_t>(kAtlasCertificatePageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

// The bedroom's welcome: a paper plane crosses the room from left to right
// towing a WELCOME banner. The frames are see-through but for the plane and
// its banner, over a band of the room; the last one is empty (the plane
// has flown out), so the room is left as its picture shows it.
constexpr int kWelcomeTop = 130;
constexpr int kWelcomeHeight = 60;
constexpr int kWelcomeFrames = 24;
constexpr int kWelcomeBannerWidth = 150;

void DrawWelcome(int k, TitleBitmap& p) {
    const int travel = p.Width() + kWelcomeBannerWidth + 100;  // the last frame is past the edge
    const int nose = -40 + k * travel / (kWelcomeFrames - 1);
    const int y = 16 + (k % 6 < 3 ? k % 3 : 3 - k % 3) * 3;
    const std::uint8_t paper = CubeIndex(5, 5, 5);
    const std::uint8_t crease = CubeIndex(3, 3, 4);
    for (int i = 0; i < 24; ++i) {  // the plane: a wedge pointing right
        p.FillRect(nose - 40 + i, y + i / 3, nose - 39 + i, y + 16 - i / 3, paper);
    }
    p.FillRect(nose - 40, y + 7, nose - 16, y + 9, crease);
    const int tail = nose - 40;
    p.FillRect(tail - 12, y + 8, tail, y + 9, CubeIndex(1, 1, 1));  // the tow line
    const int left = tail - 12 - kWelcomeBannerWidth;
    p.FillRect(left, y - 4, left + kWelcomeBannerWidth, y + 22, CubeIndex(5, 1, 1));
    p.FrameRect(left, y - 4, left + kWelcomeBannerWidth, y + 22, 2, CubeIndex(5, 5, 2));
    p.DrawText(left + (kWelcomeBannerWidth - TitleBitmap::TextWidth("WELCOME", 2)) / 2, y + 2, "WELCOME", 2, paper);
}

// The poster of the world on the bedroom wall: two green lands on a blue
// sea in a white frame, its top-left at (x, y).
void DrawPoster(TitleBitmap& p, int x, int y) {
    p.FillRect(x, y, x + kPosterWidth, y + kPosterHeight, CubeIndex(0, 2, 4));
    p.FrameRect(x, y, x + kPosterWidth, y + kPosterHeight, 3, CubeIndex(5, 5, 5));
    p.FillCircle(x + 40, y + 45, 22, CubeIndex(1, 3, 0));
    p.FillCircle(x + 95, y + 55, 28, CubeIndex(1, 3, 0));
}

// The trend animations play over the poster, each frame the whole poster
// (they play opaque): how the explorer travels the world, which grows with
// the treks done. A new explorer (trek 1, "trend02") goes on foot, then by
// bike, by ship and by balloon; on the last trek, after all five and with
// nobody logged in ("trend01") by plane. Each has its own caption, moving
// picture and tune; the last frame is the poster as the room shows it.
constexpr int kTrendFrames = 16;
constexpr const char* kTrendCaptions[kTrendAnimations] = {"BY PLANE", "ON FOOT", "BY BIKE", "BY SHIP", "BY BALLOON"};
constexpr double kTrendHertz[kTrendAnimations] = {587, 392, 440, 494, 523};

void DrawTrend(int trend, int k, TitleBitmap& p) {
    DrawPoster(p, 0, 0);
    if (k == kTrendFrames - 1) return;
    const std::uint8_t white = CubeIndex(5, 5, 5);
    const std::uint8_t ink = CubeIndex(0, 0, 0);
    const std::uint8_t red = CubeIndex(5, 0, 0);
    const std::string caption = kTrendCaptions[trend - 1];
    p.FillRect(3, kPosterHeight - 16, kPosterWidth - 3, kPosterHeight - 3, CubeIndex(0, 0, 1));
    p.DrawText((kPosterWidth - TitleBitmap::TextWidth(caption, 1)) / 2, kPosterHeight - 13, caption, 1,
               CubeIndex(5, 5, 0));
    const int span = kPosterWidth - 30;
    const int x = 10 + k * span / (kTrendFrames - 2);  // left to right over the frames before the last
    switch (trend) {
        case 1:  // a plane crossing high, a white trail behind it
            p.FillRect(6, 20, x - 10, 21, white);
            p.FillRect(x - 12, 16, x + 10, 22, white);       // body
            p.FillRect(x - 4, 8, x + 2, 30, white);          // wings
            p.FillRect(x - 12, 11, x - 8, 17, red);          // tail
            p.FillRect(x + 6, 17, x + 10, 20, CubeIndex(0, 2, 5));
            break;
        case 2:  // footprints, one more each frame, left and right in turn
            for (int step = 0; step <= k; ++step) {
                const int fx = 10 + step * span / (kTrendFrames - 2);
                const int fy = 50 + (step % 2 == 0 ? -5 : 5);
                p.FillCircle(fx + 6, fy, 3, ink);  // the sole, pointing the way
                p.FillCircle(fx, fy, 2, ink);      // the heel
            }
            break;
        case 3: {  // a bicycle riding along, its wheels turning
            const int y = 66;
            p.FillCircle(x - 8, y, 7, ink);
            p.FillCircle(x - 8, y, 5, CubeIndex(0, 2, 4));
            p.FillCircle(x + 8, y, 7, ink);
            p.FillCircle(x + 8, y, 5, CubeIndex(0, 2, 4));
            const int spoke = k % 2 == 0 ? 1 : 0;
            p.FillRect(x - 9 + spoke, y - 5, x - 7 + spoke, y + 5, ink);
            p.FillRect(x + 7 - spoke, y - 5, x + 9 - spoke, y + 5, ink);
            p.FillRect(x - 8, y - 2, x + 8, y, red);         // frame
            p.FillRect(x - 2, y - 9, x, y - 2, red);
            p.FillCircle(x - 1, y - 14, 3, CubeIndex(5, 4, 3));  // the rider
            break;
        }
        case 4: {  // a ship sailing on the waves
            const int y = 58 + (k % 2);
            p.FillRect(x - 14, y, x + 14, y + 6, CubeIndex(3, 1, 0));  // hull
            p.FillRect(x - 1, y - 22, x + 1, y, ink);                    // mast
            for (int i = 0; i < 18; ++i) p.FillRect(x + 2, y - 20 + i, x + 3 + i * 2 / 3, y - 19 + i, white);
            for (int wx = 6 + k % 6; wx < kPosterWidth - 6; wx += 12) p.FillRect(wx, y + 8, wx + 6, y + 9, white);
            break;
        }
        default: {  // a balloon rising from the lands into the sky
            const int y = 64 - k * 3;
            const int bx = 30 + k * 5;
            p.FillCircle(bx, y, 11, red);
            p.FillRect(bx - 11, y - 1, bx + 11, y + 1, CubeIndex(5, 5, 0));
            p.FillRect(bx - 5, y + 10, bx - 4, y + 17, ink);
            p.FillRect(bx + 4, y + 10, bx + 5, y + 17, ink);
            p.FillRect(bx - 5, y + 17, bx + 6, y + 22, CubeIndex(3, 1, 0));  // basket
            break;
        }
    }
}

}  // namespace

std::string TrendAnimationFile(int trend) {
    char name[16];
    std::snprintf(name, sizeof name, "trend%02d", trend);
    return name;
}

AniFile TrendAnimation(int trend) {
    AniFile file = ToneAnimation(kTrendFrames, kBedroomPoster.left, kBedroomPoster.top, kPosterWidth, kPosterHeight,
                                 kTrendHertz[trend - 1], [trend](int k, TitleBitmap& p) { DrawTrend(trend, k, p); });
    for (AniFrame& frame : file.frames) frame.coded = true;
    return file;
}

ActionRecord NavControlRecord(PageDataWriter& w, std::int32_t command, const std::string& parameter,
                              std::uint32_t limit, std::uint32_t pageA, std::uint32_t pageB, std::uint32_t pageC) {
    const std::uint32_t text = w.AddString(parameter);
    return ActionRecord{KwAct::navcontrol, [=](QMCOutArchive& out) {
                            out.WriteInt32(command);
                            out.WriteUInt32(text);
                            out.WriteUInt32(limit);
                            out.WriteUInt32(pageA);
                            out.WriteUInt32(pageB);
                            out.WriteUInt32(pageC);
                        }};
}

RecordWriter CertificatePanelExtra(std::int32_t firstId, std::int32_t secondId) {
    return [=](QMCOutArchive& out) {
        out.WriteInt32(firstId);
        out.WriteInt32(secondId);
    };
}

RecordWriter BedroomPanelExtra(std::uint32_t value1, std::int32_t value2, const std::string& sound,
                               const std::string& animation) {
    return [=](QMCOutArchive& out) {
        out.WriteUInt32(value1);
        out.WriteInt32(value2);
        out.WriteString(sound.c_str());
        out.WriteString(animation.c_str());
    };
}

SampleControl NavBarButtonRect(int index) {
    const int width = 640 / kNavBarButtons;
    const int left = index * width;
    return SampleControl{left + 3, kBedroomHeight + 8, left + width - 3, kBedroomHeight + kNavBarHeight - 8};
}

std::string AtlasBedroomText() {
    std::string boxes;
    for (int i = 0; i < kBedroomActivities; ++i) {
        if (i > 0) boxes += i + 1 < kBedroomActivities ? ", " : " and ";
        boxes += kBedroomActivityPages[i].label;
    }
    return "MY ROOM\r"
           "The globe opens the world map, the bookshelf the help, and the door leads back to the atlas.\r"
           "The boxes on the floor hold " + boxes + ".";
}

SampleControl BedroomActivityRect(int index) {
    const int left = 12 + index * 80;
    return SampleControl{left, 318, left + 74, 370};
}

PanelObjectRecord AtlasLinkHotspot(PageDataWriter& w, std::int32_t id) {
    return Link(w, id, RectOf(kAtlasLink, 440), {ChangePageAction(kAtlasStartPageId, 2)}, KwObj::Hotspot,
                kSampleWayOutStyle);
}

void DrawAtlasLink(TitleBitmap& bar) {
    DrawBarLink(bar, kAtlasLink.left, kAtlasLink.right, "ATLAS>", CubeIndex(0, 3, 1), CubeIndex(5, 5, 5));
}

void AddSampleAtlasNav(PageDataWriter& w) {
    AddTemplates(w);
    AddStartPage(w);
    AddBedroomPage(w);
    AddCertificatePage(w);
    AddCommandsPage(w);
    AddSampleAtlasJourney(w);
}

SampleControl AtlasCommandRect(int n) {
    const int left = n < 5 ? 10 : 530;
    const int top = 70 + (n % 5) * 74;
    return SampleControl{left, top, left + 100, top + 50};
}

bool WriteSampleAtlasNavPictures(const std::string& dir) {
    const std::uint8_t white = CubeIndex(5, 5, 5);
    const std::uint8_t black = CubeIndex(0, 0, 0);
    const std::uint8_t ink = CubeIndex(1, 1, 2);
    bool ok = true;

    // The atlas start page: a night sky with a globe, three boxes in a row
    // and BACK at the top left.
    TitleBitmap atlas(640, 460, CubeIndex(0, 0, 1));
    for (int i = 0; i < 60; ++i) atlas.Set((i * 97) % 640, (i * 53) % 280, white);
    atlas.FillCircle(320, 170, 110, CubeIndex(0, 1, 4));
    const int land[][3] = {{280, 130, 40}, {250, 170, 30}, {360, 120, 35}, {380, 200, 45}, {310, 240, 25}};
    for (const auto& l : land) atlas.FillCircle(l[0], l[1], l[2], CubeIndex(1, 3, 0));
    atlas.DrawText((640 - TitleBitmap::TextWidth("WORLD ATLAS", 5)) / 2, 20, "WORLD ATLAS", 5, CubeIndex(5, 5, 2));
    const struct {
        const SampleControl& box;
        const char* label;
        std::uint8_t colour;
    } boxes[] = {{kAtlasPassportBox, "PASSPORT", CubeIndex(4, 1, 0)},
                 {kAtlasBedroomBox, "BEDROOM", CubeIndex(1, 2, 4)},
                 {kAtlasSampleBox, "SAMPLE", CubeIndex(0, 3, 1)},
                 {kAtlasBackBox, "<BACK", CubeIndex(4, 0, 0)}};
    for (const auto& b : boxes) {
        atlas.FillRect(b.box.left, b.box.top, b.box.right, b.box.bottom, b.colour);
        atlas.FrameRect(b.box.left, b.box.top, b.box.right, b.box.bottom, 3, white);
        atlas.DrawText(b.box.CentreX() - TitleBitmap::TextWidth(b.label, 3) / 2, b.box.CentreY() - 10, b.label, 3, white);
    }
    ok = atlas.Write(dir + "/atlas.dib") && ok;

    // The commands page: its buttons on a plain ground.
    TitleBitmap commands(640, 460, CubeIndex(0, 1, 1));
    commands.DrawText((640 - TitleBitmap::TextWidth("COMMANDS", 4)) / 2, 12, "COMMANDS", 4, white);
    for (int n = 0; n < kAtlasCommandCount; ++n) {
        const SampleControl r = AtlasCommandRect(n);
        const char* label = kAtlasCommandButtons[n].label;
        commands.FillRect(r.left, r.top, r.right, r.bottom, CubeIndex(1, 2, 4));
        commands.FrameRect(r.left, r.top, r.right, r.bottom, 2, white);
        commands.DrawText(r.CentreX() - TitleBitmap::TextWidth(label, 1) / 2, r.CentreY() - 3, label, 1, white);
    }
    const std::pair<const SampleControl*, const char*> more[] = {{&kAtlasCommandsPlaceWindow, "8 PLACE WINDOW"},
                                                                 {&kAtlasCommandsMore, "MORE>"}};
    for (const auto& [r, label] : more) {
        commands.FillRect(r->left, r->top, r->right, r->bottom, CubeIndex(0, 2, 1));
        commands.FrameRect(r->left, r->top, r->right, r->bottom, 2, white);
        commands.DrawText(r->CentreX() - TitleBitmap::TextWidth(label, 1) / 2, r->CentreY() - 3, label, 1, white);
    }
    ok = WriteSampleAtlasJourneyPictures(dir) && ok;
    ok = commands.Write(dir + "/commands.dib") && ok;

    // The bedroom: wall and floor, a window with sky and sun, a bookshelf,
    // a bed, a desk with a globe, a poster of the world and a door.
    TitleBitmap room(640, kBedroomHeight, CubeIndex(4, 4, 3));
    room.FillRect(0, 300, 640, kBedroomHeight, CubeIndex(3, 2, 1));            // floor
    for (int x = 0; x < 640; x += 40) room.FillRect(x, 300, x + 2, kBedroomHeight, CubeIndex(2, 1, 0));
    room.FillRect(0, 296, 640, 300, CubeIndex(2, 1, 0));                       // skirting
    room.FillRect(200, 160, 420, 290, CubeIndex(5, 5, 5));                       // bed: sheet
    room.FillRect(200, 200, 420, 300, CubeIndex(1, 2, 4));                       // cover
    room.FillRect(196, 150, 206, 310, CubeIndex(2, 1, 0));                       // head board
    room.FillRect(210, 170, 260, 195, CubeIndex(5, 5, 4));                       // pillow
    const SampleControl& s = kBedroomShelf;                                       // bookshelf
    room.FillRect(s.left, s.top, s.right, s.bottom, CubeIndex(2, 1, 0));
    for (int shelf = 0; shelf < 4; ++shelf) {
        const int y = s.top + 10 + shelf * 58;
        room.FillRect(s.left + 6, y, s.right - 6, y + 44, CubeIndex(1, 0, 0));
        for (int book = 0; book < 9; ++book)
            room.FillRect(s.left + 8 + book * 14, y + 6 + (book % 3) * 3, s.left + 19 + book * 14, y + 44,
                          CubeIndex(1 + book % 5, (book * 2) % 5, 5 - book % 4));
    }
    room.FillRect(420, 270, 560, 278, CubeIndex(2, 1, 0));                       // desk
    room.FillRect(430, 278, 440, 300, CubeIndex(2, 1, 0));
    room.FillRect(540, 278, 550, 300, CubeIndex(2, 1, 0));
    const SampleControl& g = kBedroomGlobe;                                       // globe
    room.FillRect(g.CentreX() - 3, g.bottom - 20, g.CentreX() + 3, g.bottom, CubeIndex(1, 1, 1));
    room.FillCircle(g.CentreX(), g.CentreY() - 5, 40, CubeIndex(0, 1, 4));
    room.FillCircle(g.CentreX() - 12, g.CentreY() - 15, 14, CubeIndex(1, 3, 0));
    room.FillCircle(g.CentreX() + 15, g.CentreY() + 5, 11, CubeIndex(1, 3, 0));
    DrawPoster(room, kBedroomPoster.left, kBedroomPoster.top);                  // poster
    room.FillRect(460, 30, 560, 120, CubeIndex(3, 5, 5));                         // window
    room.FillCircle(530, 55, 14, CubeIndex(5, 5, 0));
    room.FrameRect(460, 30, 560, 120, 4, white);
    room.FillRect(508, 30, 512, 120, white);
    const SampleControl& d = kBedroomDoor;                                        // door
    room.FillRect(d.left, d.top, d.right, d.bottom - 40, CubeIndex(3, 1, 0));
    room.FillCircle(d.left + 12, (d.top + d.bottom) / 2, 4, CubeIndex(5, 4, 0));
    // The activity boxes on the floor, each with its label on the lid.
    const std::uint8_t boxColours[kBedroomActivities] = {CubeIndex(4, 0, 0), CubeIndex(3, 1, 4), CubeIndex(1, 3, 1),
                                                         CubeIndex(0, 2, 3), CubeIndex(3, 0, 1), CubeIndex(1, 1, 4),
                                                         CubeIndex(4, 2, 0)};
    for (int i = 0; i < kBedroomActivities; ++i) {
        const SampleControl b = BedroomActivityRect(i);
        room.FillRect(b.left + 4, b.top + 4, b.right + 4, b.bottom + 4, CubeIndex(2, 1, 0));  // shadow
        room.FillRect(b.left, b.top, b.right, b.bottom, boxColours[i]);
        room.FillRect(b.left, b.top, b.right, b.top + 12, CubeIndex(5, 4, 2));
        room.FrameRect(b.left, b.top, b.right, b.bottom, 2, ink);
        const char* label = kBedroomActivityPages[i].label;
        room.DrawText(b.CentreX() - TitleBitmap::TextWidth(label, 1) / 2, b.CentreY() + 2, label, 1, white);
    }
    ok = room.Write(dir + "/bedroom.dib") && ok;
    ok = WriteSamplePrintPicture(dir, kAtlasBedroomPrintPicture, room) && ok;
    ok = WriteAniFile(ToneAnimation(kWelcomeFrames, 0, kWelcomeTop, 640, kWelcomeHeight, 700, DrawWelcome),
                      dir + "/welcome.ani") &&
         ok;
    for (int trend = 1; trend <= kTrendAnimations; ++trend)
        ok = WriteAniFile(TrendAnimation(trend), dir + "/" + TrendAnimationFile(trend) + ".ani") && ok;

    // The navigation bar: seven labelled boxes.
    TitleBitmap bar(640, kNavBarHeight, CubeIndex(1, 1, 2));
    for (int i = 0; i < kNavBarButtons; ++i) {
        const SampleControl r = NavBarButtonRect(i);
        const int top = r.top - kBedroomHeight;
        const int bottom = r.bottom - kBedroomHeight;
        bar.FillRect(r.left, top, r.right, bottom, CubeIndex(i % 2 == 0 ? 0 : 1, 2, 4 - i % 3));
        bar.FrameRect(r.left, top, r.right, bottom, 2, white);
        bar.DrawText(r.CentreX() - TitleBitmap::TextWidth(kNavBarLabels[i], 1) / 2, (top + bottom) / 2 - 4,
                     kNavBarLabels[i], 1, white);
    }
    ok = bar.Write(dir + "/navpanel.dib") && ok;

    // The certificate: a parchment with a border, its title and two lines.
    TitleBitmap certificate(kCertificateWidth, kCertificateHeight, CubeIndex(5, 5, 4));
    certificate.FrameRect(6, 6, kCertificateWidth - 6, kCertificateHeight - 6, 4, CubeIndex(4, 3, 0));
    certificate.DrawText((kCertificateWidth - TitleBitmap::TextWidth("CERTIFICATE", 3)) / 2, 40, "CERTIFICATE", 3, ink);
    certificate.DrawText(kCertificateNameBox.left - 70, kCertificateNameBox.top + 6, "NAME", 2, ink);
    certificate.DrawText(kCertificateDateBox.left - 70, kCertificateDateBox.top + 6, "DATE", 2, ink);
    certificate.FillCircle(330, 225, 20, CubeIndex(5, 1, 0));
    // OPTIONS, under a line that says what it is for.
    const SampleControl& o = kCertificateOptionsButton;
    certificate.DrawText(o.left, o.top - 14, "TO PRINT OR COPY IT:", 1, ink);
    certificate.FillRect(o.left, o.top, o.right, o.bottom, CubeIndex(0, 2, 4));
    certificate.FrameRect(o.left, o.top, o.right, o.bottom, 2, white);
    certificate.DrawText(o.CentreX() - TitleBitmap::TextWidth("OPTIONS", 1) / 2, o.CentreY() - 4, "OPTIONS", 1, white);
    certificate.DrawText(kCertificateWidth - 30, 12, "X", 2, black);
    ok = certificate.Write(dir + "/certificate.dib") && ok;
    TitleBitmap box(kCertificateNameBox.right - kCertificateNameBox.left,
                    kCertificateNameBox.bottom - kCertificateNameBox.top, CubeIndex(5, 5, 5));
    box.FrameRect(0, 0, box.Width(), box.Height(), 1, ink);
    ok = box.Write(dir + "/certbox.dib") && ok;
    return ok;
}

}  // namespace pwtools
