// QMCFlyTheFlag: the flag quiz of the keyword FlyTheFlag. It shows a
// question picture and three answer pictures (bitmap objects of its panel),
// speaks the question and the answers, and raises a flag sprite up its pole
// by 28 pixels for each right answer. Ten right answers win: the windsock
// animation plays and the title changes to the win page.
//
// Stored after the display object's record (big-endian): the question
// picture id, the three answer picture ids and the flag sprite id (32
// each); ten answer group sizes (32 each); the question count (16); per
// question its question number, answer number and level (16 each) and fact
// page id (32); the win page id (32). Answer numbers of group g run from
// g * 1000 + 1 to g * 1000 + (size of group g). A definition cut short, with
// no questions, more questions than its data holds or a group size outside
// 0..999 is refused; an answer outside its group is kept as it stands (its
// wrong answers come from the group its number names, none when that is not
// one of the ten).
//
// The page script sets number property 113 to the position (1..3) of the
// answer picture the child chose; 113 reads the current question (1-based)
// and 116 the score. Logical property 111 opens the current question's fact
// page; 112 clears the recently asked list.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/QMCGeometry.h"
#include "core/QMCString.h"
#include "stage/QMCDisplayObject.h"

class QMCSprite;
class QMCWatch;

class QMCFlyTheFlag : public QMCDisplayObject {
public:
    struct Question {
        std::int16_t question = 0;
        std::int16_t answer = 0;
        std::int16_t level = 0;
        std::uint32_t factPage = 0;
    };

    static constexpr std::int32_t kGroupCount = 10;
    static constexpr std::int32_t kMaxGroupSize = 999;
    static constexpr std::int32_t kRecentCount = 50;
    static constexpr std::int32_t kWinScore = 10;
    static constexpr std::int32_t kFlagStep = 28;
    static constexpr std::int32_t kPropFactPage = 111;
    static constexpr std::int32_t kPropClearRecent = 112;
    static constexpr std::int32_t kPropQuestion = 113;
    static constexpr std::int32_t kPropIgnored1 = 114;
    static constexpr std::int32_t kPropIgnored2 = 115;
    static constexpr std::int32_t kPropScore = 116;

    QMCFlyTheFlag();
    ~QMCFlyTheFlag() override;
    QMCFlyTheFlag(const QMCFlyTheFlag&) = delete;
    QMCFlyTheFlag& operator=(const QMCFlyTheFlag&) = delete;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    // Reads the player's level, finds the five objects and starts afresh.
    QMCFlag OnOpen() override;
    std::int32_t GetNumberProperty(std::int32_t id, std::int32_t& value) override;
    std::int32_t SetNumberProperty(std::int32_t id, std::int32_t value) override;
    std::int32_t SetLogicalProperty(std::int32_t id, QMCFlag value) override;
    std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) override;
    // The end of a wave or of one of its navigation sounds: after a right
    // answer, the next question or the win.
    void OnWatchEnd(QMCWatch* watch, std::intptr_t value) override;

    // Judges the answer picture at the position: right when it is the
    // right position, wrong for any other value. Answers 1.
    QMCFlag Judge(std::int32_t position);

    std::int32_t GetScore() const { return m_Score; }
    std::int32_t GetLevel() const { return m_Level; }
    // The player's level (1..3); the quiz reads it from the title's level
    // variable when it opens and keeps this one when there is none.
    void SetLevel(std::int32_t level) { m_Level = level < 1 ? 1 : (level > 3 ? 3 : level); }
    std::int32_t GetCurrentQuestion() const { return m_Current; }
    std::int32_t GetRightPosition() const { return m_RightPosition; }
    // The answer numbers shown by the answer pictures 1..3 (0: none).
    const std::array<std::int32_t, 3>& GetShownAnswers() const { return m_Shown; }
    const std::vector<Question>& GetQuestions() const { return m_Questions; }
    std::uint32_t GetWinPage() const { return m_WinPage; }
    QMCFlag IsNextPending() const { return m_NextPending; }

    // The recently asked list shared by every quiz.
    static void ClearRecent();
    static bool IsRecent(std::int32_t answer);

private:
    void Restart();
    void PlaceFlag();
    // Asks a question drawn for the player's level; 0 when none fits.
    QMCFlag NextQuestion();
    // The entry to ask (0-based), -1 when none fits the level.
    std::int32_t ChooseQuestion();
    void ChooseWrongAnswers(std::int32_t right, std::int32_t& wrong1, std::int32_t& wrong2);
    void ShowPicture(QMCDisplayObject* object, const char* prefix, std::int32_t number);
    // Plays a sound of the quiz; 0 when it will not play (navigation sounds
    // off, or no such sound), so no end will come.
    QMCFlag PlaySound(const QMCString& fileName);
    void Right();
    void Wrong();
    // After a right answer: the next question, or the win at ten.
    void Advance();
    void Win();
    void EndBusy();

    std::vector<Question> m_Questions;
    std::int32_t m_Current = 0;
    std::int32_t m_RightPosition = 0;
    std::int32_t m_Score = 0;
    std::int32_t m_QuestionId = -1;
    std::array<std::int32_t, 3> m_AnswerIds{-1, -1, -1};
    std::int32_t m_FlagId = -1;
    QMCDisplayObject* m_QuestionPicture = nullptr;
    std::array<QMCDisplayObject*, 3> m_AnswerPictures{};
    QMCSprite* m_Flag = nullptr;
    std::int32_t m_Level = 1;
    std::uint32_t m_WinPage = 0;
    QMCRect m_FlagRect;
    std::array<std::int32_t, kGroupCount> m_GroupSizes{};
    std::array<std::int32_t, 3> m_Shown{};
    QMCFlag m_NextPending = 0;
    QMCFlag m_Busy = 0;
    QMCWatch* m_Watch = nullptr;
    QMCWatch* m_NavSoundWatch = nullptr;
};

// Registers FlyTheFlag and the flag list's FlagData and FourColumns.
void RegisterQuizScreens();
