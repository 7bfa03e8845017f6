#include "title/screens/QMCFlyTheFlag.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "app/QMCMainFrame.h"
#include "app/QMCWatch.h"
#include "core/QMCArchive.h"
#include "media/QMCPicsActions.h"
#include "platform/debug.h"
#include "script/QMCAction.h"
#include "script/QMCConversions.h"
#include "script/QMCFactories.h"
#include "script/QMCPropertyStatus.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCScriptVariable.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "stage/QMCSprite.h"
#include "title/data/QMCTitleState.h"
#include "title/screens/QMCFlagList.h"
#include "title/screens/QMCObjectSound.h"
#include "title/screens/QMCTrekActions.h"

namespace {

constexpr const char* kQuestionPicture = "TOQU\\qdib";
constexpr const char* kAnswerPicture = "TOAN\\adib";
constexpr const char* kQuestionSound = "TOQU\\qwav";
constexpr const char* kAnswerSound = "TOAN\\awav";
constexpr const char* kRightSound = "ftfright";
constexpr const char* kWrongSound = "ftfwrong";
constexpr const char* kWinAnimation = "windsock";
// The title state's fourth script variable: the player's level (set to 1
// when the user data opens).
constexpr std::int32_t kLevelVariable = 4;

// The recently asked answers, shared by every quiz; 0 marks a free entry.
struct RecentList {
    std::array<std::int32_t, QMCFlyTheFlag::kRecentCount> answers{};
    std::int32_t next = 0;
};
RecentList& Recent() {
    static RecentList list;
    return list;
}

void AddRecent(std::int32_t answer) {
    RecentList& list = Recent();
    list.answers[static_cast<std::size_t>(list.next)] = answer;
    list.next = (list.next + 1) % QMCFlyTheFlag::kRecentCount;
}

// A number as exactly four digits (only the last four of a larger one).
QMCString MediaName(const char* prefix, std::int32_t number) {
    char buffer[64] = {};
    const int value = static_cast<int>(number < 0 ? 0 : number % 10000);
    std::snprintf(buffer, sizeof buffer, "%s%04d", prefix, value);
    return QMCString(buffer);
}

}  // namespace

QMCFlyTheFlag::QMCFlyTheFlag() {
    // The end of any wave moves the quiz on after a right answer.
    m_Watch = AddActionEndWatch(g_Act_PLAYWAVE.GetValue(), 0, 0);
    // Mend: the quiz's own sounds are navigation sounds, which end under
    // their own action type; with the wave watch alone their ends would go
    // unheard and the quiz would stall after a right answer.
    m_NavSoundWatch = AddActionEndWatch(g_Act_PlayNavSound.GetValue(), 0, 0);
}

QMCFlyTheFlag::~QMCFlyTheFlag() {
    if (m_Watch != nullptr) RemoveWatch(m_Watch);
    if (m_NavSoundWatch != nullptr) RemoveWatch(m_NavSoundWatch);
    EndBusy();
}

void QMCFlyTheFlag::ClearRecent() { Recent() = RecentList(); }

bool QMCFlyTheFlag::IsRecent(std::int32_t answer) {
    const auto& answers = Recent().answers;
    return answer != 0 && std::find(answers.begin(), answers.end(), answer) != answers.end();
}

QMCFlag QMCFlyTheFlag::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    archive.ReadInt32(m_QuestionId);
    for (std::int32_t& id : m_AnswerIds) archive.ReadInt32(id);
    archive.ReadInt32(m_FlagId);
    for (std::int32_t& size : m_GroupSizes) archive.ReadInt32(size);
    std::int16_t count = 0;
    archive.ReadInt16(count);
    if (archive.Fail() != 0) {
        return plat::debug::Fail(plat::debug::Channel::PageData, "flag quiz %d: its record is cut short", GetId());
    }
    for (std::int32_t g = 0; g < kGroupCount; ++g) {
        const std::int32_t size = m_GroupSizes[static_cast<std::size_t>(g)];
        if (size < 0 || size > kMaxGroupSize) {
            return plat::debug::Fail(plat::debug::Channel::PageData, "flag quiz %d: group %d size %d", GetId(), g,
                                     size);
        }
    }
    if (count <= 0) {
        return plat::debug::Fail(plat::debug::Channel::PageData, "flag quiz %d: question count %d", GetId(), count);
    }
    // Each entry takes ten bytes of the record: a count past the data is
    // refused before anything is sized by it.
    if (archive.Remaining() < static_cast<std::uint32_t>(count) * 10u) {
        return plat::debug::Fail(plat::debug::Channel::PageData, "flag quiz %d: %d questions past the data", GetId(),
                                 count);
    }
    // An answer outside its group is read as it stands; the wrong answers
    // drawn for it stay within the groups.
    m_Questions.assign(static_cast<std::size_t>(count), Question());
    for (Question& q : m_Questions)
        archive.ReadInt16(q.question).ReadInt16(q.answer).ReadInt16(q.level).ReadUInt32(q.factPage);
    archive.ReadUInt32(m_WinPage);
    if (archive.Fail() != 0) {
        m_Questions.clear();
        return plat::debug::Fail(plat::debug::Channel::PageData, "flag quiz %d: its questions are cut short", GetId());
    }
    return 1;
}

QMCFlag QMCFlyTheFlag::OnOpen() {
    QMCTitleState* state = QMCTitleState::Get();
    QMCScriptVariable* level =
        state != nullptr ? GetScopeRegistry().FindVariable(state->GetVariableId(kLevelVariable), -1, -1) : nullptr;
    if (level != nullptr) {
        SetLevel(level->GetNumber());
    } else {
        PW_DEBUG(Pages, "flag quiz %d: no level variable; level %d", GetId(), m_Level);
    }
    if (m_Panel != nullptr) {
        m_QuestionPicture = m_Panel->FindObjectById(m_QuestionId);
        for (std::size_t i = 0; i < m_AnswerIds.size(); ++i) m_AnswerPictures[i] = m_Panel->FindObjectById(m_AnswerIds[i]);
        m_Flag = dynamic_cast<QMCSprite*>(m_Panel->FindObjectById(m_FlagId));
    }
    if (m_QuestionPicture == nullptr || m_Flag == nullptr ||
        std::find(m_AnswerPictures.begin(), m_AnswerPictures.end(), nullptr) != m_AnswerPictures.end()) {
        PW_DEBUG(Pages, "flag quiz %d: a picture or the flag is missing from its panel", GetId());
    }
    if (m_Flag != nullptr) m_FlagRect = m_Flag->GetRect();
    Restart();
    return 1;
}

void QMCFlyTheFlag::Restart() {
    m_Score = 0;
    m_NextPending = 0;
    PlaceFlag();
    ShowPicture(m_QuestionPicture, kQuestionPicture, 0);
    for (QMCDisplayObject* answer : m_AnswerPictures) ShowPicture(answer, kAnswerPicture, 0);
    if (m_QuestionPicture != nullptr) m_QuestionPicture->SetLogicalProperty(kPropVisible, 1);
    for (QMCDisplayObject* answer : m_AnswerPictures) {
        if (answer != nullptr) answer->SetLogicalProperty(kPropVisible, 1);
    }
    NextQuestion();
}

void QMCFlyTheFlag::ShowPicture(QMCDisplayObject* object, const char* prefix, std::int32_t number) {
    if (object == nullptr) return;
    object->Destroy();
    object->SetSource(MediaName(prefix, number), 0);
}

std::int32_t QMCFlyTheFlag::ChooseQuestion() {
    // The questions the player's level may be asked, not asked lately. When
    // every one of them was asked lately the list starts again, so the
    // choice always ends.
    std::vector<std::int32_t> fitting;
    std::vector<std::int32_t> fresh;
    for (std::size_t i = 0; i < m_Questions.size(); ++i) {
        const Question& q = m_Questions[i];
        if (q.level > m_Level || (q.level == 1 && m_Level == 3)) continue;
        fitting.push_back(static_cast<std::int32_t>(i));
        if (!IsRecent(q.answer)) fresh.push_back(static_cast<std::int32_t>(i));
    }
    if (fitting.empty()) return -1;
    if (fresh.empty()) {
        PW_DEBUG(Pages, "flag quiz %d: every question of level %d asked lately; the list starts again", GetId(),
                 m_Level);
        ClearRecent();
        fresh = fitting;
    }
    return fresh[static_cast<std::size_t>(Random(static_cast<std::int32_t>(fresh.size())) - 1)];
}

void QMCFlyTheFlag::ChooseWrongAnswers(std::int32_t right, std::int32_t& wrong1, std::int32_t& wrong2) {
    // The other answers of the right answer's group; a group too small for
    // two leaves the missing ones at 0 (the blank picture), and so does an
    // answer of no group.
    const std::int32_t group = right / 1000;
    wrong1 = 0;
    wrong2 = 0;
    if (group < 0 || group >= kGroupCount) {
        PW_DEBUG(Pages, "flag quiz %d: answer %d is in no group; no wrong answers", GetId(), right);
        return;
    }
    std::vector<std::int32_t> others;
    for (std::int32_t n = 1; n <= m_GroupSizes[static_cast<std::size_t>(group)]; ++n) {
        if (group * 1000 + n != right) others.push_back(group * 1000 + n);
    }
    if (others.empty()) return;
    std::size_t pick = static_cast<std::size_t>(Random(static_cast<std::int32_t>(others.size())) - 1);
    wrong1 = others[pick];
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(pick));
    if (others.empty()) return;
    pick = static_cast<std::size_t>(Random(static_cast<std::int32_t>(others.size())) - 1);
    wrong2 = others[pick];
}

QMCFlag QMCFlyTheFlag::NextQuestion() {
    const std::int32_t index = ChooseQuestion();
    if (index < 0) {
        return plat::debug::Fail(plat::debug::Channel::Pages, "flag quiz %d: no question of level %d", GetId(),
                                 m_Level);
    }
    const Question& q = m_Questions[static_cast<std::size_t>(index)];
    ShowPicture(m_QuestionPicture, kQuestionPicture, q.question);
    AddRecent(q.answer);
    m_Current = index + 1;
    std::int32_t wrong1 = 0;
    std::int32_t wrong2 = 0;
    ChooseWrongAnswers(q.answer, wrong1, wrong2);
    m_RightPosition = Random(3);
    switch (m_RightPosition) {
        case 1: m_Shown = {q.answer, wrong1, wrong2}; break;
        case 2: m_Shown = {wrong1, q.answer, wrong2}; break;
        default: m_Shown = {wrong1, wrong2, q.answer}; break;
    }
    PW_DEBUG(Pages, "flag quiz %d: question %d (answer %d) at level %d, the right answer at %d", GetId(), q.question,
             q.answer, m_Level, m_RightPosition);
    for (std::size_t i = 0; i < m_Shown.size(); ++i) ShowPicture(m_AnswerPictures[i], kAnswerPicture, m_Shown[i]);
    if (QMCCanvas* canvas = GetCanvas()) {
        for (QMCDisplayObject* answer : m_AnswerPictures) {
            if (answer != nullptr) answer->Draw(canvas, nullptr);
        }
        if (m_QuestionPicture != nullptr) m_QuestionPicture->Draw(canvas, nullptr);
        ReleaseCanvas(canvas);
    }
    PlaySound(MediaName(kQuestionSound, q.question));
    for (const std::int32_t answer : m_Shown) {
        if (answer != 0) PlaySound(MediaName(kAnswerSound, answer));
    }
    return 1;
}

QMCFlag QMCFlyTheFlag::PlaySound(const QMCString& fileName) {
    if (IsActionTypeSuppressed(g_Act_PlayNavSound) != 0) return 0;
    QMCString page;
    if (m_Panel != nullptr && m_Panel->GetPage() != nullptr) m_Panel->GetPage()->GetPageName(page);
    const char* pageText = page.CStr();
    std::string full(pageText[0] != '\0' ? pageText + 1 : "");
    full += fileName.CStr();
    const QMCString name(full.c_str());
    std::unique_ptr<QMCPlayWaveAction> sound = MakeObjectSound(name, 1, nullptr, 0);
    if (sound == nullptr) return 0;
    return sound->Trigger();
}

QMCFlag QMCFlyTheFlag::Judge(std::int32_t position) {
    if (position != m_RightPosition) {
        Wrong();
        return 1;
    }
    if (m_Score == kWinScore - 1 && m_Busy == 0) {
        if (QMCMainFrame* frame = QMCMainFrame::Get()) {
            frame->BeginBusy();
            m_Busy = 1;
        }
    }
    m_NextPending = 1;
    Right();
    return 1;
}

void QMCFlyTheFlag::Right() {
    if (m_Score < kWinScore) {
        ++m_Score;
        if (m_Score == 1 && m_Flag != nullptr) m_Flag->SetFrame(2);
    }
    PlaceFlag();
    // Without the sound no end comes to move the quiz on: it moves on now.
    if (PlaySound(QMCString(kRightSound)) == 0 && m_NextPending != 0) Advance();
}

void QMCFlyTheFlag::Wrong() {
    PlaySound(QMCString(kWrongSound));
    if (m_Score > 0) {
        --m_Score;
        if (m_Score == 0 && m_Flag != nullptr) m_Flag->SetFrame(1);
    }
    PlaceFlag();
}

void QMCFlyTheFlag::PlaceFlag() {
    if (m_Flag == nullptr) return;
    m_Flag->SetNumberProperty(kPropTop, m_FlagRect.bottom - kFlagStep * m_Score);
    if (m_Panel != nullptr) RedrawThroughPanel(GetPanelRect(), 1);
}

void QMCFlyTheFlag::OnWatchEnd(QMCWatch*, std::intptr_t) {
    if (m_NextPending != 0) Advance();
}

void QMCFlyTheFlag::Advance() {
    m_NextPending = 0;
    if (m_Score >= kWinScore) {
        Win();
    } else {
        NextQuestion();
    }
}

void QMCFlyTheFlag::Win() {
    QMCPlayPicsAction windsock;
    if (windsock.Setup(QMCString(kWinAnimation), -1, -1, 1, 1, 0, this, 0, 0) != 0) {
        windsock.Trigger();
    } else {
        PW_DEBUG(Media, "flag quiz %d: animation %s not set up", GetId(), kWinAnimation);
    }
    // The end of the busy state after the animation, as the trek pages
    // end theirs.
    QMCOpenTrekPopupAction endBusy;
    endBusy.SetKind(QMCOpenTrekPopupAction::kEndBusy);
    endBusy.SetOwner(this);
    endBusy.Trigger();
    // Fault mended: nothing ended the busy count begun for the winning
    // answer, and the title stayed busy for good. It is kept while the
    // windsock plays and the page changes, so that no click reaches the quiz
    // meanwhile; the quiz's end, its page closed by the change, ends it.
    // With no change to come it ends now.
    QMCChangePageAction change;
    if (change.SetTarget(m_WinPage, 0) == 0 || change.Trigger() == 0) {
        PW_DEBUG(Pages, "flag quiz %d: the change to win page %u was not queued", GetId(), m_WinPage);
        EndBusy();
    }
}

void QMCFlyTheFlag::EndBusy() {
    if (m_Busy == 0) return;
    m_Busy = 0;
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->EndBusy();
}

std::int32_t QMCFlyTheFlag::GetNumberProperty(std::int32_t id, std::int32_t& value) {
    switch (id) {
        case kPropQuestion: value = m_Current; return kPropOk;
        case kPropScore: value = m_Score; return kPropOk;
        default: return QMCDisplayObject::GetNumberProperty(id, value);
    }
}

std::int32_t QMCFlyTheFlag::SetNumberProperty(std::int32_t id, std::int32_t value) {
    switch (id) {
        case kPropQuestion: Judge(value); return kPropOk;
        case kPropIgnored1:
        case kPropIgnored2: return kPropOk;
        default: return QMCDisplayObject::SetNumberProperty(id, value);
    }
}

std::int32_t QMCFlyTheFlag::SetLogicalProperty(std::int32_t id, QMCFlag value) {
    if (id == kPropClearRecent) {
        ClearRecent();
        return kPropOk;
    }
    if (id != kPropFactPage) return QMCDisplayObject::SetLogicalProperty(id, value);
    if (m_Current < 1 || m_Current > static_cast<std::int32_t>(m_Questions.size())) return kPropInvalidParameter;
    const std::uint32_t page = m_Questions[static_cast<std::size_t>(m_Current - 1)].factPage;
    QMCOpenPageAction open;
    if (open.SetTarget(page, 0) == 0 || open.Trigger() == 0) {
        PW_DEBUG(Pages, "flag quiz %d: fact page %u not opened", GetId(), page);
    }
    return kPropOk;
}

std::int32_t QMCFlyTheFlag::GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) {
    switch (id) {
        case kPropQuestion:
        case kPropIgnored1:
        case kPropIgnored2:
        case kPropScore: nameStringId = kPropNameBase + id; return kPropTypeNumber;
        case kPropFactPage:
        case kPropClearRecent: nameStringId = kPropNameBase + id; return kPropTypeLogical;
        default: return QMCDisplayObject::GetPropertyInfo(id, nameStringId);
    }
}

void RegisterQuizScreens() {
    RegisterFlagList();
    RegisterDisplayObjectClass(KwObj::FlyTheFlag,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCFlyTheFlag(); });
}
