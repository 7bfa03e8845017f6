// A title of two pages, made with the tools library as a title of one's own
// is made: the settings file, the data version file, a picture for each
// page and the page data. A click on a page slides down to the other; the
// NEXT button on each, pressed, shows its down picture and, let go, slides
// up to the other page.
//
//     make_two_page_title OUTPUT_DIR
//     pw32 --data OUTPUT_DIR
#include <filesystem>
#include <string>

#include "tools/lib/DataVersionFile.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageArea.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/TitleFolderBuild.h"
#include "tools/lib/TitleStateWriter.h"

namespace {

// The page changes' transitions (0 none, 1 zoom, 2 dissolve, 3 slide down,
// 4 slide up, 5 slide right, 6 barn door, 7 slide left, 8-11 a sound only).
constexpr std::int32_t kSlideDown = 3;
constexpr std::int32_t kSlideUp = 4;

// The NEXT button's place on the page and its pictures' size.
const QMCRect kButton(20, 380, 140, 420);

// A page: its picture over the whole page, a hotspot over it that changes
// to the other page, and the NEXT button above the hotspot.
void AddPage(pwtools::PageDataWriter& w, const QMCSize& size, std::int32_t id, const char* picture,
             std::uint32_t other) {
    pwtools::BitmapRecord bitmap;
    bitmap.common.id = 1;
    bitmap.common.rect = QMCRect(0, 0, size.width, size.height);
    bitmap.image = w.AddString(picture);
    pwtools::HotspotRecord hotspot;
    hotspot.common.id = 2;
    hotspot.common.rect = bitmap.common.rect;
    hotspot.common.zOrder = 1;
    hotspot.common.handlers = {{KwEvt::on_click, {pwtools::ChangePageAction(other, kSlideDown)}}};
    // A button: the picture shown up, the one shown while it is held down
    // (pictures of its size in the data folder, named without ".dib"), the
    // cursor over it, and what a click on it does.
    pwtools::ButtonRecord button;
    button.common.id = 3;
    button.common.rect = kButton;
    button.common.zOrder = 2;
    button.common.cursor = w.AddString("Hand");
    button.common.handlers = {{KwEvt::on_click, {pwtools::ChangePageAction(other, kSlideUp)}}};
    button.up = w.AddString("nextup");
    button.down = w.AddString("nextdn");
    pwtools::PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {pwtools::BitmapObject(bitmap), pwtools::HotspotObject(hotspot), pwtools::ButtonObject(button)};
    pwtools::PageRecord page;
    page.templateId = 1;
    page.panels = {pwtools::PagePanelRecord{KwPanel::Display, panel}};
    w.SetBlock(id, [page](QMCOutArchive& out) { pwtools::WritePage(out, page); });
}

// One of the button's pictures: its word on a colour, framed.
bool WriteButtonPicture(const std::filesystem::path& path, std::uint8_t colour) {
    pwtools::TitleBitmap picture(kButton.Width(), kButton.Height(), colour);
    picture.FrameRect(0, 0, kButton.Width(), kButton.Height(), 2, pwtools::CubeIndex(5, 5, 5));
    picture.DrawText((kButton.Width() - pwtools::TitleBitmap::TextWidth("NEXT", 3)) / 2, 10, "NEXT", 3,
                     pwtools::CubeIndex(5, 5, 5));
    return picture.Write(path.string());
}

// A picture of the page's size in one colour, its number in large letters
// and a band along its bottom edge.
bool WritePicture(const std::filesystem::path& path, const QMCSize& size, std::uint8_t colour, const char* text) {
    pwtools::TitleBitmap picture(size.width, size.height, colour);
    picture.DrawText(40, 40, text, 8, pwtools::CubeIndex(5, 5, 5));
    picture.FillRect(0, size.height - 20, size.width, size.height, pwtools::CubeIndex(5, 5, 0));
    return picture.Write(path.string());
}

// Writes the title's files into `out`; false with "cannot write PATH:
// REASON" in `error` when one could not be written.
bool WriteTitle(const std::filesystem::path& out, std::string* error) {
    const std::filesystem::path data = out / "cd" / "DATA";
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    if (ec) {
        *error = "cannot write " + data.string() + ": " + ec.message();
        return false;
    }
    // Drive D: is the folder "cd", labelled with the title key pw32 looks
    // for; the title's data is its DATA folder.
    bool ok = pwtools::WriteFileBytes((out / "pw32.ini").string(),
                                      "[Directory]\r\nData=D:\\DATA\r\n\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n", error);
    pwtools::VersionBlock version;
    version.description1 = "Two pages";
    ok = ok && pwtools::WriteDataVersionFile((data / "QMMMDAT.VER").string(), version, error);

    pwtools::PageDataWriter w;
    const QMCSize page(pwtools::kPageAreaWidth, pwtools::kPageAreaHeight);
    w.titleName = w.AddString("Two pages");
    w.startPageIds = {1};
    pwtools::TemplateRecord base;
    base.id = 1;
    base.size = page;
    base.panelIds = {1};
    pwtools::PanelRecord display;
    display.id = 1;
    display.size = page;
    base.panels = {display};
    w.templates = {base};
    AddPage(w, page, 1, "one", 2);
    AddPage(w, page, 2, "two", 1);
    // The title-state block is required; this is the smallest one.
    w.appState = [](QMCOutArchive& archive) { pwtools::WriteTitleStateBlock(archive, pwtools::TitleStateBlock{}); };
    ok = ok && w.Write((out / "pw32.png").string(), error);

    if (ok && (!WritePicture(data / "one.dib", page, pwtools::CubeIndex(0, 0, 3), "PAGE 1") ||
               !WritePicture(data / "two.dib", page, pwtools::CubeIndex(0, 3, 0), "PAGE 2") ||
               !WriteButtonPicture(data / "nextup.dib", pwtools::CubeIndex(3, 0, 0)) ||
               !WriteButtonPicture(data / "nextdn.dib", pwtools::CubeIndex(5, 2, 0)))) {
        *error = pwtools::TakeWriteFailure();  // the picture that could not be written, and why
        ok = false;
    }
    return ok;
}

}  // namespace

// The title goes into the folder whole or not at all: a rebuild that fails
// leaves the earlier one as it was.
int main(int argc, char** argv) { return pwtools::BuildTitleFolder(argc, argv, WriteTitle); }
