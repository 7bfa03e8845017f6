// The trek's script actions and its hotspot: SetTrekSkill sets the user's
// skill level and starts the next trek part; OpenTrekPopup opens one of the
// trek pages of the current place (clue, skill, photo) or switches the busy
// state; TrekHotspot is a hotspot pushed behind everything else until the
// user has got past a given trek.
#pragma once

#include <cstdint>

#include "script/QMCAction.h"
#include "title/screens/QMCHotspot.h"

struct QMCDibSection;
class QMCDisplayObject;
class QMCTitleState;
class QMCUserRecord;

namespace treks {
// The script variable (the tenth id of the title state) that the clue and
// the answer set to 0 when clicked.
constexpr std::int32_t kAnswerVariable = 10;
// The user logged in now; null when none.
QMCUserRecord* CurrentUser();
// Plays a trek sound as a navigation sound, from the title's sound folder
// rather than the owner's.
void PlaySound(const QMCString& name);
// Sets the trek-answer variable to 0.
void ClearAnswerVariable();
// Loads one of an object's pictures: a name starting with a backslash is
// under the data folder, any other goes through the object's image loader.
QMCFlag LoadPicture(QMCDisplayObject& object, QMCDibSection& dib, const QMCString& name);
}  // namespace treks

class QMCSetTrekSkillAction : public QMCAction {
public:
    QMCSetTrekSkillAction();
    // The skill as the page data holds it (1-based); kept 0-based, so the
    // conversion happens once, here, and never again through copies.
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    // With a current user: the skill level is stored and the next trek part
    // starts, both or neither (a users table that refuses them). Always 1.
    QMCFlag Execute() override;
    void CopyFrom(const QMCSetTrekSkillAction& source);
    bool IsEqual(const QMCSetTrekSkillAction& other) const {
        return m_Skill == other.m_Skill && GetOwner() == other.GetOwner();
    }
    void SetSkill(std::int32_t skill) { m_Skill = skill; }
    std::int32_t GetSkill() const { return m_Skill; }

private:
    std::int32_t m_Skill = 0;
};

class QMCOpenTrekPopupAction : public QMCAction {
public:
    enum Kind : std::int32_t {
        kClue = 1,
        kSkill = 2,
        kPhoto = 3,
        kClueOrSkill = 4,
        kBeginBusy = 5,
        kEndBusy = 6,
        kPhotoWithSound = 7,
    };
    QMCOpenTrekPopupAction();
    // The popup kind (32-bit, 1..7).
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    void CopyFrom(const QMCOpenTrekPopupAction& source);
    bool IsEqual(const QMCOpenTrekPopupAction& other) const {
        return m_Kind == other.m_Kind && GetOwner() == other.GetOwner();
    }
    void SetKind(std::int32_t kind) { m_Kind = kind; }
    std::int32_t GetKind() const { return m_Kind; }
    // The page the last Execute opened (0 before any).
    std::uint32_t GetPageId() const { return m_PageId; }
    // The page a kind opens for the current place, or the state's none value
    // when the kind opens none or the place has no such page.
    static std::int64_t PopupPage(const QMCTitleState& state, std::int32_t kind, std::int32_t part,
                                  std::int32_t skill);
    // The photo sound's name for a trek part and a draw of Random.
    static void PhotoSoundName(QMCString& name, std::int32_t part);

private:
    std::int32_t m_Kind = 0;
    std::uint32_t m_PageId = 0;
};

// Stored after the generic hotspot's fields: the trek number (32, signed).
// While that number is at or above the user's trek number the hotspot lies
// behind every other object.
class QMCTrekHotspot : public QMCBasicHotspot {
public:
    static constexpr std::int32_t kBehindAll = -30000;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    std::int32_t GetTrekNumber() const { return m_TrekNumber; }

private:
    std::int32_t m_TrekNumber = 0;
};

// Registers SetTrekSkill, OpenTrekPopup and TrekHotspot, and the trek's
// clue and answer objects.
void RegisterTrekClasses();
