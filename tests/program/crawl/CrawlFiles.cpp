#include "tests/program/crawl/CrawlFiles.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/QMCEventHandler.h"
#include "app/QMCPageData.h"
#include "media/QMCPicsActions.h"
#include "media/QMCPlayVideoAction.h"
#include "media/QMCWaveActions.h"
#include "platform/backend.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "script/QMCAction.h"
#include "script/QMCScript.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCAnimHotspot.h"
#include "stage/QMCCollage.h"
#include "stage/QMCControlStrip.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPanel.h"
#include "stage/QMCSprite.h"
#include "tests/program/crawl/CrawlStage.h"
#include "title/data/QMCTitleData.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCUserRecord.h"
#include "title/screens/QMCFlagList.h"
#include "title/screens/QMCRandomMediaActions.h"
#include "title/screens/QMCStickers.h"

namespace crawl {

namespace {

namespace fs = std::filesystem;

// In the copy of the process: where the names go, and what asks now.
std::ofstream* g_Out = nullptr;
std::string g_By;

// A line a name: whether it was found, the name as the file layer was asked
// for it (or as the record holds it), and what asked.
void Note(bool found, const std::string& name) {
    if (g_Out == nullptr || name.empty()) return;
    *g_Out << (found ? "+" : "-") << '\t' << name << '\t' << g_By << '\n';
    g_Out->flush();
}

// The title's folder: only what is asked there is the title's (not the
// user's folders, nor the system's fonts).
std::string g_Top;

void Watch(const char* path, const plat::NativePath& result) {
    if (!result.path.empty() && result.path.rfind(g_Top, 0) != 0) return;
    // A path of the Linux file system is named from the title's folder on.
    const std::string asked = path[0] == '/' && !result.path.empty() ? result.path.substr(g_Top.size()) : path;
    Note(result.exists(), asked);
}

// The media names the actions hold, which the file layer is asked for
// only when an action runs; a script's own actions too.
void NoteActionList(QMCObList* actions) {
    for (QMCObject* a = actions != nullptr ? actions->GetHead() : nullptr; a != nullptr; a = actions->GetNext(a)) {
        if (auto* command = dynamic_cast<QMCCommandAction*>(a); command != nullptr && command->GetScript() != nullptr)
            NoteActionList(&command->GetScript()->m_Actions);
        std::vector<std::string> names;
        if (auto* wave = dynamic_cast<QMCWaveAction*>(a)) names.emplace_back(wave->GetWaveName().GetData());
        if (auto* pics = dynamic_cast<QMCMoviePlayPicsAction*>(a)) names.emplace_back(pics->GetName().GetData());
        if (auto* video = dynamic_cast<QMCPlayVideoAction*>(a)) names.emplace_back(video->GetMovieName().GetData());
        if (auto* r = dynamic_cast<QMCPlayRandomPicsAction*>(a))
            for (std::int32_t i = 0; i < r->GetCount(); ++i) names.emplace_back(r->GetName(i).GetData());
        if (auto* r = dynamic_cast<QMCPlayRandomWaveAction*>(a))
            for (std::int32_t i = 0; i < r->GetCount(); ++i) names.emplace_back(r->GetName(i).GetBuffer());
        if (auto* r = dynamic_cast<QMCPlayRandomOffsetPicsAction*>(a))
            for (std::int32_t i = 0; i < r->GetNameCount(); ++i) names.emplace_back(r->GetName(i).GetData());
        for (const std::string& name : names) Note(false, "?" + name);
    }
}

// The actions of each handler of the page, panel or object, and of each
// script of a sprite.
void NoteActions(QMCEventTarget& target) {
    QMCEventHandlerList& handlers = target.GetHandlers();
    for (QMCEventHandler* h = handlers.GetHead(); h != nullptr; h = handlers.GetNext(h)) NoteActionList(h->GetActions());
    if (auto* sprite = dynamic_cast<QMCSprite*>(&target)) {
        QMCScriptList& scripts = sprite->GetScripts();
        for (QMCScript* script = scripts.GetHead(); script != nullptr; script = scripts.GetNext(script))
            NoteActionList(&script->m_Actions);
    }
}

// Makes the object as its page's window does (its pictures, its
// animation), each item of a list of pictures as the list draws it, and
// notes the media names it and its actions hold.
void NoteObject(QMCDisplayObject& object) {
    object.Create();
    if (auto* list = dynamic_cast<QMCCollage*>(&object)) {
        if (auto* flags = dynamic_cast<QMCFlagData*>(list->GetDataSource())) {
            for (std::int32_t i = 0; i < flags->GetFlagCount(); ++i) flags->DrawItem(i, nullptr, QMCRect(), 0);
        }
    }
    if (auto* strip = dynamic_cast<QMCControlStrip*>(&object)) Note(false, "?" + std::string(strip->GetMediaName().GetData()));
    if (auto* hotspot = dynamic_cast<QMCAnimHotspot*>(&object)) Note(false, "?" + std::string(hotspot->GetAnimName().GetData()));
    // A sticker shows its place's picture until the user earns it, then its
    // own and its slap-on: earned here (in this copy alone), it is made
    // again.
    if (auto* sticker = dynamic_cast<QMCSticker*>(&object)) {
        Note(false, "?" + std::string(sticker->GetAnimationName().GetData()));
        QMCTitleState* state = QMCTitleState::Get();
        QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
        if (user != nullptr && user->HasSticker(sticker->GetStickerId()) == 0 && user->AddSticker(sticker->GetStickerId()) != 0) {
            object.Destroy();
            object.Create();
        }
    }
    NoteActions(object);
    object.Destroy();
}

// In the copy: every page, its panels and their objects.
void NoteAll() {
    // The pictures of the postcards a user pins on the noticeboard, one for
    // each attitude of each card of the catalogue, in the data folder's POST.
    if (QMCTitleState* state = QMCTitleState::Get()) {
        const QMCPostcardCatalogue& catalogue = state->GetPostcardCatalogue();
        g_By = "the postcard catalogue";
        for (std::int32_t i = 0; i < catalogue.GetEntryCount(); ++i) {
            for (std::int32_t line = 0; line < catalogue.GetLinesPerEntry(); ++line) {
                QMCString picture;
                catalogue.GetMessage(picture, i, line);
                if (!picture.IsEmpty()) Note(false, "?POST\\" + std::string(picture.GetData()));
            }
        }
    }
    ForEachTitlePage([](const std::string& name, QMCPage& page) {
        g_By = name + " action";
        NoteActions(page);
        QMCPanelList& panels = page.GetPanels();
        for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
            g_By = name + " action";
            NoteActions(*p);
            QMCDisplayObjectList& objects = p->GetObjectList();
            for (QMCDisplayObject* o = objects.GetHead(); o != nullptr; o = objects.GetNext(o)) {
                g_By = name + "/" + std::to_string(p->GetId()) + "." + std::to_string(o->GetId());
                NoteObject(*o);
            }
        }
    });
}

}  // namespace

std::string FileKey(std::string name) {
    for (char& ch : name) {
        if (ch == '\\') ch = '/';
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (name.size() > 2 && name[1] == ':') name.erase(0, 2);
    while (!name.empty() && name[0] == '/') name.erase(0, 1);
    if (name.rfind("data/", 0) == 0) name.erase(0, 5);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) name.erase(dot);
    return name;
}

TitleFiles::TitleFiles() {
    std::error_code ec;
    const fs::path top = fs::current_path(ec);
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string rel = fs::relative(it->path(), top, ec).generic_string();
        for (char& ch : rel) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        files_.insert("/" + rel);
        const std::size_t dot = rel.rfind('.');
        if (dot != std::string::npos && rel.find('/', dot) == std::string::npos) files_.insert("/" + rel.substr(0, dot));
    }
}

bool TitleFiles::Holds(const std::string& name) const {
    for (const std::string& f : files_)
        if (f.size() >= name.size() + 1 && f.compare(f.size() - name.size(), name.size(), name) == 0 &&
            f[f.size() - name.size() - 1] == '/')
            return true;
    return false;
}

std::vector<AskedFile> MissingRecordFiles(const std::string& scratch, const TitleFiles& files) {
    std::vector<AskedFile> missing;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::ofstream out(scratch, std::ios::trunc);
        g_Out = &out;
        std::error_code ec;
        g_Top = fs::current_path(ec).string() + "/";
        plat::SetReportOnStandardError(false);
        // A picture the loader cannot find is told in a box; the check goes
        // on past it (the box's last button: OK, Ignore, No).
        plat::SetMessageBoxBackend([](plat::LPCSTR, plat::LPCSTR, plat::UINT style) {
            return plat::MessageBoxButtons(style).back();
        });
        plat::SetPathWatchForTest(Watch);
        NoteAll();
        plat::SetPathWatchForTest(nullptr);
        out << "end\n";
        out.close();
        std::_Exit(0);
    }
    if (pid > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // Each name asked: found where any ask of it (under any extension) found
    // it, or the title's folder holds it.
    std::map<std::string, std::string> asked;  // key -> what asked first
    std::set<std::string> found;
    std::ifstream in(scratch);
    bool ended = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "end") {
            ended = true;
            continue;
        }
        const std::size_t a = line.find('\t');
        const std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        std::string name = line.substr(a + 1, b - a - 1);
        if (name.rfind('?', 0) == 0) name.erase(0, 1);
        const std::string key = FileKey(name);
        if (key.empty()) continue;
        if (line[0] == '+') found.insert(key);
        asked.emplace(key, line.substr(b + 1));
    }
    if (!ended) missing.push_back(AskedFile{"", "the pages could not all be loaded"});
    for (const auto& [key, by] : asked)
        if (found.count(key) == 0 && !files.Holds(key)) missing.push_back(AskedFile{key, by});
    return missing;
}

}  // namespace crawl
