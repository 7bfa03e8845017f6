#include "title/screens/QMCOptionAction.h"

#include <cstring>
#include <memory>

#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCDibImages.h"
#include "platform/debug.h"
#include "platform/memory.h"
#include "platform/shell.h"
#include "script/QMCFactories.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPagePicture.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "stage/QMCPanelTextSource.h"
#include "stage/QMCPrinting.h"
#include "script/QMCScriptTypeIds.h"
#include "title/data/QMCOptionContext.h"
#include "title/data/QMCUserSession.h"

namespace {

constexpr plat::UINT kTextFormat = 1;        // CF_TEXT
constexpr std::int32_t kNoticeLineId = 6000;  // the line under printed and copied texts

QMCOptionContext* Options() {
    QMCOptionContext* options = QMCOptionContext::Current();
    if (options == nullptr) PW_DEBUG(UserData, "option command: the title has no options");
    return options;
}

// The options page window, while an options screen is open.
QMCPageWindow* OpenOptionsPage() {
    QMCOptionContext* options = Options();
    QMCPageWindow* page = options != nullptr ? options->GetOptionPage() : nullptr;
    if (page == nullptr || !QMCFramePages::IsPageOpen(page)) {
        PW_DEBUG(UserData, "option command: no options page is open");
        return nullptr;
    }
    return page;
}

// The text of the page's first panel (empty when it has none); false when
// that panel is no text panel.
bool FirstPanelText(QMCPageWindow* page, QMCString& text) {
    QMCPage* script = page != nullptr ? page->GetPage() : nullptr;
    QMCPanel* first = script != nullptr ? script->GetPanels().GetHead() : nullptr;
    auto* source = dynamic_cast<QMCPanelTextSource*>(first);
    if (source == nullptr) {
        PW_DEBUG(UserData, "option command: the page's first panel holds no text");
        return false;
    }
    text = source->GetPanelText();
    return true;
}

QMCUserSession* Session() {
    QMCUserSession* session = QMCUserSession::Current();
    if (session == nullptr || session->GetCurrentUser() == nullptr) {
        PW_DEBUG(UserData, "option command: no user session is open");
        return nullptr;
    }
    return session;
}

// A navigation action's record as a page stores it: the command, no
// parameter text, limit 0 and no pages (the none page id each).
constexpr std::uint8_t kFillNameAndDateRecord[24] = {0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE};

// Fills the name and date boxes of the page (the navigation action's
// command 50, owned by the page's first panel).
void FillNameAndDate(QMCPageWindow& window) {
    QMCPage* page = window.GetPage();
    QMCPanel* first = page != nullptr ? page->GetPanels().GetHead() : nullptr;
    if (first == nullptr) {
        PW_DEBUG(UserData, "option command: page %u has no panel for its name and date", window.GetPageId());
        return;
    }
    if (IsActionClassRegistered(g_Act_navcontrol) == 0) {
        PW_DEBUG(UserData, "option command: no navigation action fills the name and date");
        return;
    }
    std::unique_ptr<QMCAction> fill(CreateActionById(g_Act_navcontrol));
    QMCArchive record(kFillNameAndDateRecord, sizeof kFillNameAndDateRecord);
    if (fill == nullptr || fill->ReadParameters(record, first) == 0) {
        PW_DEBUG(UserData, "option command: the name and date action could not be made");
        return;
    }
    fill->Execute();
}

// The page window painted whole by its own paint routine into an
// off-screen canvas of its size; the picture (null without a canvas) is the
// caller's.
QMCDibSection PaintPagePicture(QMCPageWindow& window) {
    QMCSize size;
    window.GetSize(size);
    if (size.width <= 0 || size.height <= 0) {
        PW_DEBUG(UserData, "option command: page %u has no size to paint", window.GetPageId());
        return {};
    }
    auto canvas = std::make_unique<QMCOffscreenCanvas>(size.width, size.height);
    if (!canvas->HasBitmap() || canvas->GetDC() == nullptr) {
        PW_DEBUG(UserData, "option command: no canvas of %dx%d for page %u", int(size.width), int(size.height),
                 window.GetPageId());
        return {};
    }
    window.Paint(canvas.get(), 1);
    // The caller keeps the bitmap: attaching it again drops the canvas's ownership.
    QMCDibSection picture = canvas->GetBitmap();
    canvas->SetBitmap(picture);
    canvas.reset();
    return picture;
}

// Opens the page, fills its name and date, paints it off-screen and closes
// it again; the picture (null when any step failed) is the caller's.
QMCDibSection RenderClosedPage(std::int32_t pageId) {
    const auto id = static_cast<std::uint32_t>(pageId);
    if (QMCFramePages::OpenPage(id, 0, 1) == 0) {
        PW_DEBUG(UserData, "option command: page %d to render does not open", int(pageId));
        return {};
    }
    QMCPageWindow* window = QMCFramePages::FindPageById(id);
    if (window == nullptr) {
        PW_DEBUG(UserData, "option command: page %d to render is not open", int(pageId));
        return {};
    }
    FillNameAndDate(*window);
    QMCDibSection picture = PaintPagePicture(*window);
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearDeferredActions(0);
    ClosePageWindow(window);
    return picture;
}

void PrintOrCopyPicture(const QMCDibSection& picture, bool print) {
    if (print)
        PrintBitmap(picture, 0);
    else
        CopyPictureToClipboard(picture, 0);
}

void CloseFirstPageChildren() {
    StopAllMedia(0);
    if (QMCPageWindow* first = QMCFramePages::GetFirstPage()) first->CloseChildPages(1);
}

}  // namespace

QMCOptionAction::QMCOptionAction() { SetTypeId(g_Act_Option); }

QMCFlag QMCOptionAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    if (archive.ReadInt32(m_Command).Fail() != 0)
        return plat::debug::Fail(plat::debug::Channel::Script, "option action: command cut short");
    return 1;
}

QMCFlag QMCOptionAction::SetCommand(std::int32_t command) {
    ClearOwner();
    m_Command = command;
    return 1;
}

void QMCOptionAction::CopyFrom(const QMCOptionAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_Command = source.m_Command;
}

plat::HGLOBAL QMCOptionAction::ConvertText(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    std::size_t returns = 0;
    for (const char* p = text; *p; ++p) returns += *p == '\r';
    plat::HGLOBAL block = plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_ZEROINIT, length + returns + 1);
    if (block == nullptr) return nullptr;
    char* out = static_cast<char*>(plat::GlobalLock(block));
    if (out == nullptr) {
        plat::GlobalFree(block);
        return nullptr;
    }
    for (const char* p = text; *p; ++p) {
        *out++ = *p;
        if (*p == '\r') *out++ = '\n';
    }
    *out = 0;
    plat::GlobalUnlock(block);
    return block;
}

QMCFlag QMCOptionAction::PutTextOnClipboard(const QMCString& text) {
    plat::HGLOBAL block = ConvertText(text.GetData());
    if (block == nullptr) return 0;
    QMCPageWindow* first = QMCFramePages::GetFirstPage();
    if (!plat::OpenClipboard(first != nullptr ? first->GetHwnd() : nullptr)) {
        PW_DEBUG(UserData, "option command: the clipboard does not open");
        plat::GlobalFree(block);
        return 0;
    }
    plat::EmptyClipboard();
    // The clipboard owns the block once it took it.
    const bool taken = plat::SetClipboardData(kTextFormat, block) != nullptr;
    plat::CloseClipboard();
    if (!taken) {
        PW_DEBUG(UserData, "option command: the clipboard refused the text");
        plat::GlobalFree(block);
        return 0;
    }
    return 1;
}

void QMCOptionAction::PrintOrCopyText(QMCPageWindow* page, bool print) {
    QMCString text;
    if (page == nullptr || !FirstPanelText(page, text)) return;
    if (!print) {
        QMCString notice;
        notice.LoadString(kNoticeLineId);
        PutTextOnClipboard(text + "\r\r" + notice);
        return;
    }
    plat::HGLOBAL block = ConvertText(text.GetData());
    if (block == nullptr) return;
    if (const char* locked = static_cast<const char*>(plat::GlobalLock(block))) {
        PrintText(locked, -1, nullptr, -1);
        plat::GlobalUnlock(block);
    }
    plat::GlobalFree(block);
}

void QMCOptionAction::PictureFile(bool print) {
    QMCPageWindow* page = OpenOptionsPage();
    if (page == nullptr) return;
    const QMCString stem = Options()->GetPictureStem(page->GetPageId());
    // A page that the picture table does not list has no picture to print
    // or copy. The stem alone names no file: asking for one put the
    // missing-file question (Abort quits) where nothing was missing.
    if (stem.IsEmpty() != 0) {
        PW_DEBUG(UserData, "option command: page %u has no picture to print or copy", page->GetPageId());
        return;
    }
    QMCString path;
    ObjectEnvironment().GetDataDirectory(path);
    path = path + "\\OPTIONS\\PRINT\\" + stem + ".dib";
    QMCDibSection picture = LoadImageFile(path.GetData());
    if (picture.IsNull()) {
        PW_DEBUG(UserData, "option command: picture %s does not load", path.GetData());
        return;
    }
    PrintOrCopyPicture(picture, print);
    picture.Delete();
}

void QMCOptionAction::OptionsPage(bool print) {
    QMCPageWindow* page = OpenOptionsPage();
    if (page == nullptr) return;
    QMCOptionContext& options = *Options();
    const std::uint32_t p = page->GetPageId();
    const std::int32_t r = print ? options.GetPrintPage(p) : options.GetCopyPage(p);
    // The page that is printed as another page filled in for the user (a
    // certificate), rendered while it is open for a moment.
    if (static_cast<std::int32_t>(p) == options.GetRenderPageId()) {
        QMCDibSection picture = RenderClosedPage(r);
        if (picture.IsNull()) return;
        PrintOrCopyPicture(picture, print);
        picture.Delete();
        return;
    }
    if (r == options.GetNoneValue()) {
        const QMCDibSection stashed = options.GetStashedPicture();
        if (!stashed.IsNull()) PrintOrCopyPicture(stashed, print);
        return;
    }
    // The page that offers its own print or copy.
    QMCOpenPageAction open;
    if (open.SetTarget(static_cast<std::uint32_t>(r), 0)) open.Trigger();
}

QMCFlag QMCOptionAction::Execute() {
    QMCOptionContext* options = QMCOptionContext::Current();
    switch (m_Command) {
        case kCopyText: PrintOrCopyText(OpenOptionsPage(), false); break;
        case kPrintText: PrintOrCopyText(OpenOptionsPage(), true); break;
        case kPrintNewestText: PrintOrCopyText(QMCFramePages::GetLastPage(), true); break;
        case kCopySecondPicture:
        case kCopyStashedPicture:
        case kPrintSecondPicture:
        case kPrintStashedPicture: {
            if (options == nullptr) break;
            const bool second = m_Command == kCopySecondPicture || m_Command == kPrintSecondPicture;
            const QMCDibSection picture = second ? options->GetSecondPicture() : options->GetStashedPicture();
            if (picture.IsNull()) {
                PW_DEBUG(UserData, "option command %d: no picture", int(m_Command));
                break;
            }
            PrintOrCopyPicture(picture, m_Command == kPrintSecondPicture || m_Command == kPrintStashedPicture);
            break;
        }
        case kNavigationSounds: {
            const bool on = options == nullptr || options->GetToggleForCommand(kNavigationSounds) != 0;
            QMCFramePages::SetNavSoundsSuppressed(on ? 0 : 1);
            if (on)
                EnableActionType(g_Act_PlayNavSound);
            else
                DisableActionType(g_Act_PlayNavSound);
            break;
        }
        case kNarration: {
            const bool on = options == nullptr || options->GetToggleForCommand(kNarration) != 0;
            if (on)
                EnableActionType(g_Act_PlayStickerNarration);
            else
                DisableActionType(g_Act_PlayStickerNarration);
            if (options != nullptr) options->SetNarration(on ? 1 : 0);
            break;
        }
        case kPageEffects:
            if (options == nullptr || options->GetToggleForCommand(kPageEffects) != 0)
                QMCFramePages::AllowEffects();
            else
                QMCFramePages::SuppressEffects();
            break;
        case kPrinterSetup: PrinterSetup(); break;
        case kClearStickers: {
            QMCUserSession* session = Session();
            if (session == nullptr) break;
            QMCUserRecord& user = *session->GetCurrentUser();
            if (user.GetUserId() == QMCUserRecord::kNoUser) {
                // Nobody is logged in: the stickers and users tables hold no
                // rows of user id -1, so clearing them writes nothing, and
                // only the record and its sticker list are cleared.
                user.SetSeenRosette(0);
                user.ClearStickers();
            } else if (user.ClearStickerBook() == 0) {
                // A clearing the stickers table or the users table refuses
                // (the user was told) is not made: the book keeps its stickers.
                break;
            }
            CloseFirstPageChildren();
            break;
        }
        case kClearJourneys: {
            QMCUserSession* session = Session();
            if (session == nullptr) break;
            QMCUserRecord& user = *session->GetCurrentUser();
            // Refused (the user was told), the log book keeps its journeys.
            if (session->GetJourneysTable().DeleteJourneys(user.GetUserId()) == 0) break;
            CloseFirstPageChildren();
            QMCUserRecordHost& host = user.GetHost();
            for (std::int32_t i = 1; i <= kJourneyElements; ++i) {
                host.SetElement(QMCUserRecordHost::kJourneyDone, i, 0);
                host.SetElement(QMCUserRecordHost::kJourneyList, i, 0);
            }
            host.SetNumber(QMCUserRecordHost::kJourneyCount, 0);
            break;
        }
        case kDeleteOtherUsers: {
            QMCUserSession* session = Session();
            if (session == nullptr) break;
            std::vector<std::string> names = session->GetUsersTable().GetUserNames();
            const std::string& own = session->GetCurrentUser()->GetName();
            if (!own.empty()) {
                for (auto it = names.begin(); it != names.end(); ++it) {
                    if (*it == own) {
                        names.erase(it);
                        break;
                    }
                }
            }
            for (const std::string& name : names) {
                const std::int32_t id = session->GetUsersTable().FindUserByName(name.c_str());
                if (id >= 0) session->DeleteUser(id);
            }
            break;
        }
        case kCopyPictureFile: PictureFile(false); break;
        case kPrintPictureFile: PictureFile(true); break;
        case kPrintOptionsPage: OptionsPage(true); break;
        case kCopyOptionsPage: OptionsPage(false); break;
        case kRestartTreks: {
            QMCUserSession* session = Session();
            if (session == nullptr) break;
            QMCUserRecord& user = *session->GetCurrentUser();
            if (user.GetUserId() == QMCUserRecord::kNoUser) {
                // Fault mended: nobody is logged in, so no treks are made for
                // user id -1 and no users row is written; the trek starts
                // again in the record and its variables.
                user.SetTrekNum(1);
                user.SetTrekPart(0);
                user.GetHost().SetNumber(QMCUserRecordHost::kTrekNumber, user.GetTrekNum());
                break;
            }
            const std::int32_t places = options != nullptr ? options->GetPlaceCount() : 0;
            // Refused (the user was told), the treks stay as they were.
            if (user.RestartTreks(places) == 0)
                PW_DEBUG(UserData, "option command %d: the treks were not restarted", int(m_Command));
            break;
        }
        case kPrintNewestPage:
            if (QMCPageWindow* newest = QMCFramePages::GetLastPage()) {
                QMCDibSection picture = PaintPagePicture(*newest);
                if (!picture.IsNull()) PrintOrCopyPicture(picture, true);
                picture.Delete();
            }
            break;
        default: break;
    }
    return 1;
}

void RegisterOptionAction() { RegisterActionClass(KwAct::Option, MakeActionClass<QMCOptionAction>()); }
