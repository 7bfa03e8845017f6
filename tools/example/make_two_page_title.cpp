// A title of two pages, made with the tools library as a title of one's own
// is made: the settings file, the data version file, a picture for each
// page and the page data. A click on a page slides down to the other.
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

constexpr std::int32_t kSlideDown = 3;  // the page change's transition (0 none, 1 zoom, 2 dissolve, 3 slide down)

// A page: its picture over the whole page and a hotspot over it that
// changes to the other page.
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
    pwtools::PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {pwtools::BitmapObject(bitmap), pwtools::HotspotObject(hotspot)};
    pwtools::PageRecord page;
    page.templateId = 1;
    page.panels = {pwtools::PagePanelRecord{KwPanel::Display, panel}};
    w.SetBlock(id, [page](QMCOutArchive& out) { pwtools::WritePage(out, page); });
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
               !WritePicture(data / "two.dib", page, pwtools::CubeIndex(0, 3, 0), "PAGE 2"))) {
        *error = pwtools::TakeWriteFailure();  // the picture that could not be written, and why
        ok = false;
    }
    return ok;
}

}  // namespace

// The title goes into the folder whole or not at all: a rebuild that fails
// leaves the earlier one as it was.
int main(int argc, char** argv) { return pwtools::BuildTitleFolder("make_two_page_title", argc, argv, WriteTitle); }
