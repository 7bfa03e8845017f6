#include "tools/lib/TitleFolderBuild.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace pwtools {

namespace {

// The staging folder's name inside the title folder.
constexpr const char* kStagingName = ".build.partial";

// Moves the files of `staged` into the folder `out`, beside what else it
// holds; an earlier file of the same name is kept aside until all are in,
// and put back when a move fails. False with "cannot write PATH: REASON" in
// `error` when a file could not be moved in.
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

}  // namespace

int BuildTitleFolder(int argc, char** argv, const TitleFilesWriter& write) {
    // The builder is named as it was started, whatever its source was called.
    const std::string name = argc > 0 ? fs::path(argv[0]).filename().string() : std::string();
    const char* const tool = name.empty() ? "builder" : name.c_str();
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", tool);
        return 2;
    }
    // Paths are named in messages as given; the work is done on the whole
    // path, so "." and "../x/" have a name as well.
    std::string shown = argv[1];
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    fs::path out = fs::absolute(shown).lexically_normal();
    if (!out.has_filename()) out = out.parent_path();
    const fs::path staged = out / kStagingName;
    // The first folder of the path that is not there yet: made by this
    // build, and taken away again when it fails.
    fs::path made;
    for (fs::path folder = out; !folder.empty() && !fs::exists(fs::symlink_status(folder));
         folder = folder.parent_path()) {
        made = folder;
        if (folder == folder.parent_path()) break;
    }
    const auto fail = [&](std::string message) {
        // The staging folder's files are named where they were to go.
        for (const fs::path& from : {staged, out}) {
            const std::size_t at = message.find(from.string());
            if (at != std::string::npos) message.replace(at, from.string().size(), shown);
        }
        std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
        std::error_code ec;
        fs::remove_all(made.empty() ? staged : made, ec);
        return 1;
    };

    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) return fail("cannot create " + out.string() + ": " + ec.message());
    fs::remove_all(staged, ec);  // left by a build that was stopped
    fs::create_directory(staged, ec);
    if (ec) return fail("cannot write in " + out.string() + ": " + ec.message());
    std::string error;
    if (!write(staged, &error)) return fail(error);
    if (!MoveInto(staged, out, &error)) return fail(error);
    fs::remove_all(staged, ec);
    return 0;
}

}  // namespace pwtools
