// Per-folder listings for looking names up without regard to case.
#include "platform/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <mutex>
#include <unordered_map>

#include "platform/debug.h"

namespace plat {

namespace {

// A listing is trusted only when the folder last changed this long before
// it was read: a change within the same tick of a coarse file system clock
// would leave its times as they were. Two seconds cover the coarsest
// (FAT's) as well.
constexpr long long kSettleNanoseconds = 2'000'000'000LL;
// Kept listings at most; past it they are all dropped.
constexpr size_t kMaxFolders = 64;

long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; }

std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    long long modified = 0;
    long long changed = 0;
    bool trusted = false;
    // Lower-case name to the names that fold to it, in byte order.
    std::unordered_map<std::string, std::vector<std::string>> names;

    bool Matches(const struct stat& st) const {
        return trusted && device == st.st_dev && inode == st.st_ino && modified == Nanoseconds(st.st_mtim) &&
               changed == Nanoseconds(st.st_ctim);
    }
};

std::mutex g_Lock;

std::unordered_map<std::string, Listing>& Listings() {
    static std::unordered_map<std::string, Listing> listings;
    return listings;
}

bool ReadListing(const std::string& directory, const struct stat& st, Listing* listing) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    DIR* d = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!d) return false;
    listing->names.clear();
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        listing->names[Lower(name)].push_back(name);
    }
    ::closedir(d);
    for (auto& [lower, same] : listing->names) std::sort(same.begin(), same.end());
    listing->device = st.st_dev;
    listing->inode = st.st_ino;
    listing->modified = Nanoseconds(st.st_mtim);
    listing->changed = Nanoseconds(st.st_ctim);
    const long long latest = std::max(listing->modified, listing->changed);
    listing->trusted = Nanoseconds(now) - latest > kSettleNanoseconds;
    return true;
}

}  // namespace

std::vector<std::string> FolderNamesNoCase(const std::string& directory, const std::string& name) {
    if (name.empty() || name == "." || name == "..") return {};
    const std::string key = directory.empty() ? "." : directory;
    struct stat st;
    std::lock_guard<std::mutex> hold(g_Lock);
    auto& listings = Listings();
    if (::stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        listings.erase(key);
        return {};
    }
    auto it = listings.find(key);
    if (it == listings.end() || !it->second.Matches(st)) {
        if (it == listings.end() && listings.size() >= kMaxFolders) listings.clear();
        Listing fresh;
        if (!ReadListing(key, st, &fresh)) {
            PW_DEBUG(Platform, "folder listing: cannot read %s", key.c_str());
            listings.erase(key);
            return {};
        }
        it = listings.insert_or_assign(key, std::move(fresh)).first;
    }
    auto found = it->second.names.find(Lower(name));
    return found == it->second.names.end() ? std::vector<std::string>{} : found->second;
}

void ForgetFolderListings() {
    std::lock_guard<std::mutex> hold(g_Lock);
    Listings().clear();
}

}  // namespace plat
