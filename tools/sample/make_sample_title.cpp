// Builds the sample title into the folder named on the command line.
//
// The files are written into a folder beside it and moved into place only
// when every one was written, so a failed build leaves no half-built title:
// a new folder is renamed into place whole; into one that exists (an earlier
// build, with the movie and the build's stamp beside it) the files are moved
// one by one, and a failed move puts back what the earlier build had.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/AniWriter.h"
#include "tools/lib/DataVersionFile.h"
#include "tools/lib/SampleAtlasActions.h"
#include "tools/lib/SampleAtlasFacts.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasMovies.h"
#include "tools/lib/SampleAtlasPlaces.h"
#include "tools/lib/SampleAtlasStickers.h"
#include "tools/lib/SamplePageData.h"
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

// Writes the title's files into `out` (a new folder); false when one could
// not be written, with "cannot write PATH: REASON" in `error`.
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
                                "[Directory]\r\nData=D:\\DATA\r\n\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n") &&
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
        // The list index files of the index page and of the fact file's
        // index of places, in the program's folder.
        pwtools::WriteSampleIndexFile((out / "sample.ind").string()) &&
        pwtools::WriteAtlasPlacesIndexFile((out / (std::string(pwtools::kFactsIndexName) + ".ind")).string()) &&
        // The compiled page data.
        pwtools::WriteSamplePageData((out / "pw32.png").string());
    // A scratch file that failed under a writer that answers nothing (a
    // page's block) is a failure as well.
    *error = pwtools::TakeWriteFailure();
    if (!written && error->empty()) *error = "cannot write the title's files into " + out.string();
    return error->empty();
}

// Moves the files of `staged` into the existing folder `out`, beside what
// else it holds; an earlier file of the same name is kept aside until all
// are in, and put back when a move fails. False with "cannot write PATH:
// REASON" in `error` when a file could not be moved in.
bool MoveInto(const fs::path& staged, const fs::path& out, std::string* error) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(staged, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_regular_file(kind)) files.push_back(it->path().lexically_relative(staged));
    }
    if (ec) {
        *error = "cannot write " + out.string() + ": " + ec.message();
        return false;
    }
    std::sort(files.begin(), files.end());  // the same order every time
    const auto kept = [](const fs::path& target) { return fs::path(target.string() + ".earlier"); };
    std::vector<std::pair<fs::path, bool>> moved;  // each file moved in, and whether an earlier one was kept aside
    std::vector<fs::path> made;                    // the folders made for them
    for (const fs::path& file : files) {
        const fs::path target = out / file;
        for (fs::path folder = target.parent_path(); !fs::exists(fs::symlink_status(folder));
             folder = folder.parent_path()) {
            made.push_back(folder);
        }
        fs::create_directories(target.parent_path(), ec);
        bool keptAside = false;
        if (!ec && fs::is_regular_file(fs::symlink_status(target))) {
            fs::rename(target, kept(target), ec);
            keptAside = !ec;
        }
        if (!ec) fs::rename(staged / file, target, ec);
        if (!ec) {
            moved.emplace_back(target, keptAside);
            continue;
        }
        *error = "cannot write " + target.string() + ": " + ec.message();
        std::error_code ignored;
        if (keptAside) fs::rename(kept(target), target, ignored);
        for (auto at = moved.rbegin(); at != moved.rend(); ++at) {
            if (at->second) {
                fs::rename(kept(at->first), at->first, ignored);
            } else {
                fs::remove(at->first, ignored);
            }
        }
        // The deepest first: a folder goes once it is empty again.
        std::sort(made.begin(), made.end(), [](const fs::path& a, const fs::path& b) {
            return a.string().size() > b.string().size();
        });
        for (const fs::path& folder : made) fs::remove(folder, ignored);
        return false;
    }
    for (const auto& [target, keptAside] : moved) {
        if (keptAside) fs::remove(kept(target), ec);
    }
    return true;
}

// The seeds of the fuzz targets beside the title (build/fuzz_corpus beside
// build/sample): copies of its page data, its ADPCM sound and its animation.
void WriteFuzzSeeds(const fs::path& out) {
    const fs::path seeds = out.parent_path() / "fuzz_corpus";
    const fs::path data = out / "cd" / "DATA";
    const struct {
        fs::path from;
        const char* kind;
        const char* name;
    } copies[] = {{out / "pw32.png", "page_data", "sample_title.png"},
                  {data / "tune.wav", "wave_file", "sample_tune.wav"},
                  {data / "bounce.ani", "ani", "sample_bounce.ani"}};
    // The seeds are a convenience: a failure there is not the build's.
    for (const auto& copy : copies) {
        std::error_code ec;
        fs::create_directories(seeds / copy.kind, ec);
        if (!ec) fs::copy_file(copy.from, seeds / copy.kind / copy.name, fs::copy_options::overwrite_existing, ec);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_title OUTPUT_DIR\n");
        return 2;
    }
    // Paths are named in messages as given; the work is done on the whole
    // path, so "." and "../x/" have a name and a parent as well.
    std::string shown = argv[1];
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    fs::path out = fs::absolute(shown).lexically_normal();
    if (!out.has_filename()) out = out.parent_path();
    const fs::path staged = out.parent_path() / ("." + out.filename().string() + ".partial");
    const auto fail = [&](std::string message) {
        for (const fs::path& from : {staged, out}) {
            const std::size_t at = message.find(from.string());
            if (at != std::string::npos) message.replace(at, from.string().size(), shown);
        }
        std::fprintf(stderr, "make_sample_title: %s\n", message.c_str());
        std::error_code ec;
        fs::remove_all(staged, ec);
        return 1;
    };

    std::error_code ec;
    fs::remove_all(staged, ec);  // left by a build that was stopped
    fs::create_directories(out.parent_path(), ec);
    if (!ec) fs::create_directory(staged, ec);
    if (ec) return fail("cannot create " + out.string() + ": " + ec.message());
    std::string error;
    if (!WriteTitle(staged, &error)) return fail(error);
    bool placed = false;
    if (!fs::exists(fs::symlink_status(out))) {
        fs::rename(staged, out, ec);
        placed = !ec;
    }
    if (!placed && !MoveInto(staged, out, &error)) return fail(error);
    fs::remove_all(staged, ec);
    WriteFuzzSeeds(out);
    return 0;
}
