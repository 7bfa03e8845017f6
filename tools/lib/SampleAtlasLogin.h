// The atlas's log-in pages in the sample title: the passport page (a form
// with name, age, three address lines and a photo to choose by clicking it)
// and the user-list pop-up that picks an existing user. LOG IN goes to the
// bedroom page.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/SpriteRecordWriter.h"

namespace pwtools {

constexpr std::uint32_t kLoginPageId = 210;
constexpr std::uint32_t kUserListPageId = 211;
constexpr std::int32_t kLoginTemplateId = 30;
constexpr std::int32_t kUserListTemplateId = 31;
// Where the log-in leads.
constexpr std::uint32_t kLoginTargetPageId = 201;
// The passport under a second id, whose log-in leads back the way the user
// came (through a page that goes back as it opens, out of the page history)
// instead of to the bedroom: a STICKER clicked with nobody logged in opens
// it, so that the child comes back to the sticker's place.
constexpr std::uint32_t kLoginBackPageId = 212;
constexpr std::uint32_t kLoginBackTargetPageId = 365;
// The panel's objects.
enum LoginObjectId : std::int32_t {
    kLoginBackdropId = 1,
    kLoginChooserId = 2,
    kLoginUserNameId = 3,  // the second id: the page holds no object of it
    kLoginNameBoxId = 4,
    kLoginAgeBoxId = 5,
    kLoginAddress1BoxId = 6,
    kLoginAddress2BoxId = 7,
    kLoginAddress3BoxId = 8,
    kLoginPhotoId = 9,
    kLoginNewUserId = 10,
    kLoginLogInId = 11,
    kLoginBackId = 12,
    kLoginPhotoLockedId = 13,  // covers CLICK TO CHANGE on the read-only passport
    kLoginNoteId = 14,
    kLoginTakenNoteId = 15,  // on a new user's form: the names in USERS are taken
    kLoginChangeUserId = 16,
    kLoginButtonsCoverId = 17,  // over the buttons while LOG IN leaves for the bedroom
};
constexpr std::int32_t kLoginPhotoCount = 24;

// Where the controls stand (window client coordinates).
using LoginControl = SampleControl;
// A box takes characters until its text is wider than it, up to the 20 its
// field keeps; each is wide enough for 20 of the widest letter in the edit
// style, so that the last one typed is never drawn cut.
constexpr LoginControl kLoginNameBox{140, 120, 430, 148};
constexpr LoginControl kLoginAgeBox{140, 170, 430, 198};
constexpr LoginControl kLoginAddressBoxes[3] = {
    {140, 220, 430, 248}, {140, 256, 430, 284}, {140, 292, 430, 320}};
// The boxes by their objects' ids.
constexpr std::pair<std::int32_t, LoginControl> kLoginBoxes[] = {{kLoginNameBoxId, kLoginNameBox},
                                                                 {kLoginAgeBoxId, kLoginAgeBox},
                                                                 {kLoginAddress1BoxId, kLoginAddressBoxes[0]},
                                                                 {kLoginAddress2BoxId, kLoginAddressBoxes[1]},
                                                                 {kLoginAddress3BoxId, kLoginAddressBoxes[2]}};
// A locked box's picture: the passport's page where the box stands.
inline std::string LockedBoxPicture(std::int32_t boxId) { return "passlocked" + std::to_string(boxId); }
constexpr LoginControl kLoginPhoto{468, 120, 588, 270};
// Under the photo the call to click it, which the read-only passport (the
// logged-in user's, from the bar) covers, as its photo takes no click.
constexpr LoginControl kLoginPhotoCall{452, 302, 566, 317};
// Where the greeting stamp lands (96 x 96).
constexpr LoginControl kLoginStamp{40, 16, 136, 112};
constexpr LoginControl kLoginChooser{40, 380, 200, 430};
constexpr LoginControl kLoginNewUser{240, 380, 400, 430};
constexpr LoginControl kLoginLogIn{440, 380, 600, 430};
constexpr LoginControl kLoginBack{490, 36, 600, 80};  // on the page, top right
// CHANGE USER, once somebody has logged in: under the title, where the
// list of users opens over it.
constexpr LoginControl kLoginChangeUser{245, 72, 395, 108};
// The strip under the card: the page's buttons, and where the bedroom's bar
// comes when LOG IN leaves for the bedroom.
constexpr LoginControl kLoginButtonStrip{0, 380, 640, 460};
// What LOG IN shows on a form it does not take, over the page's foot.
constexpr LoginControl kLoginNote{36, 322, 604, 356};
// The ages the passport takes (in figures): 1 to this.
constexpr int kLoginOldestAge = 120;
// The pop-up (window client coordinates) and its list.
constexpr LoginControl kUserListPopup{170, 70, 470, 370};
constexpr LoginControl kUserList{20, 60, 280, 260};  // pop-up coordinates
constexpr int kUserListLineHeight = 20;
// OK under the list (pop-up coordinates): it takes the name chosen, as a
// double click or Enter does (Enter chooses only in a list that has a
// button of its own).
constexpr LoginControl kUserListOk{110, 267, 190, 296};
// The line under a user list's title that says how to choose.
constexpr const char* kUserListCall = "CLICK A NAME, THEN OK";
// The scroll bar at the right of a list of users, inside its frame.
constexpr int kUserListBarWidth = 16;
// The title's text styles: the edit boxes' (the id every box's record has
// by default) and the user lists'.
constexpr std::int32_t kSampleEditTextStyle = 0;
constexpr std::int32_t kSampleListTextStyle = 1;
// The edit boxes' face and size (twips).
constexpr const char* kSampleEditFace = "Sans Serif";
constexpr std::int32_t kSampleEditTextSize = 280;
// The index lists' text style, and the paragraph styles: running text (the
// id paragraph text records have by default) and the index lists' entries.
constexpr std::int32_t kSampleIndexTextStyle = 2;
// The options pop-up's users list: the index lists' face a size smaller.
constexpr std::int32_t kSampleNamesTextStyle = 3;
constexpr std::int32_t kSampleNamesTextSize = 240;
constexpr std::int32_t kSampleTextParagraphStyle = 0;
constexpr std::int32_t kSampleIndexParagraphStyle = 1;

// A sprite of numbered frames (file0001.dib ...) at the control, shown
// with the page, not interactive; the cursor over it is the arrow.
SpriteRecord FramesSprite(PageDataWriter& w, std::int32_t id, const SampleControl& at, const char* file,
                          std::int32_t frames);
// An edit box (Z order 2, the I-beam) drawn with the pictures stem (with
// the focus), stem + "off" (without) and stem + "dis" (disabled).
PanelObjectRecord PictureEditBox(PageDataWriter& w, std::int32_t id, const SampleControl& at, const std::string& stem);
// A UserName box: the logged-in user's name, centred on the picture.
PanelObjectRecord UserNameObject(PageDataWriter& w, std::int32_t id, const SampleControl& at, const char* picture);
// A pop-up page (Display panel) listing the users by name ("UserData" in
// the mode) over its picture, with an X at its top right that closes it;
// the popup and list rectangles as the log-in page's.
void AddUserListPopup(PageDataWriter& w, std::uint32_t pageId, std::int32_t templateId, const char* picture,
                      const LoginControl& popup, const LoginControl& list, std::uint32_t mode);
// The atlas asks who you are before it lets anyone in: a script action that
// triggers `forUser` once a user has logged in, `otherwise` before (the
// passport, say, whose LOG IN goes on to the bedroom). Log-in sets the trek
// number variable to the user's trek number, which starts at 1: it is 0
// only while nobody has logged in.
ActionRecord WhenLoggedIn(std::vector<ActionRecord> forUser, std::vector<ActionRecord> otherwise);
// Adds the two templates, the two pages' blocks and the passport page as
// the start-page list's next entry (pw32 /start=N opens it directly).
void AddSampleAtlasLogin(PageDataWriter& writer);
// The pictures of the pages: the passport, the boxes, the photos, the
// buttons and the pop-up.
bool WriteSampleAtlasLoginPictures(const std::string& dataDirectory);

}  // namespace pwtools
