/*
 * Runs the postcard screens, which pass their state to each other through the title state's
 * postcard record (mode, opening flag, position and draft). The Postcard action and the
 * noticeboard fill that record and then open the card's page, so the panels created there read it
 * in Create. The front panel plays the opening sound and, after a timer, turns to the page held in
 * title value 3, or goes to the other side on an outside click. The rear panel fills ten edit
 * boxes from the draft (writing) or from a card in the user's list (reading), returns them to the
 * draft on destruction and sends the card.
 */
#include "title/screens/QMCPostcards.h"

#include <new>
#include <string>

#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "graphics/QMCDibImages.h"
#include "platform/debug.h"
#include "platform/win_messages.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCSprite.h"
#include "stage/QMCTransition.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCUserRecord.h"

using plat::debug::Channel;

namespace {

// The front panels' one sound name.
QMCString& SharedSoundName() {
    // A function-local static, so every front panel shares one name; each completed ReadDefinition
    // replaces it, and the last panel read sets the sound for all of them.
    static QMCString name;
    return name;
}

// Null when there is no title state, and every caller checks for that.
QMCPostcardState* PostcardState() {
    QMCTitleState* state = QMCTitleState::Get();
    return state != nullptr ? &state->GetPostcardState() : nullptr;
}

// Without a title state this reports writing mode, so the panels then take their writing paths.
std::int32_t PostcardMode() {
    const QMCPostcardState* postcard = PostcardState();
    return postcard != nullptr ? postcard->mode : static_cast<std::int32_t>(QMCPostcardState::kWriting);
}

// Opens the page on top; 0 when the page is not accepted.
QMCFlag OpenPage(std::uint32_t pageId) {
    QMCOpenPageAction open;
    if (open.SetTarget(pageId, 0, 0) == 0)
        return plat::debug::Fail(Channel::Pages, "postcard: no page %u to open", pageId);
    return open.Trigger();
}

// -1 marks an empty slot. The slot is reset even when there is no main frame, so a second call
// does nothing.
void StopTimerSlot(QMCReceiver* owner, std::int32_t& slot) {
    if (slot == -1) return;
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->KillTimerFor(owner, slot);
    slot = -1;
}

}  // namespace

// ---- catalogue helpers ---------------------------------------------------------------

namespace postcards {

// The picture's file name is the catalogue message for the card's id and attitude.
QMCString RecordPicture(const QMCPostcardCatalogue& catalogue, const QMCPostcardRecord& record) {
    QMCString name;
    catalogue.GetMessage(name, record.card.cardId, record.card.attitude);
    return name;
}

// The card's top-left point on the noticeboard comes from the catalogue's pin position for the
// card's position.
QMCPoint RecordPinPoint(const QMCPostcardCatalogue& catalogue, const QMCPostcardRecord& record) {
    return catalogue.GetPinPosition(record.card.position);
}

// Returns the catalogue card id, not the list index, of the first record whose position matches.
// It returns -1 when none does, and the caller checks the result against the catalogue.
std::int32_t FindEntryOfRecord(const std::vector<QMCPostcardRecord>& list, std::int32_t position) {
    for (const QMCPostcardRecord& record : list)
        if (record.position == position) return record.card.cardId;
    return -1;
}

}  // namespace postcards

// ---- Postcard action -----------------------------------------------------------------

QMCPostcardAction::QMCPostcardAction() { SetTypeId(g_Act_Postcard); }

// The action's record is a single 32-bit catalogue card id.
QMCFlag QMCPostcardAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    if (archive.ReadInt32(m_Postcard).Fail() != 0)
        return plat::debug::Fail(Channel::Script, "postcard action: record cut short");
    return 1;
}

void QMCPostcardAction::CopyFrom(const QMCPostcardAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_Postcard = source.m_Postcard;
}

// Sets up the card before the page opens, so the panels created by OpenPage see the current card,
// writing mode, the opening flag and an empty draft. If there is no user or the card is unknown,
// nothing changes.
QMCFlag QMCPostcardAction::Execute() {
    QMCTitleState* state = QMCTitleState::Get();
    QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
    if (user == nullptr) return plat::debug::Fail(Channel::UserData, "postcard action: nobody to write a card");
    // A card outside the catalogue has no page and is not made current.
    if (state->GetPostcardCatalogue().GetEntry(m_Postcard) == nullptr) {
        return plat::debug::Fail(Channel::Script, "postcard action: card %d not in the catalogue of %d",
                                 static_cast<int>(m_Postcard),
                                 static_cast<int>(state->GetPostcardCatalogue().GetEntryCount()));
    }
    user->SetCurrentPostcard(m_Postcard);
    QMCPostcardState& postcard = state->GetPostcardState();
    // The opening flag makes the front panel start its timer and sound in OnOpen. The front
    // panel's destructor clears it again.
    postcard.opening = 1;
    postcard.mode = QMCPostcardState::kWriting;
    // Clears the previous card's text, so the rear panel starts with blank boxes.
    postcard.draft = QMCPostcardDraft();
    return OpenPage(state->GetPostcardCatalogue().GetPageId(m_Postcard));
}

// ---- front panel ------------------------------------------------------------------------

QMCFrontPostcardPanel::QMCFrontPostcardPanel() {
    m_Sound.SetUseOwnerPath(0);
    SetInputHeld(1);
}

// Clears the opening flag so the card's next opening starts cleanly. It also hands m_InputHeld to
// the draft's unturned flag, which the rear panel restores in FillFields.
QMCFrontPostcardPanel::~QMCFrontPostcardPanel() {
    StopTimer();
    if (QMCPostcardState* postcard = PostcardState()) {
        postcard->opening = 0;
        postcard->draft.unturned = m_InputHeld;
    }
}

const QMCString& QMCFrontPostcardPanel::GetSoundName() { return SharedSoundName(); }

// After the display record come the sound name, the transition name, the other side's page id and
// two guarded object ids. A single Fail check after the chained reads covers all of them.
QMCFlag QMCFrontPostcardPanel::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    if (QMCDisplay::ReadDefinition(archive, page) == 0) return 0;
    QMCString sound;
    archive.ReadString(sound).ReadString(m_Transition).ReadUInt32(m_OtherSidePage);
    archive.ReadInt32(m_Guarded[0]).ReadInt32(m_Guarded[1]);
    if (archive.Fail() != 0)
        return plat::debug::Fail(Channel::PageData, "front postcard panel %d: record cut short", GetId());
    // The shared name changes only after a complete record has been read.
    SharedSoundName() = sound;
    return 1;
}

// Restores the typed and unturned flags from the draft before anything else. Only writing mode
// stops the guarded objects from closing the page and sets up the sound and the other-side action.
// A failure in either setup ends Create before the base Create runs.
QMCFlag QMCFrontPostcardPanel::Create() {
    if (const QMCPostcardState* postcard = PostcardState()) {
        m_Typed = postcard->draft.written;
        m_InputHeld = postcard->draft.unturned;
    }
    if (PostcardMode() == QMCPostcardState::kWriting) {
        for (const std::int32_t id : m_Guarded)
            if (QMCDisplayObject* object = FindObjectById(id)) object->SetPageCloseIfClicked(0);
        if (m_Sound.SetupWave(SharedSoundName(), -1, -1, 1, 1, 1, this) == 0) {
            return plat::debug::Fail(Channel::Media, "front postcard panel %d: sound %s not set up", GetId(),
                                     SharedSoundName().CStr());
        }
        m_OtherSide.SetOwner(this);
        if (m_OtherSide.SetTarget(m_OtherSidePage, 0, 0) == 0) {
            return plat::debug::Fail(Channel::Pages, "front postcard panel %d: no other side %u", GetId(),
                                     m_OtherSidePage);
        }
    }
    return QMCDisplay::Create();
}

// The timer and the sound start only while the opening flag is set. If no timer slot is available,
// the slot is -1, so HandleMessage never turns the page and the panel stays until it is clicked.
QMCFlag QMCFrontPostcardPanel::OnOpen() {
    const QMCPostcardState* postcard = PostcardState();
    if (postcard != nullptr && postcard->opening != 0) {
        QMCMainFrame* frame = QMCMainFrame::Get();
        if (frame == nullptr || frame->SetTimer(this, &m_TimerSlot, kOpeningMs) == 0) {
            PW_DEBUG(Pages, "front postcard panel %d: no timer slot", GetId());
            m_TimerSlot = -1;
        }
        if (postcard->mode == QMCPostcardState::kWriting) m_Sound.Trigger();
    }
    return QMCDisplay::OnOpen();
}

void QMCFrontPostcardPanel::StopTimer() { StopTimerSlot(this, m_TimerSlot); }

// The page turns only on a WM_TIMER whose wParam, cut to 16 bits, equals this panel's slot. The
// timer is stopped first so that it fires once.
void QMCFrontPostcardPanel::HandleMessage(const QMCWindowMessage& message) {
    // The sprite panel's own tick shares this receiver.
    if (message.message != plat::WM_TIMER || m_TimerSlot == -1 ||
        static_cast<std::int16_t>(message.wParam) != m_TimerSlot) {
        QMCDisplay::HandleMessage(message);
        return;
    }
    StopTimer();
    const QMCTitleState* state = QMCTitleState::Get();
    if (state == nullptr) return;
    // Title value 3 holds the page id to turn to. The transition is looked up by the name read
    // from the record.
    const auto page = static_cast<std::uint32_t>(state->GetTitleValue(3));
    QMCChangePageAction change;
    if (change.SetTarget(page, FindTransition(m_Transition), 0) != 0) {
        change.Trigger();
    } else {
        PW_DEBUG(Pages, "front postcard panel %d: no page %u to turn to", GetId(), page);
    }
}

// In writing mode this stops the pending timer so the page turn cannot also fire, stops the media,
// clears the input hold and turns to the other side, returning 0. Other modes return 1 without
// acting.
QMCFlag QMCFrontPostcardPanel::OnClickOutside() {
    if (PostcardMode() != QMCPostcardState::kWriting) return 1;
    StopTimer();
    StopAllMedia(0);
    m_InputHeld = 0;
    m_OtherSide.Trigger();
    return 0;
}

// ---- rear panel ---------------------------------------------------------------------------

namespace {

// The box names, for the debug lines.
constexpr const char* kBoxNames[] = {"addressee", "message 1", "message 2", "message 3", "message 4",
                                     "message 5", "sender",    "address 1", "address 2", "address 3"};
// Whether a box's text flows on into the next.
constexpr QMCFlag kFlowsOn[] = {0, 1, 1, 1, 1, 0, 0, 1, 1, 0};
// The draft line of each box.
constexpr int kDraftLine[] = {QMCPostcardDraft::kAddressee, QMCPostcardDraft::kMessage1,
                              QMCPostcardDraft::kMessage1 + 1, QMCPostcardDraft::kMessage1 + 2,
                              QMCPostcardDraft::kMessage1 + 3, QMCPostcardDraft::kMessage1 + 4,
                              QMCPostcardDraft::kSender, QMCPostcardDraft::kAddress1,
                              QMCPostcardDraft::kAddress1 + 1, QMCPostcardDraft::kAddress1 + 2};
// The pcards.dbf field that keeps each box's text: its width is the most
// the box takes.
constexpr int kField[] = {QMCPostcardsTable::kDestName,     QMCPostcardsTable::kMessage1,
                          QMCPostcardsTable::kMessage1 + 1, QMCPostcardsTable::kMessage1 + 2,
                          QMCPostcardsTable::kMessage1 + 3, QMCPostcardsTable::kMessage1 + 4,
                          QMCPostcardsTable::kFromName,     QMCPostcardsTable::kAddress1,
                          QMCPostcardsTable::kAddress1 + 1, QMCPostcardsTable::kAddress1 + 2};

}  // namespace

// Box ids start at -1, so a panel whose record was never read finds no boxes.
QMCRearPostcardPanel::QMCRearPostcardPanel() {
    m_BoxIds.fill(-1);
    SetInputHeld(1);
}

QMCRearPostcardPanel::~QMCRearPostcardPanel() {
    // What the boxes hold goes back to the draft in both modes.
    if (QMCPostcardState* postcard = PostcardState()) postcard->draft = ReadDraft();
    // Frees the signature bitmap loaded in reading mode.
    m_Signature.Delete();
}

// After the display record come object ids A and B, the ten box ids in box order, the stamp sprite
// id and the other side's page id.
QMCFlag QMCRearPostcardPanel::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    if (QMCDisplay::ReadDefinition(archive, page) == 0) return 0;
    archive.ReadInt32(m_ObjectA).ReadInt32(m_ObjectB);
    for (std::int32_t& id : m_BoxIds) archive.ReadInt32(id);
    archive.ReadInt32(m_StampId).ReadUInt32(m_OtherSidePage);
    if (archive.Fail() != 0)
        return plat::debug::Fail(Channel::PageData, "rear postcard panel %d: record cut short", GetId());
    return 1;
}

// Box i is paired by index with kBoxNames, kFlowsOn, kDraftLine and kField, so those tables must
// keep the order of the record's box ids. A missing object, or one that is not an edit box, leaves
// a null entry, and every later use checks for it. Each box's length limit is the width of its
// pcards.dbf field.
void QMCRearPostcardPanel::FindBoxes() {
    for (std::size_t i = 0; i < m_BoxIds.size(); ++i) {
        QMCDisplayObject* object = FindObjectById(m_BoxIds[i]);
        m_Boxes[i] = dynamic_cast<QMCEditBox*>(object);
        if (m_Boxes[i] != nullptr)
            m_Boxes[i]->SetMaxLength(QMCUserTable::FieldWidth(QMCPostcardsTable::kSpec, kField[i]));
        if (m_Boxes[i] == nullptr) {
            PW_DEBUG(Pages, "rear postcard panel %d: no edit box %d (%s) on the page", GetId(), m_BoxIds[i],
                     kBoxNames[i]);
        }
    }
}

// Returns an empty string for a missing box.
QMCString QMCRearPostcardPanel::BoxText(Box box) const {
    QMCString text;
    if (QMCEditBox* edit = GetBox(box)) edit->GetStringProperty(kPropText, text);
    return text;
}

void QMCRearPostcardPanel::SetBoxText(Box box, const QMCString& text, QMCFlag redraw) {
    if (QMCEditBox* edit = GetBox(box)) edit->SetText(text, redraw);
}

// Runs the base Create first so FindObjectById can find the page's objects. Object B stops closing
// the page when there is at most one user or in reading mode. Object A stops closing it in reading
// mode, where the signature is also loaded. Only writing mode needs the other-side action. Fields
// are filled without a redraw.
QMCFlag QMCRearPostcardPanel::Create() {
    if (QMCDisplay::Create() == 0) return 0;
    FindBoxes();
    QMCTitleState* state = QMCTitleState::Get();
    // Counts as no users when there is no title state.
    const std::size_t users = state != nullptr ? state->GetUserSession().GetUsersTable().GetUserNames().size() : 0;
    const std::int32_t mode = PostcardMode();
    if (users <= 1 || mode == QMCPostcardState::kReading) {
        if (QMCDisplayObject* object = FindObjectById(m_ObjectB)) object->SetPageCloseIfClicked(0);
    }
    if (mode == QMCPostcardState::kReading) {
        if (QMCDisplayObject* object = FindObjectById(m_ObjectA)) object->SetPageCloseIfClicked(0);
        m_Signature = LoadBitmapResourceByName(kSignatureResource, 1);
        if (m_Signature.IsNull()) PW_DEBUG(Pages, "rear postcard panel %d: no signature picture", GetId());
    } else {
        m_OtherSide.SetOwner(this);
        if (m_OtherSide.SetTarget(m_OtherSidePage, 0, 0) == 0) {
            return plat::debug::Fail(Channel::Pages, "rear postcard panel %d: no other side %u", GetId(),
                                     m_OtherSidePage);
        }
    }
    FillFields(0);
    return 1;
}

// Edit fields are registered in box order with their flow flags, so typing past the end of message
// 1 runs on through message 5, and address 1 runs through address 3. Focus goes to the addressee
// only when writing.
QMCFlag QMCRearPostcardPanel::OnOpen() {
    const QMCFlag result = QMCDisplay::OnOpen();
    for (std::size_t i = 0; i < m_Boxes.size(); ++i)
        if (m_Boxes[i] != nullptr) AddEditField(m_Boxes[i], kFlowsOn[i]);
    if (PostcardMode() == QMCPostcardState::kWriting) {
        if (QMCEditBox* addressee = GetBox(kAddressee)) {
            addressee->OnSetFocus();
            SetFocusObject(addressee);
        }
    }
    return result;
}

// Only in reading mode is the signature drawn over the panel, at fixed coordinates. When no canvas
// is passed, the panel's own canvas is fetched and released again.
QMCFlag QMCRearPostcardPanel::Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) {
    if (QMCDisplay::Draw(canvas, rect, useSlate) == 0) return 0;
    if (PostcardMode() != QMCPostcardState::kReading || m_Signature.IsNull()) return 1;
    QMCCanvas* target = canvas != nullptr ? canvas : GetCanvas();
    if (target == nullptr) return 1;
    BlitDibAt(target, m_Signature, QMCPoint{kSignatureX, kSignatureY}, QMCMainFrame::GetPalette(), 0, 1);
    if (canvas == nullptr) ReleaseCanvas(target);
    return 1;
}

QMCFlag QMCRearPostcardPanel::OnClickOutside() {
    if (PostcardMode() != QMCPostcardState::kWriting) return 1;
    StopAllMedia(0);
    m_OtherSide.Trigger();
    m_InputHeld = 0;
    return 0;
}

// Reading mode looks up the first record in the current user's list at the state's position and
// shows its text in all ten boxes, then disables them. Writing mode copies the draft lines through
// kDraftLine and restores the typed and unturned flags. Returns 0 only when there is no postcard
// state.
QMCFlag QMCRearPostcardPanel::FillFields(QMCFlag redraw) {
    QMCTitleState* state = QMCTitleState::Get();
    QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
    const QMCPostcardState* postcard = PostcardState();
    if (postcard == nullptr) return 0;
    if (postcard->mode == QMCPostcardState::kReading) {
        const QMCPostcardRecord* record = nullptr;
        if (user != nullptr) {
            for (const QMCPostcardRecord& r : user->GetPostcardList())
                if (r.position == postcard->position) {
                    record = &r;
                    break;
                }
        }
        // A card that is not in the list shows empty boxes.
        QMCPostcardRow empty;
        const QMCPostcardRow& card = record != nullptr ? record->card : empty;
        if (record == nullptr) PW_DEBUG(UserData, "rear postcard panel %d: no card at %d", GetId(), postcard->position);
        SetBoxText(kAddressee, QMCString(card.destName.c_str()), redraw);
        SetBoxText(kSender, QMCString(card.fromName.c_str()), redraw);
        for (int i = 0; i < 5; ++i)
            SetBoxText(static_cast<Box>(kMessage1 + i), QMCString(card.messages[static_cast<std::size_t>(i)].c_str()),
                       redraw);
        for (int i = 0; i < 3; ++i)
            SetBoxText(static_cast<Box>(kAddress1 + i),
                       QMCString(card.addresses[static_cast<std::size_t>(i)].c_str()), redraw);
        for (QMCEditBox* box : m_Boxes)
            if (box != nullptr) box->Disable(redraw);
    } else {
        for (std::size_t i = 0; i < m_Boxes.size(); ++i)
            SetBoxText(static_cast<Box>(i), postcard->draft.lines[static_cast<std::size_t>(kDraftLine[i])], redraw);
        m_Typed = postcard->draft.written;
        m_InputHeld = postcard->draft.unturned;
    }
    // The stamp frame is the current card plus one, so card 0 shows frame 1. Nothing is set when
    // there is no user.
    if (auto* stamp = dynamic_cast<QMCSprite*>(FindObjectById(m_StampId)); stamp != nullptr && user != nullptr)
        stamp->SetFrame(user->GetCurrentPostcard() + 1);
    return 1;
}

// The reverse of FillFields' writing branch: box i's text goes to draft line kDraftLine[i],
// together with the two flags.
QMCPostcardDraft QMCRearPostcardPanel::ReadDraft() {
    QMCPostcardDraft draft;
    for (std::size_t i = 0; i < m_Boxes.size(); ++i)
        draft.lines[static_cast<std::size_t>(kDraftLine[i])] = BoxText(static_cast<Box>(i));
    draft.written = m_Typed;
    draft.unturned = m_InputHeld;
    return draft;
}

// Builds a new draft rather than editing the current one, so any message text already typed is
// dropped. The addressee is the given name. Address lines come from the users table only when the
// name is found. The draft is then stored in the state and redrawn through FillFields. The address
// boxes are locked and typing resumes at message 1.
void QMCRearPostcardPanel::SelectUser(const QMCString& name) {
    QMCPostcardState* postcard = PostcardState();
    QMCTitleState* state = QMCTitleState::Get();
    if (postcard == nullptr || state == nullptr) return;
    QMCPostcardDraft draft;
    draft.lines[QMCPostcardDraft::kAddressee] = name;
    // An unknown name gets no address (not whatever row was found last).
    QMCUsersTable& users = state->GetUserSession().GetUsersTable();
    const std::int32_t id = users.FindUserByName(name.GetData());
    // FindUser loads the user's row, which the three GetAddress calls then read.
    if (id >= 0 && users.FindUser(id) != 0) {
        draft.lines[QMCPostcardDraft::kAddress1] = users.GetAddress1().c_str();
        draft.lines[QMCPostcardDraft::kAddress1 + 1] = users.GetAddress2().c_str();
        draft.lines[QMCPostcardDraft::kAddress1 + 2] = users.GetAddress3().c_str();
    } else {
        PW_DEBUG(UserData, "rear postcard panel %d: no user %s to address", GetId(), name.GetData());
    }
    m_Typed = 1;
    draft.written = 1;
    draft.unturned = m_InputHeld;
    postcard->draft = draft;
    FillFields(1);
    for (const Box box : {kAddressee, kAddress1, static_cast<Box>(kAddress1 + 1), kAddress3})
        if (QMCEditBox* edit = GetBox(box)) edit->Disable(1);
    if (QMCEditBox* message = GetBox(kMessage1)) {
        SetFocusObject(message);
        message->Enable(1);
        message->OnSetFocus();
    }
}

// Reads the boxes through ReadDraft and not from the stored draft, so the sent card holds exactly
// what is on screen. It then passes five message lines, the sender and three address lines as
// std::string.
QMCFlag QMCRearPostcardPanel::SendPostcard() {
    QMCTitleState* state = QMCTitleState::Get();
    QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
    if (user == nullptr) return plat::debug::Fail(Channel::UserData, "rear postcard panel %d: no user record", GetId());
    const QMCPostcardDraft draft = ReadDraft();
    const std::string addressee = draft.lines[QMCPostcardDraft::kAddressee].GetData();
    // A name that is no user's (-1) sends nothing; the sender keeps the copy.
    // With nobody logged in the card goes from user -1, and the copy stays
    // in the record for the sitting (nobody's record is saved to no table).
    const std::int32_t recipient = state->GetUserSession().GetUsersTable().FindUserByName(addressee.c_str());
    if (recipient < 0)
        PW_DEBUG(UserData, "rear postcard panel %d: no user \"%s\"; only the sender's copy is kept", GetId(),
                 addressee.c_str());
    std::array<std::string, 5> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = draft.lines[QMCPostcardDraft::kMessage1 + i].GetData();
    std::array<std::string, 3> addresses;
    for (std::size_t i = 0; i < addresses.size(); ++i)
        addresses[i] = draft.lines[QMCPostcardDraft::kAddress1 + i].GetData();
    return user->SendPostcard(recipient, addressee, user->GetCurrentPostcard(), lines,
                              draft.lines[QMCPostcardDraft::kSender].GetData(), addresses);
}

// ---- noticeboard ------------------------------------------------------------------------------

QMCNoticeboard::QMCNoticeboard() = default;
QMCNoticeboard::~QMCNoticeboard() = default;

// Rebuilds the items on every Create, and an empty board results when nobody is logged in. A
// backslash is added unless the data directory already ends in one, so "dir" and "dir\" both give
// "dir\POST\" plus the picture name. An item without a picture keeps its default rect, and drawing
// and hit tests skip it.
QMCFlag QMCNoticeboard::Create() {
    m_Cursor = "Hand";
    m_Items.clear();
    QMCTitleState* state = QMCTitleState::Get();
    QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
    if (user == nullptr) return 1;
    QMCString directory;
    ObjectEnvironment().GetDataDirectory(directory);
    if (directory.IsEmpty() || directory.GetData()[directory.GetLength() - 1] != '\\') directory = directory + "\\";
    const QMCPostcardCatalogue& catalogue = state->GetPostcardCatalogue();
    for (const QMCPostcardRecord& record : user->GetPostcardList()) {
        auto item = std::make_unique<Item>();
        const QMCString file = directory + "POST\\" + postcards::RecordPicture(catalogue, record);
        LoadImage(item->bitmap, file, 1, 0);
        const QMCPoint pin = postcards::RecordPinPoint(catalogue, record);
        if (!item->bitmap.IsNull()) {
            item->rect = QMCRect(pin.x, pin.y, pin.x + BitmapWidth(item->bitmap), pin.y + BitmapHeight(item->bitmap));
        } else {
            PW_DEBUG(Pages, "noticeboard %d: no picture %s", GetId(), file.GetData());
        }
        item->position = record.position;
        m_Items.push_back(std::move(item));
    }
    return 1;
}

// Cards are drawn in list order, so a later card covers an earlier one. Item rects are relative to
// the board, so the board's origin is added.
QMCFlag QMCNoticeboard::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    (void)clip;
    const QMCRect board = GetRect();
    for (const std::unique_ptr<Item>& item : m_Items) {
        if (item->bitmap.IsNull()) continue;
        BlitDibAt(canvas, item->bitmap, QMCPoint{static_cast<std::int16_t>(board.left + item->rect.left),
                                                 static_cast<std::int16_t>(board.top + item->rect.top)},
                  QMCMainFrame::GetPalette(), 0);
    }
    return 1;
}

// Searches from the last item so that the topmost card wins. The bounds test includes the right
// and bottom edges. A transparent pixel lets the search go on to the cards underneath.
const QMCNoticeboard::Item* QMCNoticeboard::FindCard(const QMCPoint& point) {
    const QMCRect board = GetRect();
    for (auto it = m_Items.rbegin(); it != m_Items.rend(); ++it) {
        const Item& item = **it;
        if (item.bitmap.IsNull()) continue;
        const QMCRect rect(board.left + item.rect.left, board.top + item.rect.top, board.left + item.rect.right,
                           board.top + item.rect.bottom);
        if (point.x < rect.left || point.x > rect.right || point.y < rect.top || point.y > rect.bottom) continue;
        // The pixel test takes the point relative to the board, less the
        // item's own offset on it.
        const QMCPoint inside{static_cast<std::int16_t>(point.x - item.rect.left),
                              static_cast<std::int16_t>(point.y - item.rect.top)};
        if (IsTransparentAt(item.bitmap, inside) == 0) return &item;
    }
    return nullptr;
}

// Shows the panel's cursor name over a visible card pixel and the arrow elsewhere.
QMCFlag QMCNoticeboard::OnMouseMove(const QMCPoint& point) {
    ObjectEnvironment().SetCursorByName(FindCard(point) != nullptr ? GetCursorName().CStr() : "Arrow");
    return 1;
}

// Sets reading mode and the record's position so the rear panel can find the record, and sets the
// opening flag so the front panel starts its timer. Media is stopped before the page opens. Every
// path ends with the arrow cursor.
QMCFlag QMCNoticeboard::OnClick(const QMCPoint& point, std::int32_t flags) {
    (void)flags;
    const Item* item = FindCard(point);
    QMCTitleState* state = QMCTitleState::Get();
    QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
    if (item == nullptr || user == nullptr) {
        ObjectEnvironment().SetCursorByName("Arrow");
        return 1;
    }
    const std::int32_t position = item->position;
    const std::int32_t entry = postcards::FindEntryOfRecord(user->GetPostcardList(), position);
    if (state->GetPostcardCatalogue().GetEntry(entry) == nullptr) {
        PW_DEBUG(UserData, "noticeboard %d: card %d of position %d not in the catalogue", GetId(), entry, position);
        ObjectEnvironment().SetCursorByName("Arrow");
        return 1;
    }
    user->SetCurrentPostcard(entry);
    QMCPostcardState& postcard = state->GetPostcardState();
    postcard.opening = 1;
    postcard.mode = QMCPostcardState::kReading;
    postcard.position = position;
    StopAllMedia(0);
    OpenPage(state->GetPostcardCatalogue().GetPageId(entry));
    ObjectEnvironment().SetCursorByName("Arrow");
    return 1;
}

// With new (std::nothrow), a failed allocation gives the factories a null pointer instead of an
// exception.
void RegisterPostcardScreens() {
    RegisterActionClass(KwAct::Postcard, MakeActionClass<QMCPostcardAction>());
    RegisterPanelClass(KwPanel::FrontPostcardPanel,
                       []() -> QMCPanel* { return new (std::nothrow) QMCFrontPostcardPanel; });
    RegisterPanelClass(KwPanel::RearPostcardPanel,
                       []() -> QMCPanel* { return new (std::nothrow) QMCRearPostcardPanel; });
    RegisterDisplayObjectClass(KwObj::Noticeboard,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCNoticeboard(); });
}
