// The crawl's area and the keys of its findings in a state: see CrawlDeep.h.
#include "tests/program/crawl/CrawlDeep.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "tests/program/crawl/CrawlStage.h"
#include "title/screens/QMCFlyTheFlag.h"

namespace crawl {

namespace {

// A page id from the text's start ("12" of "12:bedroom" or of "12-20"):
// false where it holds none.
bool IdOf(const std::string& text, std::uint32_t* id) {
    // A leading digit is required, so strtoul's skipping of spaces and signs never applies.
    // Reading stops at the first non-digit, so "12:bedroom" yields 12.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    // Cleared first so that an ERANGE from this call alone is seen; the explicit bound also
    // rejects values above 32 bits where unsigned long is wider.
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (errno != 0 || value > 0xFFFFFFFFUL) return false;
    *id = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

bool ParseArea(const std::string& text, Area* area) {
    // Cleared before parsing, so on failure the area may hold the items read before the bad one.
    area->clear();
    std::size_t at = 0;
    // The <= lets a trailing comma (or empty text) yield an empty item, which IdOf rejects, so the
    // whole text fails.
    while (at <= text.size()) {
        const std::size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const std::size_t dash = item.find('-');
        std::uint32_t from = 0;
        std::uint32_t to = 0;
        const std::string first = item.substr(0, dash);
        const std::string last = dash == std::string::npos ? first : item.substr(dash + 1);
        // IdOf checks only the start; the digit-only tests reject items such as "12a" or "1-2-3"
        // (whose last part is "2-3"), and a reversed range like "20-12" fails too.
        if (!IdOf(first, &from) || !IdOf(last, &to) || from > to ||
            first.find_first_not_of("0123456789") != std::string::npos ||
            last.find_first_not_of("0123456789") != std::string::npos)
            return false;
        area->emplace_back(from, to);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return !area->empty();
}

bool PageInArea(const Area& area, const std::string& page) {
    // An empty area means no restriction.
    if (area.empty()) return true;
    std::uint32_t id = 0;
    // Against a non-empty area, a page without a leading id is outside it.
    if (!IdOf(page, &id)) return false;
    for (const auto& [from, to] : area)
        if (id >= from && id <= to) return true;
    return false;
}

bool StateInArea(const Area& area, const std::string& state) {
    // A state whose PagesOf yields nothing passes.
    for (const std::string& page : PagesOf(state))
        if (!PageInArea(area, page)) return false;
    return true;
}

std::string ObjectKey(const std::string& kind, const std::string& object, const std::string& state) {
    // The object's page is its text up to the first '/'. Object "201:bedroom/2.14" in state
    // "201:bedroom" keeps no suffix; in "201:bedroom+40:options" it gets " in
    // 201:bedroom+40:options".
    const std::string page = object.substr(0, object.find('/'));
    return kind + " " + object + (state == page ? "" : " in " + state);
}

bool ParseQuizStage(const std::string& text, QuizStage* stage) {
    std::istringstream in(text);
    std::string word;
    // The first word must be "quiz" and the count from 1 to 40. For example, "quiz 5 100,200
    // 300,200 500,200" fills three points.
    if (!(in >> word) || word != "quiz" || !(in >> stage->answers) || stage->answers < 1 || stage->answers > 40)
        return false;
    for (int i = 0; i < 3; ++i) {
        char comma = 0;
        if (!(in >> stage->x[i] >> comma >> stage->y[i]) || comma != ',') return false;
    }
    // Any word after the third pair makes the text invalid; on false the stage may already be
    // partly filled.
    return !(in >> word);
}

int QuizRightPosition() {
    // Only the last page of the frame is searched, and the first flag quiz found across its panels
    // in list order decides.
    QMCPageWindow* top = QMCFramePages::GetLastPage();
    QMCPage* page = top != nullptr ? top->GetPage() : nullptr;
    if (page == nullptr) return 0;
    QMCPanelList& panels = page->GetPanels();
    for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
        QMCDisplayObjectList& objects = p->GetObjectList();
        for (QMCDisplayObject* o = objects.GetHead(); o != nullptr; o = objects.GetNext(o))
            if (auto* quiz = dynamic_cast<QMCFlyTheFlag*>(o); quiz != nullptr) {
                const int position = quiz->GetRightPosition();
                // A position outside 1 to 3 reads as no quiz, like an absent one.
                return position >= 1 && position <= 3 ? position : 0;
            }
    }
    return 0;
}

}  // namespace crawl
