// Builds the sample title into the folder named on the command line, whole
// or not at all (tools/lib/TitleFolderBuild.h); an earlier build's movie
// and the build's stamp beside its files stay.
#include <filesystem>
#include <string>

#include "tools/lib/AniWriter.h"
#include "tools/lib/DataVersionFile.h"
#include "tools/lib/SampleAtlasActions.h"
#include "tools/lib/SampleAtlasFacts.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasMovies.h"
#include "tools/lib/SampleAtlasPlaces.h"
#include "tools/lib/SampleAtlasStickers.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/TitleFolderBuild.h"
#include "tools/lib/WaveWriter.h"

namespace fs = std::filesystem;

namespace {

// The animation placed on the page, for the animation page's strip.
pwtools::AniFile PlacedAnimation(pwtools::AniFile placed) {
    for (pwtools::AniFrame& frame : placed.frames) {
        frame.left = static_cast<std::int16_t>(frame.left + pwtools::kSampleAnimation.left);
        frame.top = static_cast<std::int16_t>(frame.top + pwtools::kSampleAnimation.top);
        frame.right = static_cast<std::int16_t>(frame.right + pwtools::kSampleAnimation.left);
        frame.bottom = static_cast<std::int16_t>(frame.bottom + pwtools::kSampleAnimation.top);
    }
    return placed;
}

// Writes the title's files into `out` (an empty folder); false when one
// could not be written, with "cannot write PATH: REASON" in `error`.
bool WriteTitle(const fs::path& out, std::string* error) {
    // The title's data lies on its CD: drive D:, labelled with the title's
    // key, is the folder "cd"; the data path is its DATA folder, which holds
    // the data version file.
    const fs::path data = out / "cd" / "DATA";
    std::error_code ec;
    fs::create_directories(data, ec);
    if (ec) {
        *error = "cannot write " + data.string() + ": " + ec.message();
        return false;
    }
    pwtools::VersionBlock version;
    version.version = "10";
    version.countryCode = "UK";
    version.description1 = "PW32 World Atlas";
    version.description2 = "Sample title data";
    const std::string dir = data.string();
    const pwtools::AniFile animation = pwtools::SampleAnimation();
    // Every writer leaves its first failure for TakeWriteFailure; the first
    // one that fails ends the build.
    const bool written =
        pwtools::WriteFileBytes((out / "pw32.ini").string(),
                                "[Directory]\r\nData=D:\\DATA\r\n\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n\r\n"
                                "[Authors]\r\n; 1 shows the link to the developers' commands page on the\r\n"
                                "; sample's second page\r\nCommands=0\r\n") &&
        pwtools::WriteDataVersionFile((data / "QMMMDAT.VER").string(), version) &&
        // The pictures of the pages, their buttons and the navigation bar.
        pwtools::WriteSamplePictures(dir) && pwtools::WriteAtlasPlacesPictures(dir) &&
        pwtools::WriteSampleAtlasStickersMedia(dir) && pwtools::WriteSampleAtlasLoginPictures(dir) &&
        // The sounds of the sound page, the ambient page and the movies page.
        pwtools::WriteSampleSounds(dir) && pwtools::WriteAtlasActionsMedia(dir) &&
        pwtools::WriteSampleAtlasMoviesMedia(dir) &&
        // The animation with its sound, placed on the page, and the
        // animation page's other forms of it: coded, silent and broken.
        pwtools::WriteAniFile(animation, (data / "bounce.ani").string()) &&
        pwtools::WriteAniFile(PlacedAnimation(animation), (data / "bouncectl.ani").string()) &&
        pwtools::WriteAniFile(pwtools::SampleCodedAnimation(), (data / "coded.ani").string()) &&
        pwtools::WriteAniFile(pwtools::SampleSilentAnimation(), (data / "silent.ani").string()) &&
        pwtools::WriteFileBytes((data / "broken.ani").string(), pwtools::SampleBrokenAnimationBytes()) &&
        // The list index files of the index page and of the index of places
        // (the options' list and the fact file's own), in the program's
        // folder.
        pwtools::WriteSampleIndexFile((out / "sample.ind").string()) &&
        pwtools::WriteAtlasPlacesIndexFile((out / (std::string(pwtools::kFactsIndexName) + ".ind")).string()) &&
        pwtools::WriteAtlasFactFileIndexFile((out / (std::string(pwtools::kFactFileIndexName) + ".ind")).string()) &&
        // The compiled page data.
        pwtools::WriteSamplePageData((out / "pw32.png").string());
    // A scratch file that failed under a writer that answers nothing (a
    // page's block) is a failure as well.
    *error = pwtools::TakeWriteFailure();
    if (!written && error->empty()) *error = "cannot write the title's files into " + out.string();
    return error->empty();
}

}  // namespace

int main(int argc, char** argv) { return pwtools::BuildTitleFolder(argc, argv, WriteTitle); }
