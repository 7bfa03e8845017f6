// The main road end to end: the sample title built by the build, the real
// pw32 started headless with a replay that clicks through its linked pages,
// and every screenshot compared with the page as our own renderer made it:
// the sample builder's page picture with its two button pictures on it,
// index for index, the screenshot's palette entry for entry, and a stored
// hash of the content indexes (the goldens, checked by eye once).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/QMCByteOrder.h"
#include "tests/program/ProgramShots.h"
#include "tests/support/PrintTools.h"

namespace {

using namespace pwtest;

constexpr int kWidth = 640;
constexpr int kContentHeight = 440;

void Stamp(Picture& target, const Picture& source, int left, int top) {
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            target.indexes[static_cast<std::size_t>(top + y) * target.width + left + x] = source.At(x, y);
}

// Page n as it must look: its picture, the Next and Back buttons up.
Picture ExpectedPage(int n) {
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    Picture page = ReadDib(data / ("page" + std::to_string(n) + ".dib"));
    if (page.width != kWidth || page.height != kContentHeight) return Picture();
    Stamp(page, ReadDib(data / "nextup.dib"), 520, 380);
    Stamp(page, ReadDib(data / "backup.dib"), 10, 380);
    return page;
}

// FNV-1a over the content rows of the shot (the client area's first 440 rows).
std::uint32_t ContentHash(const Picture& shot, int top) {
    std::uint32_t h = 2166136261u;
    for (int y = top; y < top + kContentHeight; ++y)
        for (int x = 0; x < kWidth; ++x) h = (h ^ shot.At(x, y)) * 16777619u;
    return h;
}

TEST(PagesEndToEnd, ClickingThroughTheSampleTitleShowsEachPageAsRendered) {
    const fs::path dir = fs::temp_directory_path() / ("pw_pages_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Next on pages 1 to 8 (zoom, the four slides, dissolve, barn door, none
    // back to the start), then Back from page 1 (to page 8, the page before
    // it) and HOME.
    const std::vector<int> expectedPages = {1, 2, 3, 4, 5, 6, 7, 8, 1, 8, 1};
    {
        std::ofstream r(dir / "walk.replay");
        r << "wait 600\nshot s0.png\n";
        for (int i = 1; i <= 8; ++i) r << "click 575 405\nwait 1600\nshot s" << i << ".png\n";
        r << "click 65 405\nwait 600\nshot s9.png\n";
        r << "click 320 200\nwait 600\nshot s10.png\nquit\n";
    }
    std::string output;
    const int code = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " + (dir / "walk.replay").string() +
                                 " --shots " + dir.string(),
                             output);
    ASSERT_EQ(code, 0) << output;

    // The goldens: hashes of each page's content as first shown, looked at.
    const std::uint32_t goldens[9] = {0,          0xf08102c7, 0xe7cd429a, 0xb32c9ec8, 0x7e5751db,
                                      0x96fcc0e8, 0x2084166f, 0x0ddd8747, 0x9dbcdecd};
    int contentTop = -1;
    for (std::size_t i = 0; i < expectedPages.size(); ++i) {
        SCOPED_TRACE("shot " + std::to_string(i) + ", page " + std::to_string(expectedPages[i]));
        std::string name(1, 's');
        name += std::to_string(i);
        name += ".png";
        const Picture shot = ReadShot(dir / name);
        ASSERT_EQ(shot.width, kWidth);
        ASSERT_EQ(shot.height, 480);
        const Picture expected = ExpectedPage(expectedPages[i]);
        ASSERT_EQ(expected.width, kWidth);
        const int top = FindContentTop(shot, expected);
        ASSERT_GE(top, 0) << "the page's picture is not on the screen";
        if (contentTop < 0) contentTop = top;
        EXPECT_EQ(top, contentTop);
        // The screen's palette is the title palette the pictures were made in.
        for (int c = 10; c < 246; ++c) EXPECT_EQ(shot.palette[c], expected.palette[c]) << "palette entry " << c;
        EXPECT_EQ(ContentHash(shot, top), goldens[expectedPages[i]]);
    }
    fs::remove_all(dir);
}

// Reads a file through ImageMagick as RGB rows; empty on failure.
std::vector<std::uint8_t> MagickRgb(const fs::path& path, int* width, int* height) {
    std::string size;
    const std::string identify = "identify -format '%w %h' '" + path.string() + "' 2>/dev/null";
    FILE* p = popen(identify.c_str(), "r");
    if (p == nullptr) return {};
    std::array<char, 64> buf{};
    const std::size_t n = fread(buf.data(), 1, buf.size() - 1, p);
    pclose(p);
    if (std::sscanf(std::string(buf.data(), n).c_str(), "%d %d", width, height) != 2) return {};
    const fs::path raw = path.string() + ".rgb";
    if (std::system(("convert '" + path.string() + "' -depth 8 'rgb:" + raw.string() + "'").c_str()) != 0) return {};
    return ReadBytes(raw);
}

int RunTool(const std::string& command, std::string& output) {
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return -1;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
    return pclose(p);
}

TEST(PagesEndToEnd, PrintAndCopyOnTheStartPageGiveItsPictureAsPdfAndOnTheClipboard) {
    const fs::path dir = fs::temp_directory_path() / ("pw_print_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream r(dir / "print.replay");
        r << "wait 600\ncommand 1901\nwait 400\ncommand 1903\nwait 200\nclip page1.bmp\nquit\n";
    }
    std::string output;
    const int code = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " +
                                 (dir / "print.replay").string() + " --shots " + dir.string(),
                             output);
    ASSERT_EQ(code, 0) << output;
    const Picture expected = ExpectedPage(1);
    ASSERT_EQ(expected.width, kWidth);
    const auto rgbAt = [&](int x, int y) {
        const auto& c = expected.palette[expected.At(x, y)];
        return std::array<std::uint8_t, 3>{c[0], c[1], c[2]};
    };

    // The clipboard: the page's panels (the content, the 20-row title bar
    // below it) with the notice band below them.
    int w = 0;
    int h = 0;
    const std::vector<std::uint8_t> clip = MagickRgb(dir / "page1.bmp", &w, &h);
    ASSERT_EQ(w, kWidth) << output;
    ASSERT_EQ(h, kContentHeight + 20 + 40);
    ASSERT_EQ(clip.size(), static_cast<std::size_t>(w) * h * 3);
    int differing = 0;
    for (int y = 0; y < kContentHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &clip[(static_cast<std::size_t>(y) * w + x) * 3];
            differing += std::array<std::uint8_t, 3>{p[0], p[1], p[2]} != rgbAt(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);

    // The printed page: one page, the picture (with the notice drawn below
    // it) across its width but the printer's margins (a quarter of an inch
    // each, 10 pixels at 40 dpi), from the printable area's corner.
    const fs::path pdf = dir / "PW32 World Atlas.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << output;
    std::string info;
    ASSERT_EQ(RunTool("pdfinfo '" + pdf.string() + "'", info), 0);
    const std::size_t pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pagesAt + 6), 1) << info;
    std::string text;
    ASSERT_EQ(RunTool("pdftoppm -r 40 -singlefile -png '" + pdf.string() + "' '" + (dir / "printed").string() + "'", text), 0);
    int pw = 0;
    int ph = 0;
    const std::vector<std::uint8_t> page = MagickRgb(dir / "printed.png", &pw, &ph);
    ASSERT_FALSE(page.empty());
    const int margin = 10;
    const double scale = static_cast<double>(pw - 2 * margin) / kWidth;
    int samples = 0;
    differing = 0;
    for (int y = 3; y < kContentHeight - 3; y += 17) {
        for (int x = 3; x < kWidth - 3; x += 17) {
            const auto c = rgbAt(x, y);
            if (rgbAt(x - 2, y) != c || rgbAt(x + 2, y) != c || rgbAt(x, y - 2) != c || rgbAt(x, y + 2) != c) continue;
            ++samples;
            const int px = margin + static_cast<int>((x + 0.5) * scale);
            const int py = margin + static_cast<int>((y + 0.5) * scale);
            const std::uint8_t* p = &page[(static_cast<std::size_t>(py) * pw + px) * 3];
            const auto rgb = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
                return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
            };
            differing += NearColour(rgb(p[0], p[1], p[2]), rgb(c[0], c[1], c[2])) ? 0 : 1;
        }
    }
    EXPECT_GT(samples, 100);
    EXPECT_EQ(differing, 0);
    fs::remove_all(dir);
}

// The index page from the navigation bar: the list of the sample's index
// file on its own background, a press on an entry and the keys move the
// selection (the list scrolls to keep it in view), Enter opens its page.
TEST(PagesEndToEnd, TheIndexListScrollsByKeysAndEnterOpensTheEntrysPage) {
    const fs::path dir = fs::temp_directory_path() / ("pw_index_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream r(dir / "index.replay");
        r << "wait 600\nclick 590 470\nwait 800\nshot i0.png\n";
        r << "click 100 120\nwait 200\nkey DOWN\nkey DOWN\nkey NEXT\nwait 300\nshot i1.png\n";
        r << "key RETURN\nwait 1600\nshot i2.png\nquit\n";
    }
    std::string output;
    const int code = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " +
                                 (dir / "index.replay").string() + " --shots " + dir.string(),
                             output);
    ASSERT_EQ(code, 0) << output;
    const Picture first = ReadShot(dir / "i0.png");
    const Picture moved = ReadShot(dir / "i1.png");
    const Picture opened = ReadShot(dir / "i2.png");
    ASSERT_EQ(first.width, kWidth);
    ASSERT_EQ(moved.width, kWidth);
    // The entry selected ("Page 2") opens page 2, shown as the walk through
    // shows it.
    const Picture shown = ExpectedPage(2);
    const int top = FindContentTop(opened, shown);
    ASSERT_GE(top, 0) << "Enter did not open the selected entry's page";
    EXPECT_EQ(ContentHash(opened, top), 0xe7cd429au);

    // The list (40..400 wide) on its cream background.
    auto colour = [](const Picture& p, int x, int y) { return p.palette[p.At(x, y)]; };
    const std::array<std::uint8_t, 3> cream = {255, 255, 204};
    const std::array<std::uint8_t, 3> navy = {0, 0, 128};
    EXPECT_EQ(colour(first, 390, top + 100), cream);
    // Rows of the list: the selected one is filled with its style's text
    // colour (navy) across the list; its text is drawn highlighted over it.
    auto selectedBand = [&](const Picture& p) {
        for (int y = top + 70; y < top + 370; ++y) {
            bool band = true;
            for (int x = 200; x < 390 && band; ++x) band = colour(p, x, y) == navy;
            if (band) return y;
        }
        return -1;
    };
    // The list chooses its first entry as the page opens (the edit box
    // shows it, marked whole, and has the keyboard): its top row.
    const int opening = selectedBand(first);
    EXPECT_GE(opening, top + 70);
    EXPECT_LT(opening, top + 100);
    const int band = selectedBand(moved);
    ASSERT_GT(band, top + 300) << "Page Down leaves the selection at the bottom of the view";
    // The view scrolled: its first rows differ from the first shot's.
    bool differs = false;
    for (int y = top + 70; y < top + 90 && !differs; ++y)
        for (int x = 40; x < 200 && !differs; ++x) differs = first.At(x, y) != moved.At(x, y);
    EXPECT_TRUE(differs);
    // The goldens of the two list shots, looked at (the edit box beside the
    // list shows the entry selected, a paragraph says how to use it, and the
    // HELP and MAP> links are under the list; the scroll bar's arrows
    // point up and down).
    EXPECT_EQ(ContentHash(first, top), 0xb15c1ffdu);
    EXPECT_EQ(ContentHash(moved, top), 0xbe5b69fdu);
    fs::remove_all(dir);
}

// The index names the sample's pages and the atlas's places, each opening
// its own page (tools/sample/index.replay): "Page 5" opens page 5, whose
// NEXT leads on to page 6; <BACK goes back the way the user came, to page
// 5 and then to the index, where "Ken" selects Kenya and Enter opens the
// fact file at Kenya's card.
TEST(PagesEndToEnd, AnIndexEntryOpensItsPageAndBackGoesBackTheWayTheUserCame) {
    const fs::path dir = fs::temp_directory_path() / ("pw_index_back_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string output;
    const int code = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " PW_SOURCE_DIR
                                 "/tools/sample/index.replay --shots " + dir.string(),
                             output);
    ASSERT_EQ(code, 0) << output;
    // The linked pages as the walk through shows them (their goldens).
    const struct {
        const char* shot;
        int page;
        std::uint32_t golden;
    } pages[] = {
        {"index-page5.png", 5, 0x96fcc0e8u},
        {"index-page6.png", 6, 0x2084166fu},
        {"index-back-page5.png", 5, 0x96fcc0e8u},
    };
    for (const auto& p : pages) {
        const Picture shot = ReadShot(dir / p.shot);
        ASSERT_EQ(shot.width, kWidth) << p.shot;
        const int top = FindContentTop(shot, ExpectedPage(p.page));
        ASSERT_GE(top, 0) << p.shot << ": page " << p.page << " is not on the screen";
        EXPECT_EQ(ContentHash(shot, top), p.golden) << p.shot;
    }
    // The index, back where the user left it (its list from the top, its
    // first entry chosen and in the edit box); "Ken" typed after a click in
    // the box and Kenya selected; Kenya's fact card with its STICKER. The
    // goldens, looked at.
    const struct {
        const char* shot;
        std::uint32_t golden;
    } screens[] = {
        {"index-back.png", 0x76c4113au},
        {"index-kenya-typed.png", 0xaf12397eu},
        {"index-kenya.png", 0xb127e506u},
    };
    for (const auto& s : screens)
        EXPECT_EQ(ShotHash(dir / s.shot), s.golden) << s.shot << std::hex << " 0x" << ShotHash(dir / s.shot);
    fs::remove_all(dir);
}

// A name clicked in the index's list goes into the edit box; a click in
// the box then empties it, so that what is typed starts a new search
// (tools/sample/index-search.replay): "Ri" after Argentina finds Riverton,
// and Enter opens the place, not Norway ("ArgentinaRi" would find Bergen).
TEST(PagesEndToEnd, AClickInTheIndexBoxAfterANameStartsANewSearch) {
    const fs::path dir = fs::temp_directory_path() / ("pw_index_search_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string output;
    const int code = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " PW_SOURCE_DIR
                                 "/tools/sample/index-search.replay --shots " + dir.string(),
                             output);
    ASSERT_EQ(code, 0) << output;
    const Picture chosen = ReadShot(dir / "search-chosen.png");
    const Picture emptied = ReadShot(dir / "search-emptied.png");
    const Picture opened = ReadShot(dir / "search-riverton.png");
    ASSERT_EQ(opened.width, kWidth);
    constexpr int top = 20;
    // The box (440..600, 70..100) held Argentina; the click left it bare,
    // as its picture is with the keyboard.
    const Picture box = ReadDib(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "editbox.dib");
    ASSERT_EQ(box.width, 160);
    auto showsBareBox = [&box](const Picture& shot) {
        // Right of the caret's place at the box's left.
        for (int y = 2; y < box.height - 2; ++y)
            for (int x = 8; x < box.width - 2; ++x)
                if (shot.palette[shot.At(440 + x, top + 70 + y)] != box.palette[box.At(x, y)]) return false;
        return true;
    };
    EXPECT_FALSE(showsBareBox(chosen));
    EXPECT_TRUE(showsBareBox(emptied));
    // Riverton opened: its picture above its bottom band.
    const Picture place = ReadDib(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "place1.dib");
    ASSERT_EQ(place.width, kWidth);
    bool same = true;
    for (int y = 0; y < 390 && same; ++y)
        for (int x = 0; x < kWidth && same; ++x)
            same = opened.palette[opened.At(x, top + y)] == place.palette[place.At(x, y)];
    EXPECT_TRUE(same) << "Enter did not open Riverton";
    fs::remove_all(dir);
}

// The index list's scroll bar: two presses on its down arrow move the list
// two lines, a drag of the thumb to the bottom shows the last entries.
// Then the MAP link: the large map in its scrolly panel, and a drag of the
// locator's frame scrolls the map to the place the frame shows.
TEST(PagesEndToEnd, TheScrollBarMovesTheListAndTheLocatorScrollsTheMap) {
    const fs::path dir = fs::temp_directory_path() / ("pw_scroll_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // Screen points: the client area starts 20 rows down.
        std::ofstream r(dir / "scroll.replay");
        r << "wait 600\nclick 590 470\nwait 800\nshot s0.png\n";
        r << "click 420 388\nwait 100\nclick 420 388\nwait 300\nshot s1.png\n";
        r << "press 420 140\nmove 420 200\nmove 420 420\nrelease 420 420\nwait 300\nshot s2.png\n";
        r << "click 520 425\nwait 1200\nshot m0.png\n";
        r << "press 480 100\nmove 510 120\nmove 540 140\nrelease 540 140\nwait 500\nshot m1.png\nquit\n";
    }
    std::string output;
    const int code = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " +
                                 (dir / "scroll.replay").string() + " --shots " + dir.string(),
                             output);
    ASSERT_EQ(code, 0) << output;
    const Picture s0 = ReadShot(dir / "s0.png");
    const Picture s1 = ReadShot(dir / "s1.png");
    const Picture s2 = ReadShot(dir / "s2.png");
    const Picture m0 = ReadShot(dir / "m0.png");
    const Picture m1 = ReadShot(dir / "m1.png");
    ASSERT_EQ(s0.width, kWidth);
    ASSERT_EQ(m1.width, kWidth);
    constexpr int top = 20;
    // The list's rows are 16 pixels: after two lines down, the third row of
    // the first shot is the first row of the second.
    auto same = [](const Picture& a, int ay, const Picture& b, int by, int rows) {
        for (int y = 0; y < rows; ++y)
            for (int x = 40; x < 400; ++x)
                if (a.At(x, ay + y) != b.At(x, by + y)) return false;
        return true;
    };
    EXPECT_TRUE(same(s0, top + 76 + 32, s1, top + 76, 16 * 10));
    EXPECT_FALSE(same(s0, top + 76, s1, top + 76, 16));
    // The thumb follows: its picture (dark frame) starts lower in each shot.
    // (the thumb's frame has the colour of the up arrow's frame)
    auto thumbTop = [](const Picture& p) {
        for (int y = top + 80; y < top + 360; ++y)
            if (p.At(413, y) == p.At(412, top + 64)) return y;
        return -1;
    };
    EXPECT_EQ(thumbTop(s0), top + 80);
    EXPECT_LT(thumbTop(s0), thumbTop(s1));
    EXPECT_LT(thumbTop(s1), thumbTop(s2));
    // Dragged to the bottom the list ends with its last entry: the last
    // shot's view differs from both before.
    EXPECT_FALSE(same(s1, top + 76, s2, top + 76, 16));

    // The map: the view shows the big picture at the top-left, then, after
    // the frame moved 60 right and 40 down on the 160 x 110 miniature, the
    // picture from (1280 x 60 / 159, 880 x 40 / 110).
    const Picture map = ReadDib(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "bigmap.dib");
    ASSERT_EQ(map.width, 1280);
    auto showsMapAt = [&map](const Picture& shot, int mx, int my) {
        for (int y = 0; y < 440; ++y)
            for (int x = 0; x < 440; ++x)
                if (shot.At(x, top + y) != map.At(mx + x, my + y)) return false;
        return true;
    };
    EXPECT_TRUE(showsMapAt(m0, 0, 0));
    EXPECT_TRUE(showsMapAt(m1, 1280 * 60 / 159, 880 * 40 / 110));
    // The golden of the scrolled map (with BACK, ATLAS MAP> and PLACES>), looked at.
    EXPECT_EQ(ContentHash(m1, top), 0x4c0ce615u);
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The animation page: the navigation bar's ANIMATION link opens it and its
// animation plays over the page picture (the field's rounded corners show
// the page) with its sound, which the run captures.
TEST(PagesEndToEnd, TheAnimationPagePlaysItsFramesOverThePageWithItsSound) {
    const fs::path dir = fs::temp_directory_path() / ("pw_anim_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream r(dir / "anim.replay");
        r << "wait 600\nclick 470 470\nwait 1000\nshot a.png\nwait 600\nshot b.png\nwait 3000\nshot c.png\nquit\n";
    }
    std::string output;
    const int code = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " + (dir / "anim.replay").string() +
                                 " --shots " + dir.string() + " --sound " + (dir / "heard.wav").string(),
                             output);
    ASSERT_EQ(code, 0) << output;

    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    Picture expected = ReadDib(data / "anim.dib");
    ASSERT_EQ(expected.width, kWidth);
    Stamp(expected, ReadDib(data / "backup.dib"), 10, 380);
    // The animation's field (160 x 100 at 440, 200 of the page).
    const int left = 440, top = 200, right = 600, bottom = 300;
    // Under it, the media control strip (160 x 48 at 440, 316), drawn from
    // the program's own pictures.
    const auto inStrip = [](int x, int y) { return x >= 440 && x < 600 && y >= 316 && y < 364; };
    const auto inField = [&](int x, int y) {
        return (x >= left && x < right && y >= top && y < bottom) || inStrip(x, y);
    };
    std::vector<std::uint8_t> fields[3];
    int contentTop = -1;
    for (int i = 0; i < 3; ++i) {
        const std::string name = std::string(1, static_cast<char>('a' + i)) + ".png";
        SCOPED_TRACE(name);
        const Picture shot = ReadShot(dir / name);
        ASSERT_EQ(shot.width, kWidth);
        // Everything but the field is the page as rendered, at the row where
        // the client area starts.
        const auto differencesAt = [&](int t) {
            int n = 0;
            for (int y = 0; y < kContentHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (!inField(x, y) && shot.At(x, t + y) != expected.At(x, y)) ++n;
            return n;
        };
        if (contentTop < 0) {
            for (int t = 0; t <= 40 && contentTop < 0; ++t)
                if (differencesAt(t) == 0) contentTop = t;
            ASSERT_GE(contentTop, 0) << "the animation page is not on the screen";
        }
        const int differences = differencesAt(contentTop);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) fields[i].push_back(shot.At(x, contentTop + y));
        EXPECT_EQ(differences, 0) << "the page around the animation is untouched";
        // The rounded corner is see-through: the page shows there.
        EXPECT_EQ(shot.At(left, contentTop + top), expected.At(left, top));
        EXPECT_NE(shot.At(left + 80, contentTop + top + 10), expected.At(left + 80, top + 10)) << "the field is drawn";
        EXPECT_NE(shot.At(445, contentTop + 345), expected.At(445, 345)) << "the strip is drawn";
    }
    EXPECT_NE(fields[0], fields[1]) << "the ball moves";
    // The sound: at least the animation's 22 chunks of a tenth of a second,
    // mixed as 16-bit stereo at 44100 Hz, and not silent.
    const std::vector<std::uint8_t> wav = ReadBytes(dir / "heard.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_GE((wav.size() - 44) / 4, 44100u * 22 / 10);
    bool loud = false;
    for (std::size_t i = 44; i + 1 < wav.size() && !loud; i += 2)
        loud = std::abs(static_cast<std::int16_t>(QMCByteOrder::ReadLE16(wav, i))) > 1000;
    EXPECT_TRUE(loud);
    fs::remove_all(dir);
}

TEST(PagesEndToEnd, AHeadlessPrintWithNowhereToSaveSaysSo) {
    const fs::path dir = fs::temp_directory_path() / ("pw_print_nowhere_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream r(dir / "print.replay");
        r << "wait 600\ncommand 1901\nwait 400\nquit\n";
    }
    std::string output;
    const int code = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " + (dir / "print.replay").string(),
                             output);
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("not saved: no print folder (--print-dir)"), std::string::npos) << output;
    fs::remove_all(dir);
}

}  // namespace
