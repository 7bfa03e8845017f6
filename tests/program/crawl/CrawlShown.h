// The pages shown during the crawl, each as it opens: a page that goes again
// before a try settles (a card's front, a page whose opening changes it to
// another) is reached all the same.
#pragma once

#include <set>
#include <string>

namespace crawl {

// Begins to note the pages painted on the screen (a page painted only into
// a picture, to be printed, is not seen), in this process and every
// copy made of it after; false where there is no shared memory for them.
bool WatchShownPages();

// The ids of the pages noted so far, by any process of the crawl.
std::set<unsigned> ShownPages();

// The page of the title's list ("341:pcfront0") among those shown.
bool WasShown(const std::set<unsigned>& shown, const std::string& page);

}  // namespace crawl
