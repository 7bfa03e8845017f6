#include "title/screens/QMCLoginPanel.h"

#include <new>
#include <string>

#include "core/QMCArchive.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "platform/debug.h"
#include "script/QMCConversions.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCScriptVariable.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPanel.h"
#include "stage/QMCSprite.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCUserSession.h"

using plat::debug::Channel;

namespace {

// The names of the record's objects, for the debug lines.
constexpr const char* kSlotNames[] = {"chooser", "second object", "name box", "age box", "address 1 box",
                                      "address 2 box", "address 3 box", "photo sprite"};

// The edit boxes in their chain order, with their flowing flags (the first
// two address lines flow on into the next) and the users table field that
// keeps each, whose width is the most a box takes.
struct BoxField {
    QMCLoginPanel::ObjectSlot slot;
    QMCFlag flowsOn;
    int field;
};
constexpr BoxField kBoxes[] = {{QMCLoginPanel::kNameBox, 0, QMCUsersTable::kName},
                               {QMCLoginPanel::kAgeBox, 0, QMCUsersTable::kAge},
                               {QMCLoginPanel::kAddress1Box, 1, QMCUsersTable::kAddress1},
                               {QMCLoginPanel::kAddress2Box, 1, QMCUsersTable::kAddress2},
                               {QMCLoginPanel::kAddress3Box, 0, QMCUsersTable::kAddress3}};

// The script variable with the id (0: none).
QMCScriptVariable* FindVariable(std::int32_t id) {
    if (id == 0) return nullptr;
    return GetScopeRegistry().FindVariable(id, -1, -1);
}

QMCUserSession* Session() {
    QMCTitleState* state = QMCTitleState::Get();
    if (state != nullptr && state->GetUserSession().IsOpen()) return &state->GetUserSession();
    return QMCUserSession::Current();
}

QMCFlag IsLoggedIn() {
    const QMCTitleState* state = QMCTitleState::Get();
    return state != nullptr ? state->IsLoggedIn() : 0;
}

// The name of the session's current user; empty when nobody is loaded.
std::string LoggedInName(QMCUserSession& session) {
    const QMCUserRecord* user = session.GetCurrentUser();
    if (user == nullptr || user->GetUserId() == QMCUserRecord::kNoUser) return {};
    QMCUsersTable& users = session.GetUsersTable();
    if (users.FindUser(user->GetUserId()) == 0) {
        PW_DEBUG(UserData, "log-in panel: the current user %d has no row", int(user->GetUserId()));
        return {};
    }
    return users.GetName();
}

QMCUserRow RowOfForm(const QMCLoginForm& form) {
    QMCUserRow row;
    row.name = form.name.GetData();
    row.photoId = form.photo;
    row.age = form.age.GetData();
    row.address1 = form.address1.GetData();
    row.address2 = form.address2.GetData();
    row.address3 = form.address3.GetData();
    // A new user starts on trek 1, the first of the five that CreateTreks
    // writes: on trek 0, which has no row, no clue or answer would ever be
    // live.
    row.trekNum = 1;
    return row;
}

}  // namespace

QMCLoginPanel::QMCLoginPanel() { m_ObjectIds.fill(-1); }

QMCLoginPanel::~QMCLoginPanel() = default;

QMCFlag QMCLoginPanel::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    if (QMCDisplay::ReadDefinition(archive, page) == 0) return 0;
    return ReadFields(archive);
}

QMCFlag QMCLoginPanel::ReadFields(QMCArchive& archive) {
    for (std::int32_t& id : m_ObjectIds) archive.ReadInt32(id);
    archive.ReadUInt32(m_TargetPage).ReadInt32(m_PhotoVariableId);
    if (archive.Fail() != 0)
        return plat::debug::Fail(Channel::PageData, "log-in panel %d: object ids cut short", GetId());
    return 1;
}

void QMCLoginPanel::FindObjects() {
    for (int slot = 0; slot < kObjectCount; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        QMCDisplayObject* object = FindObjectById(m_ObjectIds[index]);
        // The boxes must be edit boxes and the photo a sprite; anything else
        // is left out as if missing.
        const bool isBox = slot >= kNameBox && slot <= kAddress3Box;
        if (object != nullptr && ((isBox && dynamic_cast<QMCEditBox*>(object) == nullptr) ||
                                  (slot == kPhoto && dynamic_cast<QMCSprite*>(object) == nullptr))) {
            PW_DEBUG(Pages, "log-in panel %d: object %d (%s) is of the wrong kind", GetId(), m_ObjectIds[index],
                     kSlotNames[index]);
            object = nullptr;
        } else if (object == nullptr && slot != kSecond) {
            PW_DEBUG(Pages, "log-in panel %d: no object %d (%s) on the page", GetId(), m_ObjectIds[index],
                     kSlotNames[index]);
        }
        m_Objects[index] = object;
    }
}

QMCDisplayObject* QMCLoginPanel::GetObject(ObjectSlot slot) const {
    if (slot < 0 || slot >= kObjectCount) return nullptr;
    return m_Objects[static_cast<std::size_t>(slot)];
}

QMCEditBox* QMCLoginPanel::GetBox(ObjectSlot slot) const {
    if (slot < kNameBox || slot > kAddress3Box) return nullptr;
    return static_cast<QMCEditBox*>(GetObject(slot));
}

QMCSprite* QMCLoginPanel::GetPhotoSprite() const { return static_cast<QMCSprite*>(GetObject(kPhoto)); }

QMCFlag QMCLoginPanel::FormOfUser(QMCUsersTable& users, const std::string& name, QMCLoginForm& form) {
    const std::int32_t id = users.FindUserByName(name.c_str());
    if (id < 0 || users.FindUser(id) == 0) return 0;
    form.name = users.GetName().c_str();
    form.age = users.GetAge().c_str();
    form.address1 = users.GetAddress1().c_str();
    form.address2 = users.GetAddress2().c_str();
    form.address3 = users.GetAddress3().c_str();
    form.photo = users.GetPhotoId();
    return 1;
}

void QMCLoginPanel::SetChooser(QMCFlag disabled, QMCFlag pageCloseIfClicked, QMCFlag hide) {
    QMCDisplayObject* chooser = GetObject(kChooser);
    if (chooser == nullptr) return;
    chooser->SetLogicalProperty(kPropDisabled, disabled);
    if (hide != 0) {
        chooser->SetLogicalProperty(kPropVisible, 0);
    } else {
        chooser->SetLogicalProperty(kPanelPropPageCloseIfClicked, pageCloseIfClicked);
    }
}

QMCFlag QMCLoginPanel::Create() {
    const QMCFlag result = QMCDisplay::Create();
    FindObjects();
    for (const BoxField& field : kBoxes) {
        if (QMCEditBox* box = GetBox(field.slot)) {
            AddEditField(box, field.flowsOn);
            box->SetMaxLength(QMCUserTable::FieldWidth(QMCUsersTable::kSpec, field.field));
        }
    }

    QMCUserSession* session = Session();
    if (session == nullptr) PW_DEBUG(UserData, "log-in panel %d: no user session is open", GetId());
    const std::int32_t count =
        session != nullptr ? static_cast<std::int32_t>(session->GetUsersTable().GetUserNames().size()) : 0;
    const QMCFlag loggedIn = IsLoggedIn();
    if (count == 0) {
        NewUser(0);
        SetChooser(1, 0, 1);
        PlayAnimation(kNoUsersAnimation);
    } else {
        // The user logged in; before anybody is, the newest row: the only
        // one, or the last. (The last row is the user saved last, who is no
        // longer the one logged in once a second user has logged in.)
        QMCUsersTable& users = session->GetUsersTable();
        std::string name = loggedIn != 0 ? LoggedInName(*session) : std::string();
        if (name.empty()) name = count == 1 ? users.GetFirstName() : users.GetLastName();
        QMCLoginForm form;
        if (FormOfUser(users, name, form) != 0) {
            ShowForm(form, 0);
        } else {
            PW_DEBUG(UserData, "log-in panel %d: user %s has no row", GetId(), name.c_str());
        }
        if (count == 1 || loggedIn != 0) {
            SetChooser(1, 0, 0);
        } else {
            SetChooser(0, 1, 0);
        }
        if (loggedIn == 0) PlayAnimation(count == 1 ? kOneUserAnimation : kUsersAnimation);
    }
    // Once somebody has logged in the passport is read-only.
    if (loggedIn != 0) {
        for (const BoxField& field : kBoxes)
            if (QMCEditBox* box = GetBox(field.slot)) box->Disable(0);
    }
    return result;
}

void QMCLoginPanel::FocusBox(QMCEditBox* box) {
    if (box == nullptr) return;
    box->OnSetFocus();
    SetFocusObject(box);
}

QMCFlag QMCLoginPanel::OnOpen() {
    const QMCFlag result = QMCDisplay::OnOpen();
    QMCUserSession* session = Session();
    const bool users = session != nullptr && !session->GetUsersTable().GetUserNames().empty();
    if (!users) {
        FocusBox(GetBox(kNameBox));
    } else {
        if (QMCEditBox* name = GetBox(kNameBox)) EnableEditField(name, 0, 1);
        FocusBox(GetBox(kAgeBox));
    }
    return result;
}

void QMCLoginPanel::NewUser(QMCFlag redraw) {
    QMCLoginForm form;
    form.photo = Random(kPhotoCount);
    ShowForm(form, redraw);
    // A logged-in user's passport is read-only; a new user's blank form is
    // written in whole, so every box takes typing again.
    for (const BoxField& field : kBoxes)
        if (QMCEditBox* box = GetBox(field.slot); box != nullptr && field.slot != kNameBox) box->Enable(redraw);
    if (QMCEditBox* name = GetBox(kNameBox)) {
        EnableEditField(name, 1, redraw);
        FocusBox(name);
    }
    m_NewUser = 1;
}

void QMCLoginPanel::SetPhotoVariable(std::int32_t photo) {
    if (m_PhotoVariableId == 0) return;
    if (QMCScriptVariable* variable = FindVariable(m_PhotoVariableId)) {
        variable->SetNumber(photo);
    } else {
        PW_DEBUG(Pages, "log-in panel %d: no photo variable %d", GetId(), m_PhotoVariableId);
    }
}

void QMCLoginPanel::ShowForm(const QMCLoginForm& form, QMCFlag redraw) {
    const QMCString* texts[] = {&form.name, &form.age, &form.address1, &form.address2, &form.address3};
    for (std::size_t i = 0; i < std::size(kBoxes); ++i)
        if (QMCEditBox* box = GetBox(kBoxes[i].slot)) box->SetText(*texts[i], redraw);
    if (QMCSprite* photo = GetPhotoSprite()) photo->SetFrame(form.photo);
    SetPhotoVariable(form.photo);
}

void QMCLoginPanel::ReadForm(QMCLoginForm& form) {
    QMCString* texts[] = {&form.name, &form.age, &form.address1, &form.address2, &form.address3};
    for (std::size_t i = 0; i < std::size(kBoxes); ++i) {
        *texts[i] = QMCString();
        if (QMCEditBox* box = GetBox(kBoxes[i].slot)) box->GetStringProperty(kPropText, *texts[i]);
    }
    QMCSprite* photo = GetPhotoSprite();
    form.photo = photo != nullptr ? photo->GetFrame() : 0;
}

void QMCLoginPanel::SelectUser(const QMCString& name) {
    m_NewUser = 0;
    QMCUserSession* session = Session();
    QMCLoginForm form;
    if (session == nullptr || FormOfUser(session->GetUsersTable(), name.GetData(), form) == 0) {
        PW_DEBUG(UserData, "log-in panel %d: no user %s to show", GetId(), name.GetData());
        return;
    }
    // The name as it was asked for; the rest from the user's row.
    form.name = name;
    ShowForm(form, 1);
    if (QMCEditBox* age = GetBox(kAgeBox)) {
        SetFocusObject(age);
        age->Enable(1);
        age->OnSetFocus();
    }
    if (QMCEditBox* box = GetBox(kNameBox)) EnableEditField(box, 0, 1);
}

QMCLoginPanel::Result QMCLoginPanel::NotWritten(const QMCUsersTable& users) {
    // The users table has told the user why (its Retry writes again); the
    // passport stays.
    PW_DEBUG(UserData, "log-in panel %d: %s", GetId(), users.GetPathAndProblem().c_str());
    return kNotWritten;
}

QMCLoginPanel::Result QMCLoginPanel::LogIn() {
    QMCLoginForm form;
    ReadForm(form);
    QMCUserSession* session = Session();
    if (form.name.IsEmpty()) {
        PlayIncompleteSound();
        return kIncomplete;
    }
    if (session == nullptr) {
        PW_DEBUG(UserData, "log-in panel %d: no user session to log in to", GetId());
        return kNotWritten;
    }
    QMCUsersTable& users = session->GetUsersTable();
    std::int32_t id = users.FindUserByName(form.name.GetData());
    if (id < 0) {
        if (form.age.IsEmpty() || (form.address1.IsEmpty() && form.address2.IsEmpty() && form.address3.IsEmpty())) {
            PlayIncompleteSound();
            return kIncomplete;
        }
        // The user's row and treks, both or neither: a user who could not
        // be written whole is not made, nor logged in, and is told why.
        id = session->AddUser(RowOfForm(form));
        if (id < 0) {
            PW_DEBUG(UserData, "log-in panel %d: new user %s was not written", GetId(), form.name.GetData());
            return NotWritten(users);
        }
    } else if (m_NewUser != 0) {
        PlaySound(kNameTakenSound);
        return kNameTaken;
    } else {
        // The passport's fields from the form, the progress from the row.
        QMCUserRow row;
        if (users.ReadUser(id, row) == 0) {
            PW_DEBUG(UserData, "log-in panel %d: user %d has no row", GetId(), int(id));
            return kNotWritten;
        }
        QMCUserRow updated = RowOfForm(form);
        updated.seenRosette = row.seenRosette;
        updated.newPost = row.newPost;
        updated.journeyDate = row.journeyDate;
        updated.movieSeen = row.movieSeen;
        updated.trekNum = row.trekNum;
        updated.trekPart = row.trekPart;
        updated.trekSkill = row.trekSkill;
        if (users.WriteUser(id, updated) == 0) {
            // Refused (the user was told). A row that holds the passport
            // already was refused only its place as the table's last (whose
            // name the panel offers first): the user still logs in.
            QMCUserRow held;
            if (users.ReadUser(id, held) == 0 || held != updated) {
                PW_DEBUG(UserData, "log-in panel %d: user %d was not rewritten", GetId(), int(id));
                return NotWritten(users);
            }
            PW_DEBUG(UserData, "log-in panel %d: user %d logs in without being made the table's last", GetId(),
                     int(id));
        }
    }

    QMCTitleState* state = QMCTitleState::Get();
    if (state != nullptr) state->SetUserChanged(1);
    QMCUserRecord* user = session->GetCurrentUser();
    if (user == nullptr || user->Load(id) == 0) {
        PW_DEBUG(UserData, "log-in panel %d: user %d did not load", GetId(), int(id));
        return kNotWritten;
    }
    if (state != nullptr) {
        state->SetLoggedIn(1);
        // The trek variables: the eighth and ninth ids are the trek part and
        // number; the tenth marks that a trek is still to come.
        if (QMCScriptVariable* v = FindVariable(state->GetVariableId(8))) v->SetNumber(user->GetTrekPart());
        if (QMCScriptVariable* v = FindVariable(state->GetVariableId(9))) v->SetNumber(user->GetTrekNum());
        if (user->GetTrekNum() < 6) {
            if (QMCScriptVariable* v = FindVariable(state->GetVariableId(10))) v->SetNumber(1);
        }
    }
    QMCChangePageAction change;
    if (change.SetTargetByEffect(m_TargetPage, kLogInEffect) != 0) {
        change.Trigger();
    } else {
        PW_DEBUG(Pages, "log-in panel %d: no page %u to go to", GetId(), m_TargetPage);
    }
    return kLoggedIn;
}

void QMCLoginPanel::PlayAnimation(const char* name) {
    QMCPlayPicsAction pics;
    if (pics.Setup(QMCString(name), -1, -1, 1, 1, 0, this, 0, 0) != 0) {
        pics.Trigger();
    } else {
        PW_DEBUG(Media, "log-in panel %d: animation %s not set up", GetId(), name);
    }
}

void QMCLoginPanel::PlaySound(const char* name) {
    QMCPlayWaveAction wave;
    if (wave.SetupWave(QMCString(name), -1, -1, 1, 1, 0, this) != 0) {
        wave.Trigger();
    } else {
        PW_DEBUG(Media, "log-in panel %d: sound %s not set up", GetId(), name);
    }
}

void RegisterLoginPanel() {
    RegisterPanelClass(KwPanel::LoginPanel, []() -> QMCPanel* { return new (std::nothrow) QMCLoginPanel; });
}
