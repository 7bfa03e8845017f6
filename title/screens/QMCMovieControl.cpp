// MovieControl and StashedBitmap.
#include "title/screens/QMCMovieControl.h"

#include <new>

#include "app/QMCMainFrame.h"
#include "app/QMCWatch.h"
#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "title/data/QMCTitleState.h"

// ---- MovieControl ----

QMCMovieControl::QMCMovieControl() { m_Cursor = "Normal"; }

// The hook is cleared first so that the main frame stops sending this object messages, and then
// this object's watches are taken off the play action before the members go.
QMCMovieControl::~QMCMovieControl() {
    Unhook();
    if (m_Play != nullptr) {
        m_Play->RemoveDoneWatch(this);
        m_Play->RemoveRunWatch(this);
    }
}

QMCFlag QMCMovieControl::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    QMCOwnedString name;
    // Reads in stored order: name, point, 32-bit spare, then two 16-bit flags. One Fail check
    // after the chain covers them all.
    archive.ReadString(name).ReadPoint(m_Position).ReadInt32(m_Spare).ReadInt16(m_SeekAtEnd).ReadInt16(m_SpareFlag);
    if (archive.Fail() != 0)
        return plat::debug::Fail(plat::debug::Channel::PageData, "MovieControl %d: definition cut short", GetId());
    m_Name = QMCString(name);
    // A definition without a cursor keeps the constructor's "Normal".
    if (m_Cursor.IsEmpty() != 0) m_Cursor = "Normal";
    return 1;
}

QMCFlag QMCMovieControl::Create() {
    auto play = std::make_unique<QMCMoviePlayPicsAction>();
    play->SetOffset(m_Position);
    // The preload style bit becomes the open's preload argument.
    const auto preload = static_cast<std::int16_t>(TestStyleFlags(kStylePreload));
    // On any failure no action is kept and m_Play stays null, so OnClick and HandleMessage then do
    // nothing.
    if (m_Name.IsEmpty() != 0 || play->SetupAndOpen(m_Name, -1, -1, preload, 0, 0, this, 0, 0) == 0 ||
        play->GetPlayer() == nullptr || play->GetPlayer()->IsOpen() == 0)
        return plat::debug::Fail(plat::debug::Channel::Media, "MovieControl %d: cannot open \"%s\"", GetId(),
                                 m_Name.CStr());
    m_Stop = std::make_unique<QMCStopPicsAction>();
    m_Stop->SetTarget(m_Name, this);
    m_Seek = std::make_unique<QMCSeekPicsAction>();
    m_Seek->Setup(m_Name, 0, this);
    // Its start hooks the main frame's messages (the animation's frames come
    // with them), its end unhooks them.
    play->AddRunWatch(this);
    play->AddDoneWatch(this);
    // The length is read once, at the open.
    m_Length = play->GetLength();
    m_Play = std::move(play);
    return 1;
}

QMCFlag QMCMovieControl::OnClick(const QMCPoint&, std::int32_t) {
    if (m_Play == nullptr) return 1;
    // A click while the animation runs neither restarts nor stops it.
    if (m_Play->IsRunning() != 0) return 1;
    // The end of a play stops the animation, which closes it: open it again.
    QMCMediaPlayerBase* player = m_Play->GetPlayer();
    if (player != nullptr && player->IsOpen() == 0 && player->Load(m_Play.get()) == 0)
        return plat::debug::Fail(plat::debug::Channel::Media, "MovieControl %d: cannot open \"%s\" again", GetId(),
                                 m_Name.CStr());
    // Run, not Execute: its start watch hooks the messages; a play that ended
    // before is made ready to end (and unhook) again.
    m_Play->SetDone(0);
    return m_Play->Run();
}

void QMCMovieControl::HandleMessage(const QMCWindowMessage& message) {
    if (m_Play == nullptr) return;
    // Every forwarded message goes to the player first. Only once the play has stopped running
    // does the end sequence follow: unhook, mark done, stop, then the optional rewind and seek.
    m_Play->HandleMediaMessage(message);
    if (m_Play->IsRunning() != 0) return;
    // Unhook is guarded by m_Hooked, so the end watch's later Unhook does nothing more.
    Unhook();
    m_Play->SetDone(1);
    if (m_Stop != nullptr) m_Stop->Execute();
    // Auto-rewind seeks the play action's media directly. The seek-at-end flag runs the separate
    // seek action, which Create set up at position 0.
    if (TestStyleFlags(kStyleAutoRewind) != 0) m_Play->SeekMedia(0);
    if (m_SeekAtEnd != 0 && m_Seek != nullptr) m_Seek->Execute();
}

void QMCMovieControl::OnWatchStart(QMCWatch* watch, std::intptr_t value) {
    // Only an action watch with a non-zero value hooks the messages.
    if (watch == nullptr || value == 0 || watch->IsActionWatch() == 0) return;
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame == nullptr) {
        PW_DEBUG(App, "MovieControl %d: no main frame to forward its messages", GetId());
        return;
    }
    frame->SetMessageHook(this);
    // This is recorded so that Unhook clears the hook only when it was set.
    m_Hooked = 1;
}

void QMCMovieControl::OnWatchEnd(QMCWatch* watch, std::intptr_t value) {
    if (watch == nullptr || value == 0 || watch->IsActionWatch() == 0) return;
    Unhook();
}

void QMCMovieControl::Unhook() {
    // Repeated calls, from the end message, the end watch and the destructor, clear the hook at
    // most once.
    if (m_Hooked == 0) return;
    m_Hooked = 0;
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearMessageHook(this);
}

// ---- StashedBitmap ----

QMCStashedBitmap::~QMCStashedBitmap() {
    // The kept picture goes with the object that showed it.
    QMCTitleState* state = QMCTitleState::Get();
    // With no title state, nothing is freed.
    if (state != nullptr) state->GetOptionState().FreeStashedBitmap();
}

QMCFlag QMCStashedBitmap::Draw(QMCCanvas* canvas, const QMCRect*) {
    QMCTitleState* state = QMCTitleState::Get();
    if (state == nullptr) return 1;
    const QMCDibSection picture = state->GetOptionState().GetStashedBitmap();
    // With no kept picture the object draws nothing and reports success.
    if (!picture) return 1;
    const QMCRect rect = GetRect();
    // The picture is drawn into the whole object rectangle, whatever clip is passed.
    return DrawDibSection(canvas, &rect, picture, 0);
}

void RegisterMovieControls() {
    RegisterDisplayObjectClass(KwObj::MovieControl,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCMovieControl(); });
    RegisterDisplayObjectClass(KwObj::StashedBitmap,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCStashedBitmap(); });
}
