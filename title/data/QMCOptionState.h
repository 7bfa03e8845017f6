// The title's option data: five read-only key/value tables that come with
// the title data (narration muting, print and copy page maps, print picture
// stems, closing sounds), and the option state: the user's option toggles,
// kept in section "Toggles" of the settings file, the page window of the
// open options panel and the two screen pictures the options screen uses.
//
// Changing a toggle runs the Option action of the toggle's command at once,
// so the change takes effect (the action comes from the action factory by
// its keyword; nothing runs while no class is registered for it).
#pragma once

#include <cstdint>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"

class QMCPageWindow;

class QMCOptionTable : public QMCObject {
public:
    enum class ValueKind { Number, String };
    explicit QMCOptionTable(ValueKind kind = ValueKind::Number) : m_Kind(kind) {}

    // The key array (a 32-bit count, then 32-bit keys), then the value
    // array (a count, then 32-bit numbers or archive strings). Counts past
    // the data refuse the table (0). Arrays of different lengths are kept
    // as read; lookups pair them by position up to the shorter one.
    QMCFlag Read(QMCArchive& archive);
    void Clear();

    // 1 when some entry has the key and a value equal to the text.
    QMCFlag Contains(std::uint32_t key, const QMCBaseString& text) const;
    // The number of the first entry with the key; kTitleNoneValue when none.
    std::int32_t LookupNumber(std::uint32_t key) const;
    // The text of the first entry with the key; empty when none.
    void LookupString(QMCString& text, std::uint32_t key) const;

    std::int32_t GetKeyCount() const { return static_cast<std::int32_t>(m_Keys.size()); }
    std::int32_t GetValueCount() const;
    ValueKind GetKind() const { return m_Kind; }

private:
    std::size_t PairCount() const;

    ValueKind m_Kind;
    std::vector<std::uint32_t> m_Keys;
    std::vector<std::int32_t> m_Numbers;
    std::vector<QMCString> m_Strings;
};

struct QMCToggle {
    std::int32_t id = 0;
    std::int16_t value = 1;
    std::int32_t command = -1;
    std::int16_t savedValue = 0;
};

class QMCOptionState : public QMCObject {
public:
    QMCOptionState() = default;
    ~QMCOptionState() override;
    QMCOptionState(const QMCOptionState&) = delete;
    QMCOptionState& operator=(const QMCOptionState&) = delete;

    // The page window of the open options screen (not owned).
    void SetOptionPage(QMCPageWindow* page) { m_OptionPage = page; }
    QMCPageWindow* GetOptionPage() const { return m_OptionPage; }
    void SetPanelPage(QMCPageWindow* page) { m_PanelPage = page; }
    QMCPageWindow* GetPanelPage() const { return m_PanelPage; }

    // The two saved pictures: copies of the handles (still owned here).
    QMCDibSection GetStashedBitmap() const { return m_Stashed; }
    QMCDibSection GetSecondBitmap() const { return m_Second; }
    // Replace a picture, deleting the one held.
    void SetStashedBitmap(const QMCDibSection& picture);
    void SetSecondBitmap(const QMCDibSection& picture);
    // Delete a picture; 1 when there was one.
    QMCFlag FreeStashedBitmap();
    QMCFlag FreeSecondBitmap();

    // A 32-bit count, then per toggle its id (32-bit), value (16-bit) and
    // command (16-bit, sign-extended). A count past the data refuses the
    // list (0).
    QMCFlag ReadToggles(QMCArchive& archive);
    // Every toggle takes its value from the settings file (1 when absent)
    // through SetValue, so each runs its command once.
    void LoadToggles();
    // Writes every toggle's value into the settings file; 0 when a value
    // could not be written.
    QMCFlag SaveToggles() const;
    // Every toggle's saved value := its value (the options screen opens).
    void RememberToggles();
    // Forgets the toggles (the user session closes).
    void ReleaseToggles() { m_Toggles.clear(); }

    // Stores the value and runs the toggle's command; answers the value.
    // An unknown id changes nothing and answers 1.
    std::int16_t SetValue(std::int32_t id, std::int16_t value);
    // Sets the toggle to the negation of its value; unknown ids are ignored.
    void FlipToggle(std::int32_t id);
    // The value of the toggle of the id, or of the command; 1 when unknown.
    std::int16_t GetToggle(std::int32_t id) const;
    std::int16_t GetToggleForCommand(std::int32_t command) const;

    const std::vector<QMCToggle>& GetToggles() const { return m_Toggles; }

    // The settings file of the toggles: the user settings file unless a
    // file is named (tests).
    void SetSettingsFile(const QMCBaseString& fileName) { m_SettingsFile = QMCString(fileName); }
    QMCString SettingsFile() const;

    // The settings section of the toggles.
    static constexpr const char* kSection = "Toggles";

private:
    QMCToggle* Find(std::int32_t id);
    static void RunCommand(std::int32_t command);

    QMCPageWindow* m_OptionPage = nullptr;
    QMCPageWindow* m_PanelPage = nullptr;
    QMCDibSection m_Stashed;
    QMCDibSection m_Second;
    std::vector<QMCToggle> m_Toggles;
    QMCString m_SettingsFile;
};
