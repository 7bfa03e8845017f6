/*
 * Serves the current session's user names to a list view, for logging in, opening a page or
 * picking another user. The callbacks below get their QMCUserData back from each list item's
 * source and call into it. Rebuild refills the names and the count from the users table. Load also
 * finds the text style, sizes the lines and loads the background picture. ChooseItem either opens
 * the configured page or closes the popup and hands the name to the panel beneath it.
 */
#include "title/data/QMCUserData.h"

#include <algorithm>
#include <new>

#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "graphics/QMCDibImages.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"
#include "media/QMCWaveActions.h"
#include "platform/debug.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "title/data/QMCPrintData.h"
#include "title/data/QMCUserSession.h"

namespace {

// The page id of a list that opens no page.
constexpr std::int32_t kNoPage = -2;

// QMCUserData's constructor registers these callbacks, so an item's source is cast back to that
// list without a check.
QMCUserData& DataOf(const QMCListItem& item) { return *static_cast<QMCUserData*>(item.GetSource()); }

QMCFlag DrawName(const QMCListItem& item, QMCCanvas* canvas, const QMCRect& rect, QMCFlag selected) {
    QMCUserData& data = DataOf(item);
    const char* name = data.GetName(item.GetIndex());
    // An index outside the names, such as a negative index for no item, draws nothing and answers
    // 0.
    if (name == nullptr) return 0;
    return DrawItemText(canvas, rect, name, nullptr, data.GetTextStyle(), selected);
}

QMCFlag ChooseName(const QMCListItem& item, std::int32_t) { return DataOf(item).ChooseItem(item.GetIndex()); }

// Every point inside an item counts as a hit.
QMCFlag HitName(const QMCListItem&, const QMCPoint&) { return 1; }

void RollOverName(const QMCListItem& item) {
    // Negative indices stand for no item, so the hand cursor shows only over a real name.
    if (item.GetIndex() >= 0) ObjectEnvironment().SetCursorByName("Hand");
}

std::int32_t ActivateName(const QMCListItem& item, std::int32_t code, std::int32_t) {
    return DataOf(item).ActivateItem(item.GetIndex(), code);
}

void NameText(const QMCListItem& item, QMCString& text) {
    const char* name = DataOf(item).GetName(item.GetIndex());
    text = name != nullptr ? name : "";
}

// Returns the first name that CompareTexts rates at or after the text, or -1 when no name does.
std::int32_t FindName(QMCListDataSource& source, const char* text) {
    const auto& names = static_cast<QMCUserData&>(source).GetNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (source.CompareTexts(names[i].c_str(), text) >= 0) return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace

QMCUserData::QMCUserData() {
    SetItemCallbacks(DrawName, ChooseName, HitName, RollOverName, ActivateName);
    SetTextCallbacks(NameText, FindName);
    // The page id is unsigned, so -2 is stored as 0xFFFFFFFE until ReadDefinition reads the real
    // id.
    m_PageId = static_cast<std::uint32_t>(kNoPage);
}

QMCUserData::~QMCUserData() { m_Background.Delete(); }

QMCFlag QMCUserData::ReadDefinition(QMCArchive& archive, QMCDisplayObject*) {
    QMCOwnedString picture;
    QMCOwnedString sound;
    // The archive holds these five fields in exactly this order, so reading them in any other
    // order misreads every later field.
    archive.ReadInt32(m_StyleId).ReadUInt32(m_Mode).ReadString(picture).ReadString(sound).ReadUInt32(m_PageId);
    m_PictureName = picture.GetData();
    m_ClickSound = sound.GetData();
    return 1;
}

const char* QMCUserData::GetName(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(m_Names.size())) return nullptr;
    return m_Names[static_cast<std::size_t>(index)].c_str();
}

void QMCUserData::Rebuild() {
    // The names are cleared first, so without a session the list shows nothing and its count
    // becomes 0.
    m_Names.clear();
    QMCUserSession* session = QMCUserSession::Current();
    if (session == nullptr) {
        PW_DEBUG(UserData, "user list: no user session is open");
    } else {
        m_Names = session->GetUsersTable().GetUserNames();
        QMCUserRecord* user = session->GetCurrentUser();
        // Only the first name equal to the current user's is removed, so with two users named
        // "Ann" one "Ann" stays; kPickForLogIn keeps every name.
        if ((m_Mode == kOpenPage || m_Mode == kPickOthers) && user != nullptr && !user->GetName().empty()) {
            const auto it = std::find(m_Names.begin(), m_Names.end(), user->GetName());
            if (it != m_Names.end()) m_Names.erase(it);
        }
    }
    // The count is set after the names, so the count always matches the names.
    SetCount(static_cast<std::int32_t>(m_Names.size()));
}

QMCFlag QMCUserData::Load(QMCDisplayObject* owner) {
    Rebuild();
    // Looked up at each attach until found, reported each time it is not;
    // the list goes on in the default look.
    if (m_TextStyle == nullptr) {
        QMCStyleSheet* sheet = CurrentStyleSheet();
        m_TextStyle = sheet != nullptr ? sheet->FindTextStyle(m_StyleId) : nullptr;
        if (m_TextStyle == nullptr) {
            PW_DEBUG(UserData, "user list: no text style %d", int(m_StyleId));
            OhNoItsAnError(kMsgTemporaryError, "QMCBasicListBox::Character style specified was not defined");
        }
    }
    // A missing style may give a line height of 0, which is raised to 1 so items keep a positive
    // size.
    const std::int32_t step = std::max(1, ListLineHeight(m_TextStyle));
    if (QMCListView* view = AsListView(owner)) {
        if (QMCListStyle* style = view->GetListStyle()) style->SetItemSize(step);
    }
    // A picture that failed to load stays null and is tried again at the next Load.
    if (!m_PictureName.IsEmpty() && m_Background.IsNull()) {
        QMCString path;
        ObjectEnvironment().GetDataDirectory(path);
        path = path + "\\" + m_PictureName;
        m_Background = LoadImageFile(path.GetData());
        if (m_Background.IsNull()) PW_DEBUG(UserData, "user list: picture %s does not load", path.GetData());
    }
    return 1;
}

QMCFlag QMCUserData::ChooseItem(std::int32_t index) {
    const char* name = GetName(index);
    if (name == nullptr) return 0;
    if (m_Mode == kOpenPage) {
        QMCOpenPageAction open;
        // A page id that SetTarget rejects opens nothing, yet the choice still answers 1.
        if (open.SetTarget(m_PageId, 0)) open.Trigger();
        return 1;
    }
    // The popup that shows the list closes, and the first panel of the page
    // below it takes the name.
    QMCDisplayObject* owner = GetOwner();
    QMCPanel* panel = owner != nullptr ? owner->GetOwnerPanel() : nullptr;
    QMCPageWindow* window = panel != nullptr ? panel->GetPage() : nullptr;
    if (window == nullptr) {
        PW_DEBUG(UserData, "user list: no page shows the list");
        return 1;
    }
    // The parent page and a copy of the name are taken before the popup closes, because the name
    // points into m_Names.
    QMCPageWindow* parent = window->GetParentPage();
    const QMCString chosen(name);
    QMCClosePageAction close;
    if (close.SetTarget(window->GetPageId())) close.Trigger();
    QMCPage* page = parent != nullptr ? parent->GetPage() : nullptr;
    QMCPanel* first = page != nullptr ? page->GetPanels().GetHead() : nullptr;
    // Only a first panel that is also a QMCUserChooser takes the name.
    if (auto* chooser = dynamic_cast<QMCUserChooser*>(first))
        chooser->SelectUser(chosen);
    else
        PW_DEBUG(UserData, "user list: the page below has no panel that takes a user");
    return 1;
}

std::int32_t QMCUserData::ActivateItem(std::int32_t index, std::int32_t code) {
    if (code == 3) {
        if (std::unique_ptr<QMCPlayWaveAction> wave = MakeClickSound()) wave->Trigger();
    }
    return index;
}

std::unique_ptr<QMCPlayWaveAction> QMCUserData::MakeClickSound() const {
    if (m_ClickSound.IsEmpty()) return nullptr;
    auto wave = std::make_unique<QMCPlayWaveAction>();
    wave->SetUseOwnerPath(0);
    // A wave with no player is dropped here, so no half-set action is ever triggered.
    if (wave->SetupWave(m_ClickSound, -1, -1, 1, 1, 1, nullptr) == 0) {
        PW_DEBUG(UserData, "user list: click sound %s has no player", m_ClickSound.CStr());
        return nullptr;
    }
    return wave;
}

std::int32_t QMCUserData::DeleteUser(std::int32_t index) {
    QMCUserSession* session = QMCUserSession::Current();
    const char* name = GetName(index);
    if (session != nullptr && name != nullptr) {
        const std::int32_t id = session->GetUsersTable().FindUserByName(name);
        // A name with no id or a failed delete is only logged; the list is rebuilt either way to
        // show what the table holds now.
        if (id < 0 || !session->DeleteUser(id)) PW_DEBUG(UserData, "user list: %s was not deleted whole", name);
    }
    Rebuild();
    return GetCount();
}

void RegisterUserDataSources() {
    // A failed allocation gives the registry null instead of throwing.
    GetDataSourceRegistry().Register("UserData", []() -> QMCListDataSource* { return new (std::nothrow) QMCUserData(); });
    GetDataSourceRegistry().Register("PrintData",
                                     []() -> QMCListDataSource* { return new (std::nothrow) QMCPrintData(); });
}
