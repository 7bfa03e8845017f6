/*
 * Records, across the crawl's forked processes, the id of each page as it is shown.
 * WatchShownPages maps one anonymous shared block and makes Note the frame pages' watch; forks
 * made after that inherit the mapping, so ShownPages in the parent sees ids their children noted.
 * WasShown matches an "ID:name" entry's number against such a set.
 */
#include "tests/program/crawl/CrawlShown.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "stage/QMCFramePages.h"
#include "stage/QMCPageWindow.h"

namespace crawl {
namespace {

// Shared by all the crawl's processes, one of which runs at a time.
constexpr int kMaxShown = 1024;
struct Shown {
    int count;
    std::uint32_t id[kMaxShown];
};

Shown* g_Shown = nullptr;

void Note(std::uint32_t pageId, QMCPageWindow*) {
    if (g_Shown == nullptr) return;
    const std::uint32_t* begin = g_Shown->id;
    const std::uint32_t* end = begin + g_Shown->count;
    // Duplicates are skipped; once kMaxShown distinct ids are held, further ids are dropped.
    if (std::find(begin, end, pageId) != end || g_Shown->count >= kMaxShown) return;
    g_Shown->id[g_Shown->count++] = pageId;
}

}  // namespace

bool WatchShownPages() {
    // The block is mapped only once, so calling again keeps the ids already noted.
    if (g_Shown == nullptr) {
        // MAP_SHARED lets children's writes reach the parent; there is no lock, as only one
        // process runs at a time.
        void* block = ::mmap(nullptr, sizeof(Shown), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return false;
        g_Shown = static_cast<Shown*>(block);
        g_Shown->count = 0;
    }
    QMCFramePages::SetPageShownWatchForTest(Note);
    return true;
}

std::set<unsigned> ShownPages() {
    std::set<unsigned> out;
    if (g_Shown != nullptr) out.insert(g_Shown->id, g_Shown->id + g_Shown->count);
    return out;
}

bool WasShown(const std::set<unsigned>& shown, const std::string& page) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(page.c_str(), &end, 10);
    // "341:pcfront0" gives 341 with `end` at ':'; an entry without a leading number and a colon is
    // never counted as shown.
    return end != page.c_str() && *end == ':' && shown.count(static_cast<unsigned>(id)) != 0;
}

}  // namespace crawl
