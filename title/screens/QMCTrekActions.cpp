/*
 * Holds the trek's helpers, its two script actions and its hotspot. The helpers find the logged-in
 * user, play a trek sound, zero the answer script variable and load an object's picture.
 * SetTrekSkill reads a 1-based skill, keeps it 0-based, and on Execute asks the current user's
 * record to start the next trek part at that skill. OpenTrekPopup reads a kind; on Execute it
 * switches the main frame's busy state, or it resolves a page through PopupPage from the title
 * state and the user's part and skill, opens it with an OpenPageAction and, for the
 * photo-with-sound kind, plays a random photo sound. TrekHotspot reads a trek number and is pushed
 * to the back when the user has not got past it.
 */
#include "title/screens/QMCTrekActions.h"

#include <cstdio>
#include <new>

#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "script/QMCConversions.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptVariable.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCPageActions.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCUserRecord.h"
#include "title/screens/QMCNavSoundAction.h"
#include "title/screens/QMCTrekObjects.h"

using plat::debug::Channel;

QMCUserRecord* treks::CurrentUser() {
    QMCTitleState* state = QMCTitleState::Get();
    QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
    // A record whose id is kNoUser counts as nobody logged in, so callers only need to test for
    // null.
    return user != nullptr && user->GetUserId() != QMCUserRecord::kNoUser ? user : nullptr;
}

void treks::PlaySound(const QMCString& name) {
    QMCPlayNavSoundAction sound;
    sound.SetUseOwnerPath(0);
    // Trigger runs only when SetupWave succeeded. Either failure is only logged and nothing is
    // returned, so a missing sound never stops the trek step that asked for it.
    if (sound.SetupWave(name, -1, -1, 1, 1, 1, nullptr) == 0 || sound.Trigger() == 0) {
        PW_DEBUG(Media, "trek: sound %s did not play", name.CStr());
    }
}

void treks::ClearAnswerVariable() {
    const QMCTitleState* state = QMCTitleState::Get();
    if (state == nullptr) return;
    // The variable's id comes from the title state's id list at index kAnswerVariable, so it
    // follows the title's own numbering.
    QMCScriptVariable* variable = GetScopeRegistry().FindVariable(state->GetVariableId(kAnswerVariable), -1, -1);
    if (variable != nullptr) {
        variable->SetNumber(0);
    } else {
        PW_DEBUG(Script, "trek: no answer variable %d", state->GetVariableId(kAnswerVariable));
    }
}

QMCFlag treks::LoadPicture(QMCDisplayObject& object, QMCDibSection& dib, const QMCString& name) {
    // For example, "\trek\a.bmp" becomes the stage data directory with the name appended, leading
    // backslash included, and is loaded with flag 1. A name such as "a.bmp" is passed to the
    // loader unchanged with flag 0. An empty name takes the second path.
    if (name.GetLength() > 0 && name.GetAt(0) == '\\') {
        QMCString path;
        GetStageDataDirectory(path);
        path.Append(name.GetData());
        return object.LoadImage(dib, path, 1, 1);
    }
    return object.LoadImage(dib, name, 0, 1);
}

// ---- SetTrekSkill ----

QMCSetTrekSkillAction::QMCSetTrekSkillAction() { SetTypeId(g_Act_SetTrekSkill); }

QMCFlag QMCSetTrekSkillAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    std::int32_t skill = 0;
    if (archive.ReadInt32(skill).Fail() != 0) return plat::debug::Fail(Channel::Script, "trek skill: record cut short");
    // The range check comes before the conversion, so m_Skill only ever holds 0, 1 or 2 from a
    // record.
    if (skill < 1 || skill > 3) {
        return plat::debug::Fail(Channel::Script, "trek skill: level %d is not 1, 2 or 3", skill);
    }
    // For example, a stored 3 becomes 2.
    m_Skill = skill - 1;
    return 1;
}

void QMCSetTrekSkillAction::CopyFrom(const QMCSetTrekSkillAction& source) {
    // Copying onto itself is a no-op.
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_Skill = source.m_Skill;
}

QMCFlag QMCSetTrekSkillAction::Execute() {
    // Execute returns 1 in every case, including no user and a refused step, so a failed step does
    // not fail the script that ran it.
    QMCUserRecord* user = treks::CurrentUser();
    if (user == nullptr) {
        PW_DEBUG(Script, "trek skill: no user logged in; nothing stored");
        return 1;
    }
    // Refused by the users table (the user was told), the skill and the
    // step are not taken: no trek starts.
    if (user->NextTrekPartAtSkill(m_Skill) == 0) PW_DEBUG(UserData, "trek skill: the trek did not move on");
    return 1;
}

// ---- OpenTrekPopup ----

QMCOpenTrekPopupAction::QMCOpenTrekPopupAction() { SetTypeId(g_Act_OpenTrekPopup); }

QMCFlag QMCOpenTrekPopupAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    if (archive.ReadInt32(m_Kind).Fail() != 0) return plat::debug::Fail(Channel::Script, "trek popup: record cut short");
    return 1;
}

void QMCOpenTrekPopupAction::CopyFrom(const QMCOpenTrekPopupAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_Kind = source.m_Kind;
}

std::int64_t QMCOpenTrekPopupAction::PopupPage(const QMCTitleState& state, std::int32_t kind, std::int32_t part,
                                               std::int32_t skill) {
    // For example, kind 4 in part 1 looks up the clue page, and kind 4 in part 3 looks up the
    // skill page.
    if (kind == kClueOrSkill) kind = part == 1 ? kClue : kSkill;
    switch (kind) {
        case kClue: return state.GetTrekValue(-1);
        // A skill outside 0..2 (a users table written elsewhere) finds no
        // page rather than a neighbouring field.
        case kSkill: return state.GetTrekSkillValue(-1, skill);
        case kPhoto:
        case kPhotoWithSound: {
            // The photo page is unsigned. It is compared with the none value cast the same way,
            // and a match returns the signed none value itself so that Execute's test for none
            // still holds.
            const std::uint32_t page = state.GetTrekPhotoPage(-1);
            return page == static_cast<std::uint32_t>(state.GetNoneValue()) ? state.GetNoneValue()
                                                                              : static_cast<std::int64_t>(page);
        }
        // Covers the busy kinds 5 and 6 and any unknown kind.
        default: return state.GetNoneValue();
    }
}

void QMCOpenTrekPopupAction::PhotoSoundName(QMCString& name, std::int32_t part) {
    // Part 2 draws from its own range of sound numbers and every other part from a separate one.
    // The 32-byte buffer fits the path with any int, and snprintf truncates at worst.
    const std::int32_t n = part == 2 ? Random(2) : Random(3) + 2;
    char text[32];
    std::snprintf(text, sizeof text, "trek\\photo\\photo%dw", static_cast<int>(n));
    name = QMCString(text);
}

QMCFlag QMCOpenTrekPopupAction::Execute() {
    // The busy kinds need no user or title state. Without a main frame they do nothing and still
    // succeed.
    if (m_Kind == kBeginBusy || m_Kind == kEndBusy) {
        if (QMCMainFrame* frame = QMCMainFrame::Get()) {
            if (m_Kind == kBeginBusy) {
                frame->SetBusy();
            } else {
                frame->ClearBusy();
            }
        }
        return 1;
    }
    if (m_Kind < kClue || m_Kind > kPhotoWithSound) {
        PW_DEBUG(Script, "trek popup: kind %d opens nothing", m_Kind);
        // Resetting to 0 keeps the action out of range, so every later Execute on it also opens
        // nothing and returns 0.
        m_Kind = 0;
        return 0;
    }
    QMCTitleState* state = QMCTitleState::Get();
    QMCUserRecord* user = treks::CurrentUser();
    if (state == nullptr || user == nullptr) return plat::debug::Fail(Channel::Script, "trek popup: no user logged in");
    const std::int64_t page = PopupPage(*state, m_Kind, user->GetTrekPart(), user->GetTrekSkill());
    // The none value and any negative value both mean the place has no page of this kind.
    if (page == state->GetNoneValue() || page < 0) {
        return plat::debug::Fail(Channel::Script, "trek popup: place %d has no page of kind %d",
                                 user->GetCurrentPlace(), m_Kind);
    }
    // The page id is kept for GetPageId. TrekClue reads it to tell when its popup has closed.
    m_PageId = static_cast<std::uint32_t>(page);
    QMCOpenPageAction open;
    open.SetOwner(GetOwner());
    // The open action is given this action's owner, and Execute runs only when the target was set.
    if (open.SetTarget(m_PageId, 0) == 0 || open.Execute() == 0) {
        return plat::debug::Fail(Channel::Pages, "trek popup: page %u did not open", m_PageId);
    }
    // The photo sound plays only after its page has opened.
    if (m_Kind == kPhotoWithSound) {
        QMCString name;
        PhotoSoundName(name, user->GetTrekPart());
        treks::PlaySound(name);
    }
    return 1;
}

// ---- TrekHotspot ----

QMCFlag QMCTrekHotspot::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCBasicHotspot::ReadDefinition(archive, panel, typeId) == 0) return 0;
    if (archive.ReadInt32(m_TrekNumber).Fail() != 0) {
        return plat::debug::Fail(Channel::PageData, "trek hotspot %d: trek number cut short", GetId());
    }
    const QMCUserRecord* user = treks::CurrentUser();
    const std::int32_t userTrek = user != nullptr ? user->GetTrekNum() : 0;
    // For example, a user at trek 3 sends hotspots numbered 3 and above behind every object, and
    // hotspots 0 to 2 keep their place. With no user, every hotspot with a non-negative number
    // goes to the back. The check runs only when the definition is read.
    if (m_TrekNumber >= userTrek) SetNumberProperty(kPropZOrder, kBehindAll);
    return 1;
}

void RegisterTrekClasses() {
    RegisterActionClass(KwAct::SetTrekSkill, MakeActionClass<QMCSetTrekSkillAction>());
    RegisterActionClass(KwAct::OpenTrekPopup, MakeActionClass<QMCOpenTrekPopupAction>());
    RegisterDisplayObjectClass(KwObj::TrekHotspot,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCTrekHotspot(); });
    // The trek's clue and answer objects are registered here too, so this one call covers every
    // trek class.
    RegisterTrekObjects();
}
