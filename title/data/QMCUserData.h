// "UserData": the list of the title's users by name, for picking a user on
// the log-in panel, opening a page, or deleting a user.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCListDataSource.h"

class QMCPlayWaveAction;

class QMCTextStyle;
class QMCUsersTable;

// A panel that takes the user picked in a list (the log-in panel).
class QMCUserChooser {
public:
    virtual ~QMCUserChooser() = default;
    virtual void SelectUser(const QMCString& name) = 0;
};

class QMCUserData : public QMCListData {
public:
    enum Mode : std::uint32_t { kPickForLogIn = 0, kOpenPage = 1, kPickOthers = 2 };
    // The message of each attach that finds no text style for the lines.
    static constexpr std::int32_t kMsgTemporaryError = 1068;

    QMCUserData();
    ~QMCUserData() override;

    // Style id, mode, picture name, click sound, page id.
    QMCFlag ReadDefinition(QMCArchive& archive, QMCDisplayObject* owner) override;
    // Rebuilds the names, finds the style and sizes the lines.
    QMCFlag Load(QMCDisplayObject* owner) override;
    void Refresh() override { Rebuild(); }

    // The names from the users table (without the current user in modes 1
    // and 2); the count follows.
    void Rebuild();
    // Deletes the user named by the item with all their rows; the new count.
    std::int32_t DeleteUser(std::int32_t index);

    const std::vector<std::string>& GetNames() const { return m_Names; }
    const char* GetName(std::int32_t index) const;
    std::uint32_t GetMode() const { return m_Mode; }
    QMCTextStyle* GetTextStyle() const { return m_TextStyle; }
    QMCFlag ChooseItem(std::int32_t index);
    std::int32_t ActivateItem(std::int32_t index, std::int32_t code);
    // The click sound's action: no owner, so the name is found in the
    // title's data folder whichever page shows the list; null when the list
    // has no click sound or no player takes it.
    std::unique_ptr<QMCPlayWaveAction> MakeClickSound() const;

private:
    std::vector<std::string> m_Names;
    std::uint32_t m_Mode = kPickForLogIn;
    QMCTextStyle* m_TextStyle = nullptr;
    QMCDibSection m_Background;
    QMCString m_ClickSound;
    std::uint32_t m_PageId = 0;
    std::int32_t m_StyleId = 0;
    QMCString m_PictureName;
};

// Enters "UserData" and "PrintData" in the data-source registry.
void RegisterUserDataSources();
