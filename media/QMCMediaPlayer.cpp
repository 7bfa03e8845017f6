// The media player base and media file names.
#include "media/QMCMediaPlayer.h"

#include "app/QMCEventTarget.h"
#include "app/QMCPageData.h"
#include "core/QMCProfileSettings.h"
#include "script/QMCAction.h"
#include "script/QMCTemplateStore.h"

// The list was made non-owning in Open, so RemoveAll only empties it and the actions live on.
QMCMediaPlayer::~QMCMediaPlayer() {
    if (m_Actions != nullptr) m_Actions->RemoveAll();
    delete m_Actions;
}

// The list is made on the first Open only; a later Open keeps the actions already added. The
// action argument is not used here.
QMCFlag QMCMediaPlayer::Open(const QMCString& name, std::int32_t mode, QMCActionBase*) {
    m_Name = name;
    m_OpenMode = mode;
    if (m_Actions == nullptr) {
        m_Actions = new QMCActionList();
        m_Actions->SetOwnsObjects(0);
    }
    return 1;
}

// Base answers for players that do not override them: commands succeed, the player counts as open,
// and it never reports playing, paused, stopped or at the end.
QMCFlag QMCMediaPlayer::Play(QMCActionBase*) { return 1; }
QMCFlag QMCMediaPlayer::Stop() { return 1; }
QMCFlag QMCMediaPlayer::Seek(std::int32_t) { return 1; }
QMCFlag QMCMediaPlayer::StartNotify(QMCReceiver*) { return 0; }
QMCFlag QMCMediaPlayer::StopNotify(QMCReceiver*) { return 0; }
std::int32_t QMCMediaPlayer::GetLength() { return 0; }
std::int32_t QMCMediaPlayer::GetPosition() { return 0; }
QMCFlag QMCMediaPlayer::IsPlaying() { return 0; }
QMCFlag QMCMediaPlayer::IsPaused() { return 0; }
QMCFlag QMCMediaPlayer::IsStopped() { return 0; }
QMCFlag QMCMediaPlayer::IsAtEnd() { return 0; }
QMCFlag QMCMediaPlayer::IsOpen() { return 1; }

// Before Open there is no list, so an action added then is dropped without notice.
void QMCMediaPlayer::AddAction(QMCActionBase* action) {
    if (m_Actions == nullptr || action == nullptr) return;
    m_Actions->AddTail(static_cast<QMCAction*>(action));
}

void QMCMediaPlayer::RemoveAction(QMCActionBase* action) {
    if (m_Actions == nullptr || action == nullptr) return;
    m_Actions->Remove(static_cast<QMCAction*>(action));
    // When the owner leaves, the head of what remains takes over: with A, B, C and owner B,
    // removing B makes A the owner.
    if (m_Owner == action) m_Owner = m_Actions->GetHead();
}

QMCFlag QMCMediaPlayer::HasActions() { return (m_Actions != nullptr && m_Actions->IsEmpty() == 0) ? 1 : 0; }

// With an owner, only the owner hears of the end; the other actions hear only when there is no
// owner.
QMCFlag QMCMediaPlayer::NotifyMediaEnd() {
    if (m_Owner != nullptr) {
        m_Owner->OnMediaEnd();
    } else if (m_Actions != nullptr) {
        for (QMCAction* a = m_Actions->GetHead(); a != nullptr; a = m_Actions->GetNext(a)) a->OnMediaEnd();
    }
    return 1;
}

QMCFlag QMCMediaPlayer::NotifyActions() {
    if (m_Owner != nullptr) {
        m_Owner->OnPlayerEnded();
    } else if (m_Actions != nullptr) {
        for (QMCAction* a = m_Actions->GetHead(); a != nullptr; a = m_Actions->GetNext(a)) a->OnPlayerEnded();
    }
    return 1;
}

namespace {

// The title's data directory: the page data's, else the one set up.
QMCString MediaDataDirectory() {
    QMCString directory;
    // The current page data's template store gives the directory; with no page data, no store or
    // an empty answer, GetDataPath is used.
    if (QMCPageData* data = QMCPageData::GetCurrent()) {
        if (auto* store = static_cast<QMCTemplateStore*>(data->GetTemplateStore())) store->GetDataDirectory(directory);
    }
    if (directory.IsEmpty() != 0) directory = GetDataPath();
    return directory;
}

bool EndsWithSeparator(const QMCString& path) {
    const std::int32_t n = path.GetLength();
    // Either slash counts as a separator; an empty path has none.
    return n > 0 && (path.GetAt(n - 1) == '\\' || path.GetAt(n - 1) == '/');
}

}  // namespace

QMCString ResolveMediaFile(const QMCBaseString& name, const char* extension, QMCEventTarget* owner,
                           QMCFlag useOwnerPath) {
    QMCString path;
    // A leading backslash serves as the separator itself, so "\sounds\ding" with ".wav" lands
    // under the data directory as is.
    if (name.GetLength() > 0 && name.GetAt(0) == '\\') {
        path = MediaDataDirectory();
    } else if (useOwnerPath != 0 && owner != nullptr) {
        // The owner's data path is joined to the name with no separator added.
        owner->GetDataPath(path);
    } else {
        path = MediaDataDirectory();
        if (!EndsWithSeparator(path)) path.Append("\\");
    }
    path.Append(name);
    path.Append(extension);
    return path;
}

QMCString ResolveMediaPath(const QMCBaseString& name, const char* extension, QMCAction* action) {
    // Without an action there is no owner to ask, so an empty string is returned.
    if (action == nullptr) return QMCString();
    return ResolveMediaFile(name, extension, action->GetOwner(), action->GetUseOwnerPath());
}
