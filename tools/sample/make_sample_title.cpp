// Builds the sample title into the folder named on the command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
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
#include "tools/lib/WaveWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_title OUTPUT_DIR\n");
        return 2;
    }
    std::filesystem::path out(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "make_sample_title: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    // The title's data lies on its CD: drive D:, labelled with the title's
    // key, is the folder "cd"; the data path is its DATA folder, which holds
    // the data version file.
    std::string error;
    if (!pwtools::WriteFileBytes((out / "pw32.ini").string(),
                                 "[Directory]\r\nData=D:\\DATA\r\n\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n", &error)) {
        std::fprintf(stderr, "make_sample_title: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path data = out / "cd" / "DATA";
    std::filesystem::create_directories(data, ec);
    if (ec) {
        std::fprintf(stderr, "make_sample_title: cannot create %s: %s\n", data.c_str(), ec.message().c_str());
        return 1;
    }
    pwtools::VersionBlock version;
    version.version = "10";
    version.countryCode = "UK";
    version.description1 = "PW32 World Atlas";
    version.description2 = "Sample title data";
    if (!pwtools::WriteDataVersionFile((data / "QMMMDAT.VER").string(), version, &error)) {
        std::fprintf(stderr, "make_sample_title: %s\n", error.c_str());
        return 1;
    }
    // The pictures of the linked pages, their buttons and the navigation bar.
    if (!pwtools::WriteSamplePictures(data.string())) {
        std::fprintf(stderr, "make_sample_title: cannot write the pictures\n");
        return 1;
    }
    if (!pwtools::WriteAtlasPlacesPictures(data.string())) {
        std::fprintf(stderr, "make_sample_title: cannot write the places' pictures\n");
        return 1;
    }

    if (!pwtools::WriteSampleAtlasStickersMedia(data.string())) {
        std::fprintf(stderr, "make_sample_title: cannot write the sticker book's pictures\n");
        return 1;
    }
    if (!pwtools::WriteSampleAtlasLoginPictures(data.string())) {
        std::fprintf(stderr, "make_sample_title: cannot write the log-in pages' pictures\n");
        return 1;
    }

    // The sounds of the sound page, and the ADPCM one as a seed of the wave
    // fuzz target.
    if (!pwtools::WriteSampleSounds(data.string())) {
        std::fprintf(stderr, "make_sample_title: cannot write the sounds\n");
        return 1;
    }
    if (!pwtools::WriteAtlasActionsMedia(data.string())) {
        std::fprintf(stderr, "make_sample_title: cannot write the ambient page's media\n");
        return 1;
    }
    if (!pwtools::WriteSampleAtlasMoviesMedia(data.string())) {
        std::fprintf(stderr, "make_sample_title: cannot write the movies page's media\n");
        return 1;
    }
    const std::filesystem::path waveSeeds = out.parent_path() / "fuzz_corpus" / "wave_file";
    std::filesystem::create_directories(waveSeeds, ec);
    if (!ec) std::filesystem::copy_file(data / "tune.wav", waveSeeds / "sample_tune.wav",
                                        std::filesystem::copy_options::overwrite_existing, ec);

    // The animation with its sound, and a copy as the animation fuzz
    // target's valid seed.
    const pwtools::AniFile animation = pwtools::SampleAnimation();
    if (!pwtools::WriteAniFile(animation, (data / "bounce.ani").string())) {
        std::fprintf(stderr, "make_sample_title: cannot write the animation\n");
        return 1;
    }
    // The same animation placed on the page, for the animation page's strip.
    pwtools::AniFile placed = animation;
    for (pwtools::AniFrame& frame : placed.frames) {
        frame.left = static_cast<std::int16_t>(frame.left + pwtools::kSampleAnimation.left);
        frame.top = static_cast<std::int16_t>(frame.top + pwtools::kSampleAnimation.top);
        frame.right = static_cast<std::int16_t>(frame.right + pwtools::kSampleAnimation.left);
        frame.bottom = static_cast<std::int16_t>(frame.bottom + pwtools::kSampleAnimation.top);
    }
    if (!pwtools::WriteAniFile(placed, (data / "bouncectl.ani").string())) {
        std::fprintf(stderr, "make_sample_title: cannot write the placed animation\n");
        return 1;
    }
    // The animation page's other forms of it: coded, silent and broken.
    const std::vector<std::uint8_t> broken = pwtools::SampleBrokenAnimationBytes();
    if (!pwtools::WriteAniFile(pwtools::SampleCodedAnimation(), (data / "coded.ani").string()) ||
        !pwtools::WriteAniFile(pwtools::SampleSilentAnimation(), (data / "silent.ani").string()) ||
        !(std::ofstream(data / "broken.ani", std::ios::binary)
              .write(reinterpret_cast<const char*>(broken.data()), static_cast<std::streamsize>(broken.size())))) {
        std::fprintf(stderr, "make_sample_title: cannot write the other animations\n");
        return 1;
    }
    const std::filesystem::path aniSeeds = out.parent_path() / "fuzz_corpus" / "ani";
    std::filesystem::create_directories(aniSeeds, ec);
    if (!ec) pwtools::WriteAniFile(animation, (aniSeeds / "sample_bounce.ani").string());
    // The list index files of the index page and of the fact file's index
    // of places, in the program's folder.
    if (!pwtools::WriteSampleIndexFile((out / "sample.ind").string()) ||
        !pwtools::WriteAtlasPlacesIndexFile((out / (std::string(pwtools::kFactsIndexName) + ".ind")).string())) {
        std::fprintf(stderr, "make_sample_title: cannot write the index file\n");
        return 1;
    }

    // The compiled page data, and a copy as the page data fuzz target's
    // valid seed (build/fuzz_corpus/page_data beside build/sample).
    if (!pwtools::WriteSamplePageData((out / "pw32.png").string(), &error)) {
        std::fprintf(stderr, "make_sample_title: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path seeds = out.parent_path() / "fuzz_corpus" / "page_data";
    std::filesystem::create_directories(seeds, ec);
    if (!ec) pwtools::WriteSamplePageData((seeds / "sample_title.png").string());
    return 0;
}
