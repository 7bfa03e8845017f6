// The wave sound media player.
#include "media/QMCWavePlayer.h"

#include "app/QMCMainFrame.h"
#include "core/QMCErrorReport.h"
#include "core/QMCProfileSettings.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/waveout.h"
#include "platform/win_messages.h"
#include "script/QMCAction.h"

namespace {

// This is the message number OhNoItsAnError receives for a file it cannot find.
constexpr std::int32_t kMsgCannotFindFile = 1001;

// The attribute query also succeeds for a directory of that name.
bool FileExists(const QMCString& path) {
    return plat::GetFileAttributesA(path.CStr()) != plat::INVALID_FILE_ATTRIBUTES;
}

// The bare media name is shown with ".wav" added, not the resolved path; for example "bell" is
// reported as "bell.wav".
void ReportMissing(const QMCString& name) {
    QMCString shown = name;
    shown.Append(".wav");
    OhNoItsAnError(kMsgCannotFindFile, shown.CStr());
}

}  // namespace

// For example, "&chime" with ".wav" first tries the program directory followed directly by
// "chime.wav". If that file is not there, "chime" is resolved the usual way.
QMCString ResolveMediaItemPath(const QMCBaseString& name, const char* extension, QMCAction* action) {
    if (name.GetLength() > 0 && name.GetAt(0) == '&') {
        const QMCString rest = name.From(1);
        QMCString local = GetProgramDirectory();
        local.Append(rest);
        local.Append(extension);
        if (FileExists(local)) return local;
        return ResolveMediaPath(rest, extension, action);
    }
    return ResolveMediaPath(name, extension, action);
}

QMCWavePlayer::QMCWavePlayer() : QMCMediaPlayer(g_Cat_Wave.GetValue()) {}

QMCWavePlayer::~QMCWavePlayer() { FreeWave(std::move(m_Wave)); }

// The previous sound and resource are freed first, so a reload replaces them. A lone "@" is too
// short and is treated as a file name. The resource object is kept alongside the wave that was
// loaded from its data. The fallback adds '&', so the program directory is tried first. A failure
// is only reported; the answer is still 1.
QMCFlag QMCWavePlayer::Load(QMCActionBase* base) {
    auto* action = static_cast<QMCAction*>(base);
    FreeWave(std::move(m_Wave));
    m_Resource.reset();
    std::int16_t status = kWaveOk;
    if (m_Name.GetLength() > 1 && m_Name.GetAt(0) == '@') {
        const QMCString resourceName = m_Name.From(1);
        auto resource = std::make_unique<QMCWaveResource>(resourceName.CStr());
        if (resource->m_Data != nullptr) {
            m_Wave = LoadWave(nullptr, &status, 0, resource.get());
            m_Resource = std::move(resource);
            m_Source = m_Name;
        } else {
            // No such resource: the file rules, for the name without its '@'.
            const QMCString file = QMCString("&") + resourceName;
            m_Source = ResolveMediaItemPath(file, ".wav", action);
            m_Wave = LoadWave(m_Source.CStr(), &status, 0, nullptr);
        }
    } else {
        m_Source = ResolveMediaItemPath(m_Name, ".wav", action);
        m_Wave = LoadWave(m_Source.CStr(), &status, 0, nullptr);
    }
    if (!m_Wave) {
        PW_DEBUG(Media, "wave player: %s not loaded (status %d)", m_Source.CStr(), status);
        ReportMissing(m_Name);
    }
    return 1;
}

// The owner is recorded even when there is no sound. The device status is not examined.
QMCFlag QMCWavePlayer::Play(QMCActionBase* action) {
    m_Owner = static_cast<QMCAction*>(action);
    if (!m_Wave) {
        ReportMissing(m_Name);
        return 0;
    }
    std::int16_t status = kWaveOk;
    return PlayWave(m_Wave.get(), QMCMainFrame::GetMainWindow(), 0, &status);
}

// The cursor is refreshed only after a successful stop.
QMCFlag QMCWavePlayer::Stop() {
    if (StopWave(m_Wave.get()) == 0) {
        PW_DEBUG(Media, "wave player: %s did not stop", m_Name.CStr());
        return 0;
    }
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->RefreshCursor();
    return 1;
}

// Only position 0 is honoured. Any other position answers 1 and changes nothing.
QMCFlag QMCWavePlayer::Seek(std::int32_t position) {
    if (position != 0) return 1;
    RewindWave(m_Wave.get(), 0);
    return NotifyMediaEnd();
}

// The lParam of MM_WOM_DONE is the header of the buffer the device finished with.
std::int32_t QMCWavePlayer::HandlePlayerMessage(const QMCWindowMessage& message, QMCActionBase*) {
    if (message.message == plat::MM_WOM_DONE && m_Wave)
        OnWaveDone(m_Wave.get(), reinterpret_cast<plat::WAVEHDR*>(message.lParam));
    return 1;
}

// With no main frame the hook cannot be set, and the answer is 0.
QMCFlag QMCWavePlayer::StartNotify(QMCReceiver* target) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    return frame != nullptr ? frame->SetMessageHook(target) : 0;
}

QMCFlag QMCWavePlayer::StopNotify(QMCReceiver* target) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    return frame != nullptr ? frame->ClearMessageHook(target) : 0;
}

// Length and position are both counted in bytes of sound data.
std::int32_t QMCWavePlayer::GetLength() { return m_Wave ? static_cast<std::int32_t>(m_Wave->dataSize) : 0; }
std::int32_t QMCWavePlayer::GetPosition() { return m_Wave ? static_cast<std::int32_t>(m_Wave->bytesPlayed) : 0; }
QMCFlag QMCWavePlayer::IsPlaying() { return (m_Wave && m_Wave->state == kWavePlaying) ? 1 : 0; }
QMCFlag QMCWavePlayer::IsPaused() { return (m_Wave && m_Wave->state == kWavePaused) ? 1 : 0; }
// A paused sound that has played some bytes does not count as stopped.
QMCFlag QMCWavePlayer::IsStopped() {
    return (m_Wave && m_Wave->state != kWavePlaying && m_Wave->bytesPlayed == 0) ? 1 : 0;
}
QMCFlag QMCWavePlayer::IsAtEnd() { return (m_Wave && m_Wave->bytesPlayed >= m_Wave->dataSize) ? 1 : 0; }

// The device pauses first, and only then is the wave's own state changed. With no open device the
// answer is 0.
QMCFlag QMCWavePlayer::Pause() {
    if (!m_Wave || m_Wave->device == nullptr) return 0;
    return plat::waveOutPause(m_Wave->device) == plat::MMSYSERR_NOERROR ? PauseWave(m_Wave.get()) : 0;
}

QMCFlag QMCWavePlayer::Restart() {
    if (!m_Wave || m_Wave->device == nullptr) return 0;
    return RestartWave(m_Wave.get());
}
