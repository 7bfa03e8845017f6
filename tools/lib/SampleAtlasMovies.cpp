#include "tools/lib/SampleAtlasMovies.h"

#include <cmath>
#include <vector>

#include "tools/lib/AniWriter.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/MovieActionRecords.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/ScriptRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace pwtools {

namespace {

constexpr std::uint32_t kBedroomPageId = 201;
constexpr int kPageHeight = 460;
constexpr std::int32_t kSeenBadgeId = 8;
constexpr std::int32_t kPropVisible = 30;
constexpr std::int32_t kOpStatement = 4;

QMCRect RectOf(const SampleControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }

PanelObjectRecord Hotspot(PageDataWriter& w, std::int32_t id, const SampleControl& at, ActionRecord onClick,
                          std::uint32_t style = 0) {
    HotspotRecord h;
    h.common = Common(w, id, RectOf(at), 2, "Hand");
    h.common.style |= style;
    h.common.handlers = {HandlerRecord{KwEvt::on_click, {std::move(onClick)}}};
    return HotspotObject(h);
}

PanelObjectRecord Picture(PageDataWriter& w, std::int32_t id, const SampleControl& at, const char* name) {
    BitmapRecord picture;
    picture.common = Common(w, id, RectOf(at), 0, nullptr);
    picture.image = w.AddString(name);
    return BitmapObject(picture);
}

// The movie's element of the movies-seen array.
ExpressionRecord MovieSeen() {
    ExpressionRecord e;
    e.tokens = {18, 18, 25};
    e.operands = {ValueRecord::Variable(kSampleMoviesSeenVariable, 2), ValueRecord::Number(kSampleGlobeMovie)};
    return e;
}

// A script of assignments, in order.
ActionRecord Assignments(std::vector<AssignmentRecord> assignments) {
    ScriptRecord script;
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        script.code.push_back(kOpStatement);
        script.code.push_back(static_cast<std::int32_t>(i));
    }
    script.assignments = std::move(assignments);
    return CommandAction(script);
}

void AddMoviesPage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects.push_back(Picture(w, 1, SampleControl{0, 0, 640, kPageHeight}, "movies"));
    // The movie shows at the screen (object 2 of panel 1), where its strip
    // finds it. A click on the screen plays it whole; once it has run to
    // its end (the queue holds the script until then, also while the
    // strip's PAUSE holds the movie) it counts as seen and the SEEN badge
    // shows. The click stops all media first (reset resources): one that
    // comes while the movie plays only stops it, and none waits behind a
    // paused play. The badge shows from the start for a user
    // who has seen it. The play takes the movie off the screen as it goes
    // (rewind on close). It plays to the start of the last frame, which
    // then shows, and not to the very end: a strip takes a movie at its
    // very end as played out, and its PLAY would do nothing until its
    // REWIND, while both buttons look as they do at the page's start, where
    // PLAY plays. Stopped there, PLAY plays it again from its start.
    const ExpressionRecord badge = ExpressionRecord::Of(ValueRecord::Object(kSeenBadgeId, kPropVisible, 2));
    PlayVideoParameters video;
    video.name = "\\globe";
    video.endFrame = kSampleMovieFrames - 1;
    video.placeHolderObject = 2;
    video.placeHolderPanel = 1;
    video.rewindOnClose = 1;
    HotspotRecord screen;
    screen.common = Common(w, 2, RectOf(kMoviesScreen), 1, "Hand");
    screen.common.style = kSampleWayOutStyle;
    screen.common.handlers = {HandlerRecord{
        KwEvt::on_click,
        {PlayVideoRecord(video), Assignments({{MovieSeen(), ExpressionRecord::Of(ValueRecord::Logical(true))},
                                              {badge, ExpressionRecord::Of(ValueRecord::Logical(true))}})}}};
    panel.objects.push_back(HotspotObject(screen));
    BitmapRecord seen;
    seen.common = Common(w, kSeenBadgeId, RectOf(kMoviesSeenBadge), 2, nullptr);
    seen.common.visible = 0;
    seen.image = w.AddString("mvseen");
    panel.objects.push_back(BitmapObject(seen));
    panel.handlers = {HandlerRecord{KwEvt::on_open, {Assignments({{badge, MovieSeen()}})}}};
    ControlStripRecord movie = MediaStrip(w, 3, kMoviesScreenStrip, "\\globe");
    movie.placeHolderObject = 2;
    movie.placeHolderPanel = 1;
    panel.objects.push_back(VideoControlObject(movie));
    panel.objects.push_back(AnimControlObject(MediaStrip(w, 4, kMoviesCartoonStrip, kMoviesCartoonName)));
    // The projector: a click spins its reel once.
    MovieControlRecord projector;
    projector.common = Common(w, 5, RectOf(kMoviesProjector), 1, "Hand");
    projector.animation = kMoviesReelName;
    projector.position = QMCPoint(kMoviesProjector.left, kMoviesProjector.top);
    projector.seekAtEnd = 1;
    panel.objects.push_back(MovieControlObject(projector));
    // SNAPSHOT and BACK answer while media play (always active) and stop
    // all media first (reset resources), which empties the queue: neither
    // waits behind a play, paused or not, and what was queued behind a
    // paused play (the screen's SEEN script) goes unrun. A movie paused
    // half-way stays at its frame.
    panel.objects.push_back(
        Hotspot(w, 6, kMoviesSnapshotBox, OpenPageAction(kAtlasSnapshotPageId, 0), 0x1 | kSampleWayOutStyle));
    panel.objects.push_back(Hotspot(w, 7, kMoviesBackBox, ChangePageAction(kBedroomPageId, 0), 0x1 | kSampleWayOutStyle));
    PageRecord page;
    page.templateId = kAtlasMoviesTemplate;
    page.name = w.AddString("movies");
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    w.SetBlock(static_cast<std::int32_t>(kAtlasMoviesPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

void AddSnapshotPage(PageDataWriter& w) {
    const int width = kMoviesSnapshot.right - kMoviesSnapshot.left;
    const int height = kMoviesSnapshot.bottom - kMoviesSnapshot.top;
    PanelInstanceRecord panel;
    panel.id = 1;
    // An OptionPanel's record: Display's, then its linked sprite (none). The
    // panel keeps the picture of the screen that its StashedBitmap draws.
    panel.displayBased = true;
    panel.extra = [](QMCOutArchive& out) { out.WriteInt32(-1); };
    // The snapshot's card, caption at its foot, lowest: the panel's backdrop,
    // which keeps a click on the kept picture from reaching the movies page
    // beneath (which would close the snapshot). Only the caption closes it.
    panel.objects.push_back(Picture(w, 2, SampleControl{0, 0, width, height}, "snapcap"));
    DisplayObjectRecord kept = Common(w, 1, QMCRect(0, 0, width, kMoviesSnapshotPictureHeight), 1, nullptr);
    panel.objects.push_back(StashedBitmapObject(kept));
    panel.objects.push_back(Hotspot(w, 3, SampleControl{0, kMoviesSnapshotPictureHeight, width, height},
                                    ClosePageAction(kAtlasSnapshotPageId)));
    PageRecord page;
    page.pageType = KwPage::CHILD_PAGE;
    page.templateId = kAtlasSnapshotTemplate;
    page.name = w.AddString("snapshot");
    page.panels = {PagePanelRecord{KwPanel::OptionPanel, panel}};
    w.SetBlock(static_cast<std::int32_t>(kAtlasSnapshotPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

// The cartoon: a small plane crossing a sky over the sea, its propeller
// turning, clouds drifting the other way.
void DrawCartoon(int k, TitleBitmap& p) {
    const int w = p.Width();
    const int h = p.Height();
    p.FillRect(0, 0, w, h * 3 / 4, CubeIndex(2, 4, 5));
    p.FillRect(0, h * 3 / 4, w, h, CubeIndex(0, 1, 4));
    for (int x = (k * 3) % 24; x < w; x += 24) p.FillRect(x, h * 3 / 4 + 6, x + 10, h * 3 / 4 + 8, CubeIndex(2, 3, 5));
    p.FillCircle(w - 24, 20, 12, CubeIndex(5, 5, 0));
    for (int c = 0; c < 2; ++c) {
        const int cx = ((c * 90 + 150 - k * 4) % (w + 40) + w + 40) % (w + 40) - 20;
        p.FillCircle(cx, 24 + c * 22, 10, CubeIndex(5, 5, 5));
        p.FillCircle(cx + 12, 22 + c * 22, 12, CubeIndex(5, 5, 5));
    }
    const int px = -30 + k * (w + 40) / kMoviesCartoonFrames;
    const int py = 50 + static_cast<int>(8 * std::sin(k * 0.6));
    p.FillRect(px, py, px + 34, py + 8, CubeIndex(5, 1, 0));            // body
    p.FillRect(px + 10, py - 8, px + 20, py + 16, CubeIndex(4, 0, 0));  // wings
    p.FillRect(px, py - 6, px + 5, py, CubeIndex(4, 0, 0));             // tail
    p.FillRect(px + 34, py - (k % 2 == 0 ? 6 : 2), px + 36, py + (k % 2 == 0 ? 14 : 10), CubeIndex(1, 1, 1));
}

// The projector's reel: a disc with five holes turning a fifth of a turn
// over the frames, on the projector's dark front.
void DrawReel(int k, TitleBitmap& p) {
    const int w = p.Width();
    const int h = p.Height();
    p.FillRect(0, 0, w, h, CubeIndex(1, 1, 1));
    const int cx = w / 2;
    const int cy = h / 2;
    p.FillCircle(cx, cy, 50, CubeIndex(3, 3, 3));
    p.FillCircle(cx, cy, 8, CubeIndex(1, 1, 1));
    for (int hole = 0; hole < 5; ++hole) {
        const double angle = 2 * M_PI * (hole / 5.0 + k / (5.0 * kMoviesReelFrames));
        p.FillCircle(cx + static_cast<int>(30 * std::cos(angle)), cy + static_cast<int>(30 * std::sin(angle)), 11,
                     CubeIndex(1, 1, 1));
    }
    p.FillRect(cx + 48, cy - 4, w, cy + 4, CubeIndex(5, 5, 3));  // the light
}

}  // namespace

void AddSampleAtlasMovies(PageDataWriter& w) {
    w.templates.push_back(OnePanelTemplate(KwPage::BASE_PAGE, kAtlasMoviesTemplate, QMCSize(640, kPageHeight)));
    TemplateRecord snapshot =
        OnePanelTemplate(KwPage::CHILD_PAGE, kAtlasSnapshotTemplate,
                         QMCSize(kMoviesSnapshot.right - kMoviesSnapshot.left, kMoviesSnapshot.bottom - kMoviesSnapshot.top));
    snapshot.positionFlag = 1;
    snapshot.position = QMCPoint(kMoviesSnapshot.left, kMoviesSnapshot.top);
    snapshot.singleInstance = 1;
    snapshot.panels.front().type = KwPanel::OptionPanel;
    w.templates.push_back(snapshot);
    AddMoviesPage(w);
    AddSnapshotPage(w);
}

bool WriteSampleAtlasMoviesMedia(const std::string& dir) {
    const std::uint8_t white = CubeIndex(5, 5, 5);
    const std::uint8_t gold = CubeIndex(5, 4, 1);
    bool ok = true;

    // The cinema: a dark wall between red curtains, the marquee, frames
    // round the screen, the cartoon and the projector, the SNAPSHOT and
    // BACK boxes, and rows of seats.
    TitleBitmap room(640, kPageHeight, CubeIndex(1, 0, 1));
    for (int x = 0; x < 24; x += 6) {
        room.FillRect(x, 0, x + 4, kPageHeight, CubeIndex(4, 0, 0));
        room.FillRect(640 - x - 4, 0, 640 - x, kPageHeight, CubeIndex(4, 0, 0));
    }
    room.DrawText((640 - TitleBitmap::TextWidth("MOVIES", 4)) / 2, 12, "MOVIES", 4, gold);
    const struct {
        const SampleControl& at;
        const char* label;
    } frames[] = {{kMoviesScreen, "MOVIE"}, {kMoviesCartoon, "CARTOON"}, {kMoviesProjector, "PROJECTOR"}};
    for (const auto& f : frames) {
        room.FillRect(f.at.left - 6, f.at.top - 6, f.at.right + 6, f.at.bottom + 6, CubeIndex(0, 0, 0));
        room.FrameRect(f.at.left - 6, f.at.top - 6, f.at.right + 6, f.at.bottom + 6, 3, gold);
        room.DrawText(f.at.CentreX() - TitleBitmap::TextWidth(f.label, 1) / 2, f.at.top - 18, f.label, 1, white);
    }
    // The cartoon and the projector stand at their first frames, as the
    // page shows them before they play.
    const struct {
        const SampleControl& at;
        void (*draw)(int, TitleBitmap&);
    } stills[] = {{kMoviesCartoon, DrawCartoon}, {kMoviesProjector, DrawReel}};
    for (const auto& still : stills) {
        TitleBitmap frame(still.at.right - still.at.left, still.at.bottom - still.at.top, 255);
        still.draw(0, frame);
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x)
                if (frame.At(x, y) != 255) room.Set(still.at.left + x, still.at.top + y, frame.At(x, y));
    }
    room.DrawText(kMoviesProjector.CentreX() - TitleBitmap::TextWidth("CLICK TO SPIN", 1) / 2,
                  kMoviesProjector.bottom + 14, "CLICK TO SPIN", 1, white);
    // The movie's screen while no movie stands on it (before it plays, and
    // once a rewind, its end or a click that stops all media has taken it
    // off): the film's title card, so that a snapshot then keeps the card,
    // not a black screen.
    {
        const SampleControl& s = kMoviesScreen;
        room.FillRect(s.left, s.top, s.right, s.bottom, CubeIndex(0, 1, 3));
        room.FillCircle(s.CentreX(), s.top + 44, 26, CubeIndex(0, 2, 5));
        room.FillRect(s.CentreX() - 18, s.top + 34, s.CentreX() + 6, s.top + 52, CubeIndex(1, 4, 1));
        room.FrameRect(s.left + 4, s.top + 4, s.right - 4, s.bottom - 4, 1, CubeIndex(3, 3, 5));
        room.DrawText(s.CentreX() - TitleBitmap::TextWidth("THE GLOBE", 2) / 2, s.top + 80, "THE GLOBE", 2, white);
        room.DrawText(s.CentreX() - TitleBitmap::TextWidth("PRESS PLAY", 1) / 2, s.top + 100, "PRESS PLAY", 1, gold);
    }
    // Over SNAPSHOT: a playing movie stops as it does at any click that
    // stops all media, so the frame is kept by pausing first.
    const char* const pauseFirst[] = {"PAUSE THE MOVIE FIRST", "TO KEEP ITS FRAME"};
    for (int line = 0; line < 2; ++line)
        room.DrawText(kMoviesSnapshotBox.CentreX() - TitleBitmap::TextWidth(pauseFirst[line], 1) / 2,
                      kMoviesSnapshotBox.top - 30 + line * 12, pauseFirst[line], 1, white);
    const SampleControl& hint = kMoviesSeenBadge;
    room.DrawText(hint.CentreX() - TitleBitmap::TextWidth("CLICK THE SCREEN TO WATCH", 1) / 2, hint.CentreY() - 3,
                  "CLICK THE SCREEN TO WATCH", 1, white);
    // Under the cartoon's strip: a strip's PLAY while the other one's media
    // plays only stops that media; a second click plays.
    const char* const oneAtATime[] = {"ONE PLAYS AT A TIME", "PLAY STOPS THE OTHER", "THEN PLAY AGAIN TO START"};
    for (int line = 0; line < 3; ++line)
        room.DrawText(kMoviesCartoonStrip.CentreX() - TitleBitmap::TextWidth(oneAtATime[line], 1) / 2,
                      kMoviesCartoonStrip.bottom + 10 + line * 12, oneAtATime[line], 1, white);
    const struct {
        const SampleControl& at;
        const char* label;
        std::uint8_t colour;
    } boxes[] = {{kMoviesSnapshotBox, "SNAPSHOT", CubeIndex(0, 2, 3)}, {kMoviesBackBox, "BACK", CubeIndex(2, 2, 2)}};
    for (const auto& b : boxes) {
        room.FillRect(b.at.left, b.at.top, b.at.right, b.at.bottom, b.colour);
        room.FrameRect(b.at.left, b.at.top, b.at.right, b.at.bottom, 2, white);
        room.DrawText(b.at.CentreX() - TitleBitmap::TextWidth(b.label, 2) / 2, b.at.CentreY() - 7, b.label, 2, white);
    }
    for (int row = 0; row < 3; ++row) {
        const int y = 320 + row * 44;
        for (int x = 250 + (row % 2) * 18; x + 30 < 420; x += 40) {
            room.FillRect(x, y, x + 30, y + 30, CubeIndex(3, 0, 0));
            room.FillRect(x + 2, y + 20, x + 28, y + 30, CubeIndex(2, 0, 0));
        }
    }
    ok = room.Write(dir + "/movies.dib") && ok;

    // The badge over the hint once the movie has been seen to its end.
    const int badgeWidth = kMoviesSeenBadge.right - kMoviesSeenBadge.left;
    const int badgeHeight = kMoviesSeenBadge.bottom - kMoviesSeenBadge.top;
    TitleBitmap badge(badgeWidth, badgeHeight, gold);
    badge.FrameRect(0, 0, badgeWidth, badgeHeight, 2, white);
    badge.DrawText((badgeWidth - TitleBitmap::TextWidth("MOVIE SEEN", 2)) / 2, (badgeHeight - 14) / 2, "MOVIE SEEN", 2,
                   CubeIndex(1, 0, 1));
    ok = badge.Write(dir + "/mvseen.dib") && ok;

    // The snapshot's card: dark where the kept picture lies, the caption
    // below it.
    const int width = kMoviesSnapshot.right - kMoviesSnapshot.left;
    const int height = kMoviesSnapshot.bottom - kMoviesSnapshot.top;
    const int captionHeight = height - kMoviesSnapshotPictureHeight;
    TitleBitmap card(width, height, CubeIndex(0, 0, 0));
    card.FillRect(0, kMoviesSnapshotPictureHeight, width, height, CubeIndex(0, 2, 3));
    card.FrameRect(0, kMoviesSnapshotPictureHeight, width, height, 1, white);
    card.DrawText(6, kMoviesSnapshotPictureHeight + (captionHeight - 7) / 2, "SNAPSHOT - CLICK HERE TO CLOSE", 1,
                  white);
    ok = card.Write(dir + "/snapcap.dib") && ok;

    const int fw = kMoviesCartoon.right - kMoviesCartoon.left;
    const int fh = kMoviesCartoon.bottom - kMoviesCartoon.top;
    ok = WriteAniFile(ToneAnimation(kMoviesCartoonFrames, kMoviesCartoon.left, kMoviesCartoon.top, fw, fh, 520, DrawCartoon),
                      dir + "/mvtoon.ani") &&
         ok;
    ok = WriteAniFile(ToneAnimation(kMoviesReelFrames, 0, 0, kMoviesProjector.right - kMoviesProjector.left,
                                    kMoviesProjector.bottom - kMoviesProjector.top, 180, DrawReel),
                      dir + "/mvreel.ani") &&
         ok;
    return ok;
}

}  // namespace pwtools
