/*
 * Builds the ambient page into a PageDataWriter and writes the media it names.
 * AddAtlasActionsPages pushes a template holding a 640 by 440 display panel over a 640 by 20
 * navigation bar. It then sets page block 270 to a writer of the page's objects, whose click and
 * open handlers play random sounds, random animations and a chime, and send messages to the bell.
 * Every name an object shows or plays goes into the writer's string table through AddString. The
 * picture names built here match the files WritePictures and WriteAnimations produce.
 * WriteAtlasActionsMedia creates the amb folder first and stops at once if it cannot; after that
 * it attempts every file and returns false if any failed.
 */
#include "tools/lib/SampleAtlasActions.h"

#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "tools/lib/AniWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/TitleActionRecords.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

namespace {

// Samples per second of every generated sound, and the unit of their lengths: kRate / 8 is 1378
// samples, about an eighth of a second.
constexpr std::uint32_t kRate = 11025;

QMCRect RectOf(const SampleControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }

// A clickable area with the hand cursor and one on_click handler that runs the given actions in
// order.
PanelObjectRecord Hotspot(PageDataWriter& w, std::int32_t id, const SampleControl& at,
                          std::vector<ActionRecord> onClick) {
    HotspotRecord h;
    h.common = Common(w, id, RectOf(at), 1, "Hand");
    h.common.handlers = {HandlerRecord{KwEvt::on_click, std::move(onClick)}};
    return HotspotObject(h);
}

// The picture names are the stem plus "up" and "dn", so "ring" names ringup and ringdn, the two
// files WritePictures draws for that button.
PanelObjectRecord Button(PageDataWriter& w, std::int32_t id, const SampleControl& at, const char* picture,
                         std::vector<ActionRecord> onClick, std::uint32_t style = 0) {
    ButtonRecord b;
    b.common = Common(w, id, RectOf(at), 2, "Hand");
    b.common.style = style;
    b.common.handlers = {HandlerRecord{KwEvt::on_click, std::move(onClick)}};
    b.up = w.AddString(std::string(picture) + "up");
    b.down = w.AddString(std::string(picture) + "dn");
    return ButtonObject(b);
}

// Takes a string reference for each of the three ambient sound names and hands them to an action
// that plays one of them at random.
ActionRecord AmbientSound(PageDataWriter& w) {
    std::vector<std::uint32_t> refs;
    for (const char* name : kAmbientSounds) refs.push_back(w.AddString(name));
    return PlayRandomWaveRecord(refs);
}

// One of the two flyer animations, bird or bat, at one of four fixed points.
ActionRecord IdleBird() {
    return PlayRandomOffsetPicsRecord({"\\amb\\bird", "\\amb\\bat"},
                                      {QMCPoint(40, 80), QMCPoint(170, 66), QMCPoint(280, 110), QMCPoint(110, 150)});
}

// ---- media -------------------------------------------------------------------

// A short noise generator, the same every build.
struct Noise {
    // The fixed seed gives the same sequence, and so the same wind sound, on every run.
    std::uint32_t state = 12345;
    double Next() {
        // A linear congruential step; the unsigned multiply wraps modulo 2^32 by the language's
        // rules.
        state = state * 1103515245u + 12345u;
        // Bits 16 to 30 give 0 to 32767. Dividing by 16384 and subtracting 1 maps them from -1.0
        // up to just under 1.0 (32767 gives 0.99994).
        return static_cast<double>((state >> 16) & 0x7FFF) / 16384.0 - 1.0;
    }
};

// Six chirps, each 1378 samples of tone followed by 1102 samples of silence, 14880 samples in all.
Samples Birds() {
    Samples out;
    for (int chirp = 0; chirp < 6; ++chirp) {
        // The chirps cycle through base pitches of 2200, 2500 and 2800 Hz, so chirps 3 to 5 repeat
        // chirps 0 to 2.
        const double base = 2200 + 300 * (chirp % 3);
        for (std::uint32_t i = 0; i < kRate / 8; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // The pitch climbs 9000 Hz per second, about 1125 Hz over one chirp.
            const double f = base + 9000 * t;
            // The sin(pi·8t) envelope is zero at both ends of the chirp and peaks at t = 1/16 s,
            // so each chirp fades in and out. The peak of 9000 stays inside the int16 range.
            out.push_back(static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * f * t) * std::sin(M_PI * t * 8)));
        }
        out.insert(out.end(), kRate / 10, 0);
    }
    return out;
}

// About one and a half seconds of filtered noise that swells and fades.
Samples Wind() {
    Samples out;
    Noise noise;
    double smooth = 0;
    // 11025 * 3 / 2 is 16537 samples after integer division.
    const std::uint32_t n = kRate * 3 / 2;
    for (std::uint32_t i = 0; i < n; ++i) {
        // A one-pole low-pass with factor 0.08 softens the noise. Each step moves smooth part of
        // the way towards a value in [-1, 1), so smooth stays in that range.
        smooth += (noise.Next() - smooth) * 0.08;
        // The swell rises from 0.4 at the start to 1.0 halfway, then falls back to 0.4, so the
        // sound never drops to silence.
        const double swell = 0.4 + 0.6 * std::sin(M_PI * i / n);
        // With |smooth| below 1 and the swell at most 1, the sample stays under 30000 and fits
        // int16.
        out.push_back(static_cast<std::int16_t>(30000 * smooth * swell));
    }
    return out;
}

// Eight drops back to back, each 1837 samples (kRate / 6) long, with no gap between them.
Samples Water() {
    Samples out;
    for (int drop = 0; drop < 8; ++drop) {
        // The (drop * 5) % 7 step scatters the pitches: drops 0 to 3 give 500, 950, 770 and 590
        // Hz.
        const double f = 500 + 90 * ((drop * 5) % 7);
        for (std::uint32_t i = 0; i < kRate / 6; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // exp(-25t) falls to about 0.015 by the drop's end at t ≈ 0.167 s, while the (1 + 3t)
            // term lifts the pitch as the drop decays.
            out.push_back(static_cast<std::int16_t>(10000 * std::exp(-t * 25) * std::sin(2 * M_PI * f * (1 + 3 * t) * t)));
        }
    }
    return out;
}

// A bird (or bat) with its wings up or down.
void DrawFlyer(TitleBitmap& p, int k, std::uint8_t colour) {
    // The body sits at the centre of the 60 by 40 picture, (30, 20).
    const int cx = kAmbientBirdWidth / 2;
    const int cy = kAmbientBirdHeight / 2;
    // On even frames the wings slope up towards 12 pixels above the body; on odd frames they slope
    // down towards 10 below. Played in turn, the frames flap.
    const int lift = (k % 2 == 0) ? -12 : 10;
    p.FillCircle(cx, cy, 5, colour);
    // Each wing is 24 one-pixel columns that leave the body 3 or 4 pixels out and slope by lift *
    // i / 24. The tips reach about 27 pixels from the centre, inside the 60-pixel width.
    for (int i = 0; i < 24; ++i) {
        const int y = cy + lift * i / 24;
        p.FillRect(cx - 4 - i, y - 1, cx - 3 - i, y + 2, colour);
        p.FillRect(cx + 3 + i, y - 1, cx + 4 + i, y + 2, colour);
    }
}

// Each WriteAniFile result is combined after the call, so all five files are attempted and the
// result is false if any failed.
bool WriteAnimations(const std::string& amb) {
    const int fw = kAmbientFrame.right - kAmbientFrame.left;
    const int fh = kAmbientFrame.bottom - kAmbientFrame.top;
    const std::uint8_t sea = CubeIndex(0, 2, 4);
    const std::uint8_t sky = CubeIndex(2, 4, 5);
    const std::uint8_t night = CubeIndex(0, 0, 1);
    const std::uint8_t white = CubeIndex(5, 5, 5);
    bool ok = true;
    // A fish leaping over the sea.
    ok = WriteAniFile(ToneAnimation(12, kAmbientFrame.left, kAmbientFrame.top, fw, fh, 440,
                                [&](int k, TitleBitmap& p) {
                                    p.FillRect(0, 0, fw, fh, sky);
                                    p.FillRect(0, fh * 2 / 3, fw, fh, sea);
                                    // With fw = 180, x runs from 20 at k = 0 to 160 at k = 11.
                                    const int x = 20 + k * (fw - 40) / 11;
                                    const double t = std::sin(M_PI * k / 11);
                                    // The leap is a half sine: t is 0 at k = 0 and at k = 11, and
                                    // near 0.99 at k = 5 and 6. At the peak the fish is about 69
                                    // pixels above the waterline at y = 93.
                                    const int y = fh * 2 / 3 - static_cast<int>(t * 70);
                                    p.FillCircle(x, y, 10, CubeIndex(5, 3, 0));
                                    p.FillCircle(x - 10, y, 6, CubeIndex(5, 3, 0));
                                }),
                      amb + "/fish.ani") &&
         ok;
    // A cloud drifting across the sky.
    ok = WriteAniFile(ToneAnimation(12, kAmbientFrame.left, kAmbientFrame.top, fw, fh, 330,
                                [&](int k, TitleBitmap& p) {
                                    p.FillRect(0, 0, fw, fh, sky);
                                    // The cloud's centre moves from x = 0 at k = 0 to x = 180 at k
                                    // = 11.
                                    const int x = k * fw / 11;
                                    for (int dx : {-20, 0, 20}) p.FillCircle(x + dx, 60, dx == 0 ? 24 : 16, white);
                                }),
                      amb + "/cloud.ani") &&
         ok;
    // Stars coming out at night.
    ok = WriteAniFile(ToneAnimation(12, kAmbientFrame.left, kAmbientFrame.top, fw, fh, 660,
                                [&](int k, TitleBitmap& p) {
                                    p.FillRect(0, 0, fw, fh, night);
                                    // Frame k draws stars 0 to k, so each frame adds one star. The
                                    // moduli 150 and 110 keep each centre at least 15 pixels in
                                    // from the edges; star 1, for example, lands at (112, 83).
                                    for (int s = 0; s <= k; ++s)
                                        p.FillCircle(15 + (s * 97) % (fw - 30), 15 + (s * 61 + s * s * 7) % (fh - 30),
                                                     2 + s % 3, CubeIndex(5, 5, 3));
                                }),
                      amb + "/star.ani") &&
         ok;
    // The idle flyers: see-through around them.
    ok = WriteAniFile(ToneAnimation(8, 0, 0, kAmbientBirdWidth, kAmbientBirdHeight, 880,
                                [](int k, TitleBitmap& p) { DrawFlyer(p, k, CubeIndex(0, 0, 0)); }),
                      amb + "/bird.ani") &&
         ok;
    // The bat is the bird's shape drawn in another colour.
    ok = WriteAniFile(ToneAnimation(8, 0, 0, kAmbientBirdWidth, kAmbientBirdHeight, 990,
                                [](int k, TitleBitmap& p) { DrawFlyer(p, k, CubeIndex(3, 0, 2)); }),
                      amb + "/bat.ani") &&
         ok;
    return ok;
}

// The page picture is 640 by 440, the size of the display panel and of the bitmap object that
// shows it.
bool WritePictures(const std::string& dir) {
    const std::uint8_t white = CubeIndex(5, 5, 5);
    const std::uint8_t dark = CubeIndex(0, 0, 0);
    TitleBitmap page(640, 440, CubeIndex(2, 4, 5));
    // Sky over green hills, a pond, a bell on its post, the frame.
    page.FillCircle(560, 420, 260, CubeIndex(0, 3, 0));
    page.FillCircle(120, 470, 280, CubeIndex(1, 4, 1));
    page.FillRect(0, 240, 640, 440, CubeIndex(1, 4, 1));
    page.FillCircle(90, 60, 28, CubeIndex(5, 5, 2));
    page.DrawText((640 - TitleBitmap::TextWidth("AMBIENT", 5)) / 2, 10, "AMBIENT", 5, white);
    const SampleControl& pond = kAmbientPond;
    // The pond is a rectangle inset 20 pixels at each side, with a circle of half its height (50)
    // at each inset end, giving it rounded ends.
    page.FillRect(pond.left + 20, pond.top, pond.right - 20, pond.bottom, CubeIndex(0, 2, 4));
    page.FillCircle(pond.left + 20, pond.CentreY(), (pond.bottom - pond.top) / 2, CubeIndex(0, 2, 4));
    page.FillCircle(pond.right - 20, pond.CentreY(), (pond.bottom - pond.top) / 2, CubeIndex(0, 2, 4));
    page.DrawText(pond.left + 70, pond.CentreY() - 7, "POND", 3, white);
    const SampleControl& bell = kAmbientBell;
    // A bell hung from a bracket on its post: a dome flaring to a rim.
    const int cx = bell.CentreX();
    const std::uint8_t brass = CubeIndex(5, 4, 0);
    page.FillRect(bell.right - 14, bell.top, bell.right - 8, bell.bottom, CubeIndex(2, 1, 0));
    page.FillRect(cx, bell.top, bell.right - 8, bell.top + 6, CubeIndex(2, 1, 0));
    page.FillCircle(cx, bell.top + 24, 14, brass);
    // Below the dome, 26 rows widen with the square of the row: the half-width is 14 at row 0 and
    // 29 at row 25 (14 + 625 / 40).
    for (int row = 0; row < 26; ++row) {
        const int half = 14 + row * row / 40;
        page.FillRect(cx - half, bell.top + 24 + row, cx + half, bell.top + 25 + row, brass);
    }
    // The rim, 64 pixels wide, sits directly under the last flared row, with the clapper below it.
    page.FillRect(cx - 32, bell.top + 50, cx + 32, bell.top + 55, CubeIndex(4, 3, 0));
    page.FillCircle(cx, bell.top + 60, 6, dark);
    const SampleControl& frame = kAmbientFrame;
    page.FillRect(frame.left, frame.top, frame.right, frame.bottom, CubeIndex(4, 5, 5));
    page.FrameRect(frame.left - 8, frame.top - 8, frame.right + 8, frame.bottom + 8, 8, CubeIndex(3, 2, 0));
    page.DrawText(frame.left + 22, frame.CentreY() - 7, "CLICK ME", 3, CubeIndex(1, 1, 3));
    page.DrawText(kAmbientSky.left + 150, kAmbientSky.top + 10, "CLICK THE SKY", 2, white);
    bool ok = page.Write(dir + "/ambient.dib");
    // The buttons, up and pressed.
    const struct {
        const char* name;
        const char* label;
        const SampleControl& at;
        std::uint8_t fill;
    } buttons[] = {
        {"ring", "RING", kAmbientRing, CubeIndex(4, 3, 0)},      {"quiet", "QUIET", kAmbientQuiet, CubeIndex(1, 2, 4)},
        {"loud", "LOUD", kAmbientLoud, CubeIndex(4, 1, 1)},      {"amb", "AMBIENT>", kAmbientLink, CubeIndex(0, 3, 2)},
    };
    // Each button gets two pictures named by its stem plus "up" and "dn", matching the names
    // Button builds.
    for (const auto& b : buttons) {
        const int width = b.at.right - b.at.left;
        const int height = b.at.bottom - b.at.top;
        for (const auto& [suffix, dim] : {std::pair<const char*, int>{"up", 0}, std::pair<const char*, int>{"dn", 1}}) {
            TitleBitmap pic(width, height, b.fill);
            // The pressed picture is filled dark over the button colour; both pictures share the
            // white border and the centred label.
            if (dim != 0) pic.FillRect(0, 0, width, height, dark);
            pic.FrameRect(0, 0, width, height, 3, white);
            pic.DrawText((width - TitleBitmap::TextWidth(b.label, 2)) / 2, (height - 14) / 2, b.label, 2, white);
            ok = pic.Write(dir + "/" + b.name + suffix + ".dib") && ok;
        }
    }
    return ok;
}

}  // namespace

void AddAtlasActionsPages(PageDataWriter& w) {
    // Template 70: the page's panel over the sample's navigation bar.
    TemplateRecord t;
    t.id = kAtlasAmbientTemplateId;
    t.size = PageAreaSize();
    // The two ids name the panel definitions below: 1 is the display panel, and 2 is the
    // navigation bar under it at y = 440.
    t.panelIds = {1, 2};
    PanelRecord display;
    display.id = 1;
    display.colour = QMCColour(0, 0, 128);
    display.size = QMCSize(640, 440);
    PanelRecord bar;
    bar.id = 2;
    // With the flag set, the definition carries the value, which gives the 23-byte form of the
    // panel definition.
    bar.valueFlag = 1;
    bar.value = static_cast<std::uint32_t>(kSampleNavBarBlock);  // the navigation bar's record
    bar.size = QMCSize(640, 20);
    bar.position = QMCPoint(0, 440);
    t.panels = {display, bar};
    w.templates.push_back(t);

    PanelInstanceRecord panel;
    // The id keys this record to definition 1, the display panel.
    panel.id = 1;
    BitmapRecord picture;
    picture.common = Common(w, 1, QMCRect(0, 0, 640, 440), 0, nullptr);
    picture.image = w.AddString("ambient");
    // The three names match the animations written into the amb folder.
    const ActionRecord chooseAnimation = PlayRandomPicsRecord({"\\amb\\fish", "\\amb\\cloud", "\\amb\\star"});
    // The object ids are 1 to 4, 7 for the bell and 8 to 11 for the buttons. RING sends both
    // message forms to object 7 on panel 1 of this page, the bell hotspot, whose own click plays
    // the chime.
    panel.objects = {
        BitmapObject(picture),
        Hotspot(w, 2, kAmbientSky, {IdleBird()}),
        Hotspot(w, 3, kAmbientFrame, {chooseAnimation}),
        Hotspot(w, 4, kAmbientPond, {AmbientSound(w)}),
        Hotspot(w, kAmbientBellId, kAmbientBell, {PlayNavSoundRecord("\\chime")}),
        Button(w, 8, kAmbientRing, "ring",
               {SendMessageExRecord(kAtlasAmbientPageId, 1, kAmbientBellId, 1),
                SendMessageIntRecord(kAtlasAmbientPageId, 1, kAmbientBellId, 1)}),
        Button(w, 9, kAmbientQuiet, "quiet", {SetAmbientVolumeRecord(kAmbientQuietVolume, kAmbientQuietVolume)}),
        Button(w, 10, kAmbientLoud, "loud", {SetAmbientVolumeRecord(kAmbientLoudVolume, kAmbientLoudVolume)}),
        // BACK: the whoosh, and back the way the user came, to the sound
        // page (a change to it would stand after this page in the history,
        // and the sound page's BACK would lead round here again).
        Button(w, 11, kSampleBackButton, "back", {PlayNavSoundRecord("\\nswhsh1s"), NavControlRecord(w, 23)},
               kSampleWayOutStyle),
    };
    // Opening the page plays a random ambient sound and shows a flyer, the same actions the pond
    // and sky clicks run.
    panel.handlers = {HandlerRecord{KwEvt::on_open, {AmbientSound(w), IdleBird()}}};
    PageRecord page;
    page.templateId = kAtlasAmbientTemplateId;
    page.name = w.AddString("ambient");
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    // The lambda holds its own copy of the page, so the record lives on after this function
    // returns, until the writer runs it.
    w.SetBlock(static_cast<std::int32_t>(kAtlasAmbientPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

PanelObjectRecord AtlasActionsLink(PageDataWriter& w, std::int32_t id) {
    // Placed on the sound page, this button changes to page 270 and uses the amb pictures drawn
    // along with this page's buttons.
    return Button(w, id, kAmbientLink, "amb", {ChangePageAction(kAtlasAmbientPageId, 0)}, kSampleWayOutStyle);
}

bool WriteAtlasActionsMedia(const std::string& dir) {
    const std::string amb = dir + "/amb";
    std::error_code ec;
    // The error-code form reports a failure in ec instead of throwing, and nothing is written when
    // the folder cannot be made.
    std::filesystem::create_directories(amb, ec);
    if (ec) return false;
    // The page and button pictures go in the data folder itself; the sounds and animations go in
    // amb.
    bool ok = WritePictures(dir);
    ok = WriteBytes(amb + "/birds.wav", PcmWaveFile(1, kRate, 8, Birds())) && ok;
    ok = WriteBytes(amb + "/wind.wav", PcmWaveFile(1, kRate, 8, Wind())) && ok;
    ok = WriteBytes(amb + "/water.wav", PcmWaveFile(1, kRate, 8, Water())) && ok;
    // WriteAnimations is called before && ok, so it runs even after earlier failures.
    return WriteAnimations(amb) && ok;
}

}  // namespace pwtools
