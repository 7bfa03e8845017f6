/*
 * Holds the option tables read from the title data and the option state that owns the two screen
 * pictures and the toggle list. Each table keeps parallel key and value arrays filled in one Read
 * and searched linearly for the first matching key. Toggles come from ReadToggles, take values
 * through SetValue and go back to the settings file through SaveToggles. SetValue runs the Option
 * action for the toggle's command by packing the command into a four-byte parameter archive.
 */
#include "title/data/QMCOptionState.h"

#include <algorithm>
#include <cstdio>

#include "core/QMCSettings.h"
#include "platform/debug.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "title/data/QMCTitleData.h"
#include "title/data/QMCUserTable.h"

using plat::debug::Channel;

// ---- option tables ----------------------------------------------------------

QMCFlag QMCOptionTable::Read(QMCArchive& archive) {
    // The table is cleared first, so a refused or short read leaves it empty.
    Clear();
    // The 4 is the fewest bytes a key takes; a negative answer means the count was refused.
    const std::int32_t keyCount = ReadCheckedCount(archive, 4, "option table keys");
    if (keyCount < 0) return 0;
    std::vector<std::uint32_t> keys(static_cast<std::size_t>(keyCount));
    // Single reads are not checked here; the one Fail test after the values covers them all.
    for (std::uint32_t& key : keys) archive.ReadUInt32(key);
    // A string is at least its 16-bit length.
    const bool strings = m_Kind == ValueKind::String;
    const std::int32_t valueCount = ReadCheckedCount(archive, strings ? 2 : 4, "option table values");
    if (valueCount < 0) return 0;
    std::vector<std::int32_t> numbers;
    std::vector<QMCString> texts;
    if (strings) {
        texts.resize(static_cast<std::size_t>(valueCount));
        for (QMCString& text : texts) archive.ReadString(text);
    } else {
        numbers.resize(static_cast<std::size_t>(valueCount));
        for (std::int32_t& number : numbers) archive.ReadInt32(number);
    }
    if (archive.Fail() != 0) return plat::debug::Fail(Channel::PageData, "option table: values cut short");
    // The arrays are replaced only after every read has succeeded.
    m_Keys = std::move(keys);
    m_Numbers = std::move(numbers);
    m_Strings = std::move(texts);
    return 1;
}

void QMCOptionTable::Clear() {
    m_Keys.clear();
    m_Numbers.clear();
    m_Strings.clear();
}

std::int32_t QMCOptionTable::GetValueCount() const {
    return static_cast<std::int32_t>(m_Kind == ValueKind::String ? m_Strings.size() : m_Numbers.size());
}

std::size_t QMCOptionTable::PairCount() const {
    // With 5 keys and 3 values there are 3 pairs, and the last two keys are never matched.
    return std::min(m_Keys.size(), static_cast<std::size_t>(GetValueCount()));
}

QMCFlag QMCOptionTable::Contains(std::uint32_t key, const QMCBaseString& text) const {
    if (m_Kind != ValueKind::String) return 0;
    for (std::size_t i = 0; i < PairCount(); ++i) {
        if (m_Keys[i] == key && m_Strings[i].IsEqual(text) != 0) return 1;
    }
    return 0;
}

std::int32_t QMCOptionTable::LookupNumber(std::uint32_t key) const {
    if (m_Kind == ValueKind::Number) {
        for (std::size_t i = 0; i < PairCount(); ++i) {
            if (m_Keys[i] == key) return m_Numbers[i];
        }
    }
    // A string table answers the none value for every key.
    return kTitleNoneValue;
}

void QMCOptionTable::LookupString(QMCString& text, std::uint32_t key) const {
    // The text is reset first, so a miss or a number table leaves it empty.
    text = QMCString();
    if (m_Kind != ValueKind::String) return;
    for (std::size_t i = 0; i < PairCount(); ++i) {
        if (m_Keys[i] == key) {
            text = m_Strings[i];
            return;
        }
    }
}

// ---- option state -----------------------------------------------------------

QMCOptionState::~QMCOptionState() {
    FreeStashedBitmap();
    FreeSecondBitmap();
}

void QMCOptionState::SetStashedBitmap(const QMCDibSection& picture) {
    // Handles are compared, so setting the picture already held keeps it, while a different one
    // deletes the old picture first.
    if (picture.GetHandle() != m_Stashed.GetHandle()) FreeStashedBitmap();
    m_Stashed = picture;
}

void QMCOptionState::SetSecondBitmap(const QMCDibSection& picture) {
    if (picture.GetHandle() != m_Second.GetHandle()) FreeSecondBitmap();
    m_Second = picture;
}

QMCFlag QMCOptionState::FreeStashedBitmap() {
    if (!m_Stashed) return 0;
    m_Stashed.Delete();
    // Resetting after Delete stops a later free or the destructor from deleting the same handle
    // twice.
    m_Stashed = QMCDibSection();
    return 1;
}

QMCFlag QMCOptionState::FreeSecondBitmap() {
    if (!m_Second) return 0;
    m_Second.Delete();
    m_Second = QMCDibSection();
    return 1;
}

QMCFlag QMCOptionState::ReadToggles(QMCArchive& archive) {
    m_Toggles.clear();
    // Each toggle takes 8 bytes: 4 for the id, 2 for the value and 2 for the command.
    const std::int32_t count = ReadCheckedCount(archive, 8, "toggles");
    if (count < 0) return 0;
    std::vector<QMCToggle> toggles(static_cast<std::size_t>(count));
    for (QMCToggle& toggle : toggles) {
        std::int16_t command = 0;
        // The command is read as 16 bits and widened with its sign, so 0xFFFF becomes -1.
        archive.ReadInt32(toggle.id).ReadInt16(toggle.value).ReadInt16(command);
        toggle.command = command;
    }
    if (archive.Fail() != 0) return plat::debug::Fail(Channel::PageData, "toggles: cut short");
    m_Toggles = std::move(toggles);
    return 1;
}

QMCString QMCOptionState::SettingsFile() const {
    // An empty name falls back to the user settings file.
    return m_SettingsFile.GetLength() > 0 ? m_SettingsFile : QMCUserSettingsFile();
}

void QMCOptionState::LoadToggles() {
    QMCSettings settings(kSection, 1, SettingsFile().CStr());
    for (QMCToggle& toggle : m_Toggles) {
        char key[16];
        // The key is the id in decimal: toggle 12 reads key "12".
        std::snprintf(key, sizeof key, "%ld", static_cast<long>(toggle.id));
        std::int32_t value = 1;
        settings.ReadInt(key, value, nullptr, 1);
        // SetValue runs the toggle's command for every toggle, whether or not the value changed.
        SetValue(toggle.id, static_cast<std::int16_t>(value));
    }
}

QMCFlag QMCOptionState::SaveToggles() const {
    QMCSettings settings(kSection, 1, SettingsFile().CStr());
    QMCFlag result = 1;
    for (const QMCToggle& toggle : m_Toggles) {
        char key[16];
        char value[8];
        std::snprintf(key, sizeof key, "%ld", static_cast<long>(toggle.id));
        // The 8-byte buffer holds any 16-bit value, "-32768" being the longest.
        std::snprintf(value, sizeof value, "%d", static_cast<int>(toggle.value));
        // A failed write does not stop the loop: every toggle is tried, and the result drops to 0.
        if (settings.WriteString(key, value) == 0) {
            PW_DEBUG(UserData, "toggle %s = %s not written to %s", key, value, settings.GetIniFileName().CStr());
            result = 0;
        }
    }
    return result;
}

void QMCOptionState::RememberToggles() {
    for (QMCToggle& toggle : m_Toggles) toggle.savedValue = toggle.value;
}

QMCToggle* QMCOptionState::Find(std::int32_t id) {
    for (QMCToggle& toggle : m_Toggles) {
        if (toggle.id == id) return &toggle;
    }
    return nullptr;
}

std::int16_t QMCOptionState::SetValue(std::int32_t id, std::int16_t value) {
    QMCToggle* toggle = Find(id);
    if (toggle == nullptr) {
        PW_DEBUG(UserData, "no toggle %d", id);
        return 1;
    }
    toggle->value = value;
    RunCommand(toggle->command);
    return value;
}

void QMCOptionState::FlipToggle(std::int32_t id) {
    const QMCToggle* toggle = Find(id);
    if (toggle == nullptr) {
        PW_DEBUG(UserData, "flip of an unknown toggle %d", id);
        return;
    }
    // Any nonzero value flips to 0 and 0 flips to 1, so a value of 2 becomes 0.
    SetValue(id, toggle->value == 0 ? 1 : 0);
}

std::int16_t QMCOptionState::GetToggle(std::int32_t id) const {
    for (const QMCToggle& toggle : m_Toggles) {
        if (toggle.id == id) return toggle.value;
    }
    return 1;
}

std::int16_t QMCOptionState::GetToggleForCommand(std::int32_t command) const {
    for (const QMCToggle& toggle : m_Toggles) {
        // The first toggle with that command answers.
        if (toggle.command == command) return toggle.value;
    }
    return 1;
}

void QMCOptionState::RunCommand(std::int32_t command) {
    // The Option action reads its command from its parameters: a 32-bit
    // big-endian number, given here through a four-byte archive.
    QMCAction* action = CreateActionById(g_Act_Option);
    if (action == nullptr) {
        PW_DEBUG(UserData, "no Option action for command %d", command);
        return;
    }
    // Most significant byte first: command 258 gives bytes 0, 0, 1, 2, and -1 gives four 255s.
    const auto word = static_cast<std::uint32_t>(command);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                                   static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
    QMCArchive parameters(bytes, sizeof bytes);
    // The action runs only when it accepts the parameters, and it is deleted either way.
    if (action->ReadParameters(parameters, nullptr) != 0) action->Execute();
    DeleteAction(action);
}
