// QMCLoginPanel (keyword LoginPanel): the passport form. A child types a new
// user's name, age, address and picks a photo, or picks an existing user
// from the user list, and logs in. The panel has no buttons of its own: the
// navigation bar calls NewUser and LogIn, the user list calls SelectUser.
//
// Its record, after the display panel's, holds eight object ids (the
// chooser that leads to the user list, a second object kept unused, the
// name, age and three address boxes, the photo sprite), the page opened
// after a log-in and the script variable that mirrors the photo number.
// Objects that the page does not hold are reported and left out: the form
// works with what is there, and a log-in needs at least the name box.
#pragma once

#include <array>
#include <cstdint>

#include "core/QMCString.h"
#include "stage/QMCDisplayPanel.h"
#include "title/data/QMCUserData.h"

class QMCEditBox;
class QMCSprite;
class QMCUsersTable;

// The passport's contents.
struct QMCLoginForm {
    QMCString name;
    QMCString age;
    QMCString address1;
    QMCString address2;
    QMCString address3;
    std::int32_t photo = 0;
};

class QMCLoginPanel : public QMCDisplay, public QMCUserChooser {
public:
    // The objects of the record, in its order.
    enum ObjectSlot : int { kChooser, kSecond, kNameBox, kAgeBox, kAddress1Box, kAddress2Box, kAddress3Box, kPhoto,
                            kObjectCount };
    // Photos are frames 1..kPhotoCount of the photo sprite.
    static constexpr std::int32_t kPhotoCount = 24;
    // What the panel plays.
    static constexpr const char* kNoUsersAnimation = "login1a";
    static constexpr const char* kOneUserAnimation = "login2a";
    static constexpr const char* kUsersAnimation = "login3a";
    static constexpr const char* kIncompleteSound = "passpt2n";
    static constexpr const char* kNameTakenSound = "passpt5n";
    // The change to the page after a log-in.
    static constexpr std::int32_t kLogInEffect = 19;

    // What LogIn did.
    enum Result : int { kLoggedIn, kIncomplete, kNameTaken, kNotWritten };

    QMCLoginPanel();
    ~QMCLoginPanel() override;
    QMCLoginPanel(const QMCLoginPanel&) = delete;
    QMCLoginPanel& operator=(const QMCLoginPanel&) = delete;

    // The display panel's record, the eight object ids, the target page
    // and the photo variable id; 0 when the record is cut short.
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    // What the log-in panel adds to the display panel's record.
    QMCFlag ReadFields(QMCArchive& archive);
    // Chains the edit boxes and fills the form from the users table: blank
    // with no users, else the newest user (the last by name); read-only
    // once somebody has logged in.
    QMCFlag Create() override;
    // Focus: the name box with no users, else the age box.
    QMCFlag OnOpen() override;
    // The user list picked a user: the form shows them, the name is fixed.
    void SelectUser(const QMCString& name) override;

    // A blank form with a random photo for a new user; the name box takes
    // the focus.
    void NewUser(QMCFlag redraw);
    // Checks the form, writes the user (a new row, or the existing one
    // rewritten) and logs them in, then changes to the target page.
    Result LogIn();
    // A user the table did not take (the table told the user why): the
    // passport stays.
    Result NotWritten(const QMCUsersTable& users);
    void ShowForm(const QMCLoginForm& form, QMCFlag redraw);
    void ReadForm(QMCLoginForm& form);
    // Temporary PLAYPICS and PLAYWAVE actions owned by the panel.
    void PlayAnimation(const char* name);
    void PlaySound(const char* name);
    void PlayIncompleteSound() { PlaySound(kIncompleteSound); }

    // The object of a slot as the page holds it; null when it is missing or
    // of another kind.
    QMCDisplayObject* GetObject(ObjectSlot slot) const;
    QMCEditBox* GetBox(ObjectSlot slot) const;
    QMCSprite* GetPhotoSprite() const;
    std::int32_t GetObjectId(ObjectSlot slot) const { return m_ObjectIds[static_cast<std::size_t>(slot)]; }
    std::uint32_t GetTargetPage() const { return m_TargetPage; }
    std::int32_t GetPhotoVariableId() const { return m_PhotoVariableId; }
    QMCFlag IsNewUser() const { return m_NewUser; }

private:
    // Looks the objects up by id; each one missing, or of the wrong kind,
    // is reported once.
    void FindObjects();
    // The form of the user with that name from the users table; 0 when the
    // table has no such user.
    static QMCFlag FormOfUser(QMCUsersTable& users, const std::string& name, QMCLoginForm& form);
    void SetPhotoVariable(std::int32_t photo);
    void SetChooser(QMCFlag disabled, QMCFlag pageCloseIfClicked, QMCFlag hide);
    void FocusBox(QMCEditBox* box);

    std::array<std::int32_t, kObjectCount> m_ObjectIds{};
    std::array<QMCDisplayObject*, kObjectCount> m_Objects{};
    std::uint32_t m_TargetPage = 0;
    std::int32_t m_PhotoVariableId = 0;
    QMCFlag m_NewUser = 0;
};

// Enters LoginPanel in the panel factory.
void RegisterLoginPanel();
