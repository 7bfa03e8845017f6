// The records of the title's screen classes, read from bytes laid out here
// by hand (big-endian, field by field) rather than by the tools' writer, so
// the reader and the writer cannot share one misreading. Each case names
// where each field stands; a record must be read whole and to its last
// byte, and the same record cut short by one byte must be refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCDisplayPanel.h"
#include "tests/script/ScriptBytes.h"
#include "tests/support/TitleSampleFixture.h"
#include "title/data/QMCOptionPanel.h"
#include "title/data/QMCUserData.h"
#include "title/screens/QMCFacts.h"
#include "title/screens/QMCFlyTheFlag.h"
#include "title/screens/QMCHotspot.h"
#include "title/screens/QMCLocator.h"
#include "title/screens/QMCLogBook.h"
#include "title/screens/QMCLoginPanel.h"
#include "title/screens/QMCMediaControls.h"
#include "title/screens/QMCMovieControl.h"
#include "title/screens/QMCNavControlAction.h"
#include "title/screens/QMCNonEditBox.h"
#include "title/screens/QMCOptionAction.h"
#include "title/screens/QMCPlaces.h"
#include "title/screens/QMCPostcards.h"
#include "title/screens/QMCRandomMediaActions.h"
#include "title/screens/QMCSmallTitleActions.h"
#include "title/screens/QMCStickers.h"
#include "title/screens/QMCTitleClasses.h"
#include "title/screens/QMCTitlePanels.h"
#include "title/screens/QMCTransSpritePanel.h"
#include "title/screens/QMCTrekActions.h"
#include "title/screens/QMCTrekObjects.h"
#include "title/screens/QMCWorldMap.h"
#include "tools/lib/SampleAtlasPlaces.h"

namespace pwtest {
namespace {

// The record every display object starts with: id, key, style word; the
// bounds (four signed 16-bit words) unless style bit 0x100 is set; the
// cursor name as a 32-bit index into the string block (0: none); the
// visible word; the 32-bit Z order; the transparent word; a 32-bit count of
// event handlers (none here); a 16-bit flag for local variables (none).
Bytes ObjectCommon(std::int32_t id, QMCRect rect = QMCRect(10, 20, 110, 60), std::uint32_t style = 0) {
    Bytes b;
    Put32(b, id);
    Put32(b, 0);
    Put32(b, style);
    if ((style & 0x100U) == 0) {
        Put16(b, rect.left);
        Put16(b, rect.top);
        Put16(b, rect.right);
        Put16(b, rect.bottom);
    }
    Put32(b, 0);
    Put16(b, 1);
    Put32(b, 0);
    Put16(b, 0);
    Put32(b, 0);
    Put16(b, 0);
    return b;
}

// A generic hotspot adds its 32-bit highlight mode and a 32-bit value.
Bytes BasicHotspot(std::int32_t id, std::int32_t highlight = 0) {
    Bytes b = ObjectCommon(id);
    Put32(b, highlight);
    Put32(b, 0);
    return b;
}

// The title's hotspot adds one signed 16-bit word, the last of its record:
// non-zero reads as disabled.
Bytes TitleHotspot(std::int32_t id, std::int16_t disabled) {
    Bytes b = BasicHotspot(id);
    Put16(b, disabled);
    return b;
}

// A reference into the page data's string block: a 32-bit index, 0 for
// none.
void PutRef(Bytes& b) { Put32(b, 0); }

// The bitmap's record: the common one, then the picture's name as a
// string-block reference.
Bytes BitmapRecord(std::int32_t id) {
    Bytes b = ObjectCommon(id);
    PutRef(b);
    return b;
}

// A button: the common record, three picture names (up, down, disabled) as
// string-block references, then the start-disabled and transparent words.
Bytes ButtonRecord(std::int32_t id) {
    Bytes b = ObjectCommon(id);
    for (int i = 0; i < 3; ++i) PutRef(b);
    Put16(b, 0);
    Put16(b, 0);
    return b;
}

// The scroll client's record stands alone (it replaces the common one): id,
// the bounds (four 16-bit words), the cursor as a string-block reference,
// the 16-bit link flag, the partner id, minimum, maximum and start position
// (32-bit each).
Bytes ScrollClientRecord(std::int32_t id) {
    Bytes b;
    Put32(b, id);
    for (std::int32_t v : {0, 0, 20, 200}) Put16(b, v);
    PutRef(b);
    Put16(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 10);
    Put32(b, 0);
    return b;
}

// An edit box: the common record, the focused, normal and disabled picture
// names as string-block references, then the 32-bit character style id.
Bytes EditBoxRecord(std::int32_t id) {
    Bytes b = ObjectCommon(id);
    for (int i = 0; i < 3; ++i) PutRef(b);
    Put32(b, 1);
    return b;
}

// A control strip: the common record, then its own style word and
// rectangle (they replace the common ones), the media name as a counted
// string, the cursor as a string-block reference, the auto-play and
// rewind-at-end words and three points (play, rewind, meter).
Bytes ControlStripRecord(std::int32_t id) {
    Bytes b = ObjectCommon(id);
    Put32(b, 0);
    for (std::int32_t v : {0, 0, 200, 40}) Put16(b, v);
    PutText(b, "tvx");
    PutRef(b);
    Put16(b, 0);
    Put16(b, 1);
    for (int i = 0; i < 6; ++i) Put16(b, 4 * i);
    return b;
}

struct ObjectCase {
    const char* what;
    std::int16_t keyword;
    Bytes bytes;
    // Checks on the object read; may be empty.
    std::function<void(QMCDisplayObject&)> check;
};

struct PanelCase {
    const char* what;
    std::int16_t keyword;
    Bytes bytes;
    std::function<void(QMCPanel&)> check;
};

struct ActionCase {
    const char* what;
    std::int16_t keyword;
    Bytes bytes;
    std::function<void(QMCAction&)> check;
};

// The panel's own record: its 32-bit id, a 32-bit count of objects (none
// here), a 32-bit count of event handlers (none) and the 16-bit local
// variables flag (none). A sprite panel stores nothing more.
Bytes PanelRecord() {
    Bytes b;
    Put32(b, 1);
    Put32(b, 0);
    Put32(b, 0);
    Put16(b, 0);
    return b;
}

// A display panel adds a 32-bit length and that many bytes of text.
Bytes DisplayRecord(const std::string& text = "note") {
    Bytes b = PanelRecord();
    Put32(b, static_cast<std::int32_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

struct ActionDeleter {
    void operator()(QMCAction* action) const { DeleteAction(action); }
};

class RecordLayoutsTest : public TitleSampleTest {
protected:
    void SetUp() override {
        TitleSampleTest::SetUp();
        // Every class of the title, as the program registers them.
        RegisterTitleClasses();
    }
    std::uint32_t StartPage() const override { return pwtools::kAtlasPlacePageId; }
    QMCPanel* Panel() { return Front()->GetPage()->GetPanels().GetHead(); }
    QMCPage* PageObject() { return Front()->GetPage(); }

    // Reads the object whole, then refuses it cut short by one byte.
    void ReadObject(const ObjectCase& c) {
        SCOPED_TRACE(c.what);
        const QMCObjectTypeId type(c.keyword);
        std::unique_ptr<QMCDisplayObject> object(CreateDisplayObject(type));
        ASSERT_NE(object, nullptr);
        QMCArchive archive(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
        ASSERT_EQ(object->ReadDefinition(archive, Panel(), type), 1);
        EXPECT_EQ(archive.Tell(), static_cast<std::int32_t>(c.bytes.size()));
        if (c.check) c.check(*object);
        std::unique_ptr<QMCDisplayObject> cut(CreateDisplayObject(type));
        QMCArchive shorter(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size() - 1));
        EXPECT_EQ(cut->ReadDefinition(shorter, Panel(), type), 0);
    }
    void ReadPanel(const PanelCase& c) {
        SCOPED_TRACE(c.what);
        const QMCPanelTypeId type(c.keyword);
        std::unique_ptr<QMCPanel> panel(CreatePanel(type));
        ASSERT_NE(panel, nullptr);
        QMCArchive archive(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
        ASSERT_EQ(panel->ReadDefinition(archive, PageObject()), 1);
        EXPECT_EQ(archive.Tell(), static_cast<std::int32_t>(c.bytes.size()));
        if (c.check) c.check(*panel);
        std::unique_ptr<QMCPanel> cut(CreatePanel(type));
        QMCArchive shorter(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size() - 1));
        EXPECT_EQ(cut->ReadDefinition(shorter, PageObject()), 0);
    }
    void ReadAction(const ActionCase& c) {
        SCOPED_TRACE(c.what);
        const QMCActionTypeId type(c.keyword);
        std::unique_ptr<QMCAction, ActionDeleter> action(CreateActionById(type));
        ASSERT_NE(action, nullptr);
        QMCArchive archive(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
        ASSERT_EQ(action->ReadParameters(archive, Panel()), 1);
        EXPECT_EQ(archive.Tell(), static_cast<std::int32_t>(c.bytes.size()));
        if (c.check) c.check(*action);
        std::unique_ptr<QMCAction, ActionDeleter> cut(CreateActionById(type));
        QMCArchive shorter(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size() - 1));
        EXPECT_EQ(cut->ReadParameters(shorter, Panel()), 0);
    }
};

TEST_F(RecordLayoutsTest, TitleObjectsReadTheirRecordsAsLaidOut) {
    const auto disabled = [](bool expected) {
        return [expected](QMCDisplayObject& o) { EXPECT_EQ(o.TestStateFlags(kStateDisabled), expected ? 1 : 0); };
    };
    std::vector<ObjectCase> cases = {
        {"Hotspot", KwObj::Hotspot, TitleHotspot(7, 1), disabled(true)},
        {"NoCloseHotspot", KwObj::NoCloseHotspot, TitleHotspot(7, 0), disabled(false)},
        {"NavBarHotspot", KwObj::NavBarHotspot, TitleHotspot(7, -3), disabled(true)},
        // The places switch derives from the title's hotspot and adds no
        // field: the hotspot's word ends its record. Its pictures are named
        // by its source name, which the record does not carry.
        {"PlacesSwitch", KwObj::PlacesSwitch, TitleHotspot(7, 0),
         [](QMCDisplayObject& o) {
             auto& placesSwitch = dynamic_cast<QMCPlacesSwitch&>(o);
             EXPECT_STREQ(placesSwitch.GetBaseName().CStr(), QMCPlacesSwitch::kSourceName);
             EXPECT_EQ(placesSwitch.GetRect(), QMCRect(10, 20, 110, 60));
         }},
        // A locator hotspot keeps its highlight state in memory only: the
        // generic hotspot's record.
        {"LocatorHotspot", KwObj::LocatorHotspot, BasicHotspot(7, 2), nullptr},
        // A dragger and the stashed picture store the common record only.
        {"Dragger", KwObj::Dragger, ObjectCommon(7), nullptr},
        {"StashedBitmap", KwObj::StashedBitmap, ObjectCommon(7), nullptr},
        {"Noticeboard", KwObj::Noticeboard, ObjectCommon(7), nullptr},
        {"Include", KwObj::Include, ObjectCommon(7), nullptr},
    };
    {
        // The trek hotspot: the generic hotspot's two values, then the
        // trek number (32-bit).
        Bytes b = BasicHotspot(7);
        Put32(b, 3);
        cases.push_back({"TrekHotspot", KwObj::TrekHotspot, b, [](QMCDisplayObject& o) {
                             EXPECT_EQ(dynamic_cast<QMCTrekHotspot&>(o).GetTrekNumber(), 3);
                         }});
    }
    {
        // The trek answer: four image names (string-block references), the
        // answer number (32-bit) and the next page (32-bit).
        Bytes b = ObjectCommon(7);
        for (int i = 0; i < 4; ++i) PutRef(b);
        Put32(b, 2);
        Put32(b, 240);
        cases.push_back({"TrekAnswer", KwObj::TrekAnswer, b, nullptr});
        // The trek clue: its four image names only.
        Bytes c = ObjectCommon(7);
        for (int i = 0; i < 4; ++i) PutRef(c);
        cases.push_back({"TrekClue", KwObj::TrekClue, c, nullptr});
    }
    {
        // A sticker: the animation's name as a counted string, the two
        // picture names as string-block references, the 32-bit sticker id.
        Bytes b = ObjectCommon(7);
        PutText(b, "anm");
        PutRef(b);
        PutRef(b);
        Put32(b, 4);
        cases.push_back({"Sticker", KwObj::Sticker, b, [](QMCDisplayObject& o) {
                             EXPECT_EQ(dynamic_cast<QMCSticker&>(o).GetStickerId(), 4);
                         }});
    }
    {
        // A fact file: the bitmap's record, a 32-bit count and that many
        // picture names as string-block references.
        Bytes b = BitmapRecord(7);
        Put32(b, 2);
        PutRef(b);
        PutRef(b);
        cases.push_back({"FactFile", KwObj::FactFile, b, nullptr});
    }
    {
        // The A-Z bar: its picture and click sound as counted strings, a
        // 32-bit entry count, and per entry the highlight picture (counted
        // string), first item, last item, left and width (32-bit each).
        Bytes b = ObjectCommon(7);
        PutText(b, "azb");
        PutText(b, "clk");
        Put32(b, 2);
        for (int i = 0; i < 2; ++i) {
            PutText(b, "hil");
            for (std::int32_t v : {i * 5, i * 5 + 4, i * 30, 30}) Put32(b, v);
        }
        cases.push_back({"AZBar", KwObj::AZBar, b, nullptr});
    }
    {
        // The flag quiz: the question picture, three answer pictures and the
        // flag sprite (five 32-bit ids), ten group sizes (32-bit each), a
        // 16-bit question count, per question its number, answer and level
        // (16-bit each) and fact page (32-bit), and last the win page.
        Bytes b = ObjectCommon(7);
        for (std::int32_t id : {1, 2, 3, 4, 5}) Put32(b, id);
        for (int g = 0; g < 10; ++g) Put32(b, 3);
        Put16(b, 2);
        for (int q = 0; q < 2; ++q) {
            Put16(b, q + 1);
            Put16(b, 1001 + q);
            Put16(b, 1);
            Put32(b, 300);
        }
        Put32(b, 301);
        cases.push_back({"FlyTheFlag", KwObj::FlyTheFlag, b, nullptr});
    }
    {
        // The trek's mini photo: the bitmap's record, then the trek number
        // and part (32-bit each).
        Bytes b = BitmapRecord(7);
        Put32(b, 2);
        Put32(b, 5);
        cases.push_back({"MiniPhoto", KwObj::MiniPhoto, b, nullptr});
    }
    {
        // The non-editable box and the user's name: the edit box's record,
        // then the 32-bit alignment.
        Bytes b = EditBoxRecord(7);
        Put32(b, 2);
        const auto aligned = [](QMCDisplayObject& o) { EXPECT_EQ(dynamic_cast<QMCNonEditBox&>(o).GetAlignment(), 2); };
        cases.push_back({"NonEditBox", KwObj::NonEditBox, b, aligned});
        cases.push_back({"UserName", KwObj::UserName, b, aligned});
    }
    {
        // The movie control: the animation's name (counted string), a point
        // (two 16-bit words), a 32-bit value, the seek-at-end word and a
        // second 16-bit word.
        Bytes b = ObjectCommon(7);
        PutText(b, "mov");
        Put16(b, 4);
        Put16(b, 5);
        Put32(b, 0);
        Put16(b, 1);
        Put16(b, 0);
        cases.push_back({"MovieControl", KwObj::MovieControl, b, nullptr});
    }
    {
        // The movie's control strip adds the place-holder object and panel
        // ids (32-bit each); the animation's strip adds nothing.
        Bytes b = ControlStripRecord(7);
        Put32(b, 8);
        Put32(b, 1);
        cases.push_back({"videocontrol", KwObj::videocontrol, b, nullptr});
        cases.push_back({"AnimControl", KwObj::AnimControl, ControlStripRecord(7), nullptr});
    }
    {
        // The help pane: the scroll client's record (the pane's own picture
        // name is not stored), a 32-bit picture count, that many
        // string-block references, the scroll bar's id (32-bit).
        Bytes b = ScrollClientRecord(7);
        Put32(b, 2);
        PutRef(b);
        PutRef(b);
        Put32(b, 9);
        cases.push_back({"TechHelp", KwObj::TechHelp, b, nullptr});
    }
    {
        // The toggle button: the button's record, the collage button's
        // shown word and 32-bit callback value, then five 32-bit messages
        // (up, down, enable, disable, journey), the 16-bit mode and the
        // click sound as a counted string.
        Bytes b = ButtonRecord(7);
        Put16(b, 1);
        Put32(b, 0);
        for (std::int32_t m : {1, 2, 3, 4, 5}) Put32(b, m);
        Put16(b, 0);
        PutText(b, "clk");
        cases.push_back({"ToggleButton", KwObj::ToggleButton, b, nullptr});
    }
    {
        // The title's scroll bar: the scroll client's record, eight bitmap
        // names (string-block references), four 32-bit repeat parameters,
        // the 16-bit drag-notify flag and the 32-bit page size; then the
        // title's two sound names as counted strings.
        Bytes b = ScrollClientRecord(7);
        for (int i = 0; i < 8; ++i) PutRef(b);
        for (std::int32_t p : {4, 2, 1, 8}) Put32(b, p);
        Put16(b, 1);
        Put32(b, 1);
        PutText(b, "prs");
        PutText(b, "rel");
        cases.push_back({"ScrollBar", KwObj::ScrollBar, b, nullptr});
    }
    {
        // The first-group collage: the group collage's record, three
        // optional ids (collage, edit box, scroll bar; each a 16-bit
        // presence word and, when non-zero, a 32-bit id), a 32-bit count of
        // button ids and the ids, then the optional index bar id.
        Bytes b = ObjectCommon(7);
        Put16(b, 1);
        Put32(b, 20);
        Put16(b, 0);
        Put16(b, 1);
        Put32(b, 21);
        Put32(b, 2);
        Put32(b, 22);
        Put32(b, 23);
        Put16(b, 0);
        cases.push_back({"SetFirstGroupCollage", KwObj::SetFirstGroupCollage, b, nullptr});
    }
    // A collage's record: the common one, its background colour (three
    // bytes), a 32-bit value, the data source's and the list style's class
    // names as counted strings, then the source's own fields and the
    // style's own fields (neither list style here has any).
    const auto collage = [](const char* source, const char* style, const Bytes& fields) {
        Bytes b = ObjectCommon(7);
        b.insert(b.end(), {0x10, 0x20, 0x30});
        Put32(b, 0);
        PutText(b, source);
        PutText(b, style);
        Append(b, fields);
        return b;
    };
    {
        // The users' list: a style id and a mode (32-bit each), the
        // background picture and the click sound as counted strings, and
        // the page to open (32-bit).
        Bytes f;
        Put32(f, 1);
        Put32(f, 2);
        PutText(f, "bgd");
        PutText(f, "clk");
        Put32(f, 230);
        cases.push_back({"Collage of UserData", KwObj::Collage, collage("UserData", "Linear", f), nullptr});
    }
    {
        // The printable pictures: the thumbnail names and the print names
        // (each a 32-bit count and counted strings), two 16-bit item-size
        // values, then the image folder, the highlight picture and the
        // choice sound as counted strings.
        Bytes f;
        for (int list = 0; list < 2; ++list) {
            Put32(f, 2);
            PutText(f, "pc1");
            PutText(f, "pc2");
        }
        Put16(f, 60);
        Put16(f, 59);
        PutText(f, "dir");
        PutText(f, "hil");
        PutText(f, "chs");
        cases.push_back({"Collage of PrintData", KwObj::Collage, collage("PrintData", "Linear", f), nullptr});
    }
    {
        // The flags: a 32-bit count; per flag its name as a counted string,
        // place, page and position (32-bit each) and the enabled word; then
        // two 16-bit values, and the highlight picture, the picture prefix
        // and the click sound as counted strings.
        Bytes f;
        Put32(f, 2);
        for (int i = 0; i < 2; ++i) {
            PutText(f, "flg");
            for (std::int32_t v : {240, 240, i}) Put32(f, v);
            Put16(f, 1);
        }
        Put16(f, 40);
        Put16(f, 39);
        PutText(f, "hil");
        PutText(f, "fl_");
        PutText(f, "clk");
        cases.push_back({"Collage of FlagData", KwObj::Collage, collage("FlagData", "FourColumns", f), nullptr});
    }
    {
        // The index list: the paragraph style id (32-bit), the index file's
        // name and a second name as counted strings, the maximum count
        // (32-bit).
        Bytes f;
        Put32(f, 1);
        PutText(f, "idx");
        PutText(f, "two");
        Put32(f, 100);
        cases.push_back({"Collage of IndexData", KwObj::Collage, collage("IndexData", "Linear", f), nullptr});
    }
    for (const ObjectCase& c : cases) ReadObject(c);
}

TEST_F(RecordLayoutsTest, TitlePanelsReadTheirRecordsAsLaidOut) {
    std::vector<PanelCase> cases = {
        // The navigation bar's panel, the journey panel and the locator
        // panel store the display panel's record only; the sprite panels,
        // the transparent panel and the scrolly panel the panel's own.
        {"NavPanel", KwPanel::NavPanel, DisplayRecord(), nullptr},
        {"JourneyPanel", KwPanel::JourneyPanel, DisplayRecord(), nullptr},
        {"Locator", KwPanel::Locator, DisplayRecord(), nullptr},
        {"TransSpritePanel", KwPanel::TransSpritePanel, PanelRecord(), nullptr},
        {"SpritePanel", KwPanel::SpritePanel, PanelRecord(), nullptr},
        {"TransparentPanel", KwPanel::TransparentPanel, PanelRecord(), nullptr},
        {"ScrollyPanel", KwPanel::ScrollyPanel, PanelRecord(), nullptr},
        {"Display", KwPanel::Display, DisplayRecord(), [](QMCPanel& p) {
             EXPECT_STREQ(dynamic_cast<QMCDisplay&>(p).GetDefinitionText().CStr(), "note");
         }},
    };
    {
        // The world map: four sound names (up, down, right, left), each a
        // counted string.
        Bytes b = DisplayRecord();
        for (const char* name : {"up1", "dn1", "rt1", "lf1"}) PutText(b, name);
        cases.push_back({"WorldMap", KwPanel::WorldMap, b, nullptr});
    }
    {
        // The bedroom: an unsigned and a signed 32-bit value, then the
        // new-post wave and the welcome animation as counted strings.
        Bytes b = DisplayRecord();
        Put32(b, 1);
        Put32(b, -1);
        PutText(b, "wav");
        PutText(b, "ani");
        cases.push_back({"BedroomPanel", KwPanel::BedroomPanel, b, nullptr});
    }
    {
        // The certificate: two 32-bit object ids.
        Bytes b = DisplayRecord();
        Put32(b, 3);
        Put32(b, 4);
        cases.push_back({"CertificatePanel", KwPanel::CertificatePanel, b, nullptr});
    }
    {
        // The log-in panel: eight 32-bit object ids, the target page and
        // the photo variable's id.
        Bytes b = DisplayRecord();
        for (std::int32_t id = 1; id <= 10; ++id) Put32(b, id);
        cases.push_back({"LoginPanel", KwPanel::LoginPanel, b, nullptr});
    }
    {
        // The postcard's front: the shared sound and the transition as
        // counted strings, the other side's page, two guarded object ids.
        Bytes b = DisplayRecord();
        PutText(b, "snd");
        PutText(b, "trn");
        Put32(b, 301);
        Put32(b, 5);
        Put32(b, 6);
        cases.push_back({"FrontPostcardPanel", KwPanel::FrontPostcardPanel, b, nullptr});
        // Its back: thirteen 32-bit object ids and the other side's page.
        Bytes r = DisplayRecord();
        for (std::int32_t id = 1; id <= 13; ++id) Put32(r, id);
        Put32(r, 300);
        cases.push_back({"RearPostcardPanel", KwPanel::RearPostcardPanel, r, nullptr});
    }
    {
        // The sticker book: the name box's id (32-bit).
        Bytes b = DisplayRecord();
        Put32(b, 12);
        cases.push_back({"StickerPanel", KwPanel::StickerPanel, b, [](QMCPanel& p) {
                             EXPECT_EQ(dynamic_cast<QMCStickerPanel&>(p).GetNameBoxId(), 12);
                         }});
    }
    {
        // The options: the linked object's id (32-bit).
        Bytes b = DisplayRecord();
        Put32(b, 14);
        cases.push_back({"OptionPanel", KwPanel::OptionPanel, b, [](QMCPanel& p) {
                             EXPECT_EQ(dynamic_cast<QMCOptionPanel&>(p).GetLinkedObjectId(), 14);
                         }});
    }
    {
        // The log-book map: the trek number, then ten marker ids (32-bit).
        Bytes b = DisplayRecord();
        Put32(b, 2);
        for (std::int32_t id = 1; id <= 10; ++id) Put32(b, 20 + id);
        cases.push_back({"LogBookMapPanel", KwPanel::LogBookMapPanel, b, [](QMCPanel& p) {
                             EXPECT_EQ(dynamic_cast<QMCLogBookMapPanel&>(p).GetMarkerIds().back(), 30);
                         }});
    }
    for (const PanelCase& c : cases) ReadPanel(c);
}

TEST_F(RecordLayoutsTest, TitleActionsReadTheirParametersAsLaidOut) {
    std::vector<ActionCase> cases;
    {
        // navcontrol: the command (32-bit), its parameter as a string-block
        // reference, the limit and three pages (32-bit each).
        Bytes b;
        Put32(b, 5);
        PutRef(b);
        for (std::int32_t v : {1, 220, 221, 222}) Put32(b, v);
        cases.push_back({"navcontrol", KwAct::navcontrol, b, nullptr});
    }
    {
        // GoTo: the page id (32-bit) and the target name as a counted string.
        Bytes b;
        Put32(b, 240);
        PutText(b, "riv");
        cases.push_back({"GoTo", KwAct::GoTo, b, [](QMCAction& a) {
                             EXPECT_STREQ(dynamic_cast<QMCGoToAction&>(a).GetName().CStr(), "riv");
                         }});
    }
    {
        // Option, Stickerbook, Postcard, SetTrekSkill and OpenTrekPopup: one
        // 32-bit number each.
        Bytes b;
        Put32(b, 2);
        cases.push_back({"Option", KwAct::Option, b, [](QMCAction& a) {
                             EXPECT_EQ(dynamic_cast<QMCOptionAction&>(a).GetCommand(), 2);
                         }});
        cases.push_back({"Stickerbook", KwAct::Stickerbook, b, nullptr});
        cases.push_back({"Postcard", KwAct::Postcard, b, nullptr});
        cases.push_back({"SetTrekSkill", KwAct::SetTrekSkill, b, nullptr});
        cases.push_back({"OpenTrekPopup", KwAct::OpenTrekPopup, b, nullptr});
    }
    {
        // The random pictures: a 32-bit count, then the names as counted
        // strings; the random sounds: the count, then string-block
        // references.
        Bytes pics;
        Put32(pics, 2);
        PutText(pics, "an1");
        PutText(pics, "an2");
        cases.push_back({"PlayRandomPics", KwAct::PlayRandomPics, pics, nullptr});
        Bytes waves;
        Put32(waves, 2);
        PutRef(waves);
        PutRef(waves);
        cases.push_back({"PlayRandomWave", KwAct::PlayRandomWave, waves, nullptr});
        // The random offsets: the name count and the offset count (32-bit
        // each), the names as counted strings, then the offsets as points.
        Bytes offsets;
        Put32(offsets, 2);
        Put32(offsets, 3);
        PutText(offsets, "bd1");
        PutText(offsets, "bd2");
        for (int i = 0; i < 3; ++i) {
            Put16(offsets, 10 * i);
            Put16(offsets, 5 * i);
        }
        cases.push_back({"PlayRandomOffsetPics", KwAct::PlayRandomOffsetPics, offsets, nullptr});
    }
    {
        // SendMessageInt and SendMessageEx: the page id, panel id, object id
        // and the value (32-bit each).
        Bytes b;
        for (std::int32_t v : {240, 1, 2, 7}) Put32(b, v);
        cases.push_back({"SendMessageInt", KwAct::SendMessageInt, b, nullptr});
        cases.push_back({"SendMessageEx", KwAct::SendMessageEx, b, nullptr});
        // SetAmbientVolume: two 32-bit volumes.
        Bytes v;
        Put32(v, 100);
        Put32(v, 200);
        cases.push_back({"SetAmbientVolume", KwAct::SetAmbientVolume, v, nullptr});
    }
    for (const ActionCase& c : cases) ReadAction(c);
}

// The title-state block that follows the templates: two title values
// (1, 2); the places template, then title values 5, 7 and 6; title values
// 3 and 4; eleven script-variable ids; value 11, then values 9 and 10;
// four hub template ids; the reopen page; title value 8 (all 32-bit); the
// two sticker-book sounds as counted strings; four cell grids (origin and
// size as 16-bit pairs, four 16-bit words: line count, cell size, cell
// count, order; then the cells, 32-bit each); the postcard catalogue
// (lines per card, card count, kept count; per card its lines as
// string-block references, a value, its page, a value, its name as a
// counted string, a 16-bit flag, the pin's x and y and the slot's line,
// 32-bit each); the sticker catalogue (a count, then a page per sticker);
// the style sheet (a count of text styles and one of paragraph styles);
// the bitmap fonts (a count); the toggles (a count); five option tables
// (each a key array and a value array, each a count first); the places (a
// count, then place, first page and second page); the treks (a count, then
// per trek x and y as 16-bit words, a value, three skill values and the
// photo page, its name as a string-block reference and a last value).
Bytes TitleStateBlock() {
    Bytes b;
    for (std::int32_t v : {101, 102}) Put32(b, v);
    for (std::int32_t v : {51, 105, 107, 106}) Put32(b, v);
    for (std::int32_t v : {103, 104}) Put32(b, v);
    for (std::int32_t id = 1; id <= 11; ++id) Put32(b, 500 + id);
    for (std::int32_t v : {111, 109, 110}) Put32(b, v);
    for (std::int32_t v : {1, 2, 3, 4}) Put32(b, v);
    Put32(b, 201);
    Put32(b, 108);
    PutText(b, "sb1");
    PutText(b, "sb2");
    for (int g = 0; g < 4; ++g) {
        for (std::int32_t v : {0, 0, 10, 10}) Put16(b, v);
        for (std::int32_t v : {1, 2, 1, 1}) Put16(b, v);
        Put32(b, 0);
    }
    Put32(b, 2);
    Put32(b, 1);
    Put32(b, 1);
    PutRef(b);
    PutRef(b);
    Put32(b, 7);
    Put32(b, 300);
    Put32(b, 8);
    PutText(b, "crd");
    Put16(b, 1);
    Put32(b, 40);
    Put32(b, 50);
    Put32(b, 3);
    Put32(b, 1);
    Put32(b, 360);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    for (int t = 0; t < 5; ++t) {
        Put32(b, 0);
        Put32(b, 0);
    }
    Put32(b, 1);
    for (std::int32_t v : {240, 242, 241}) Put32(b, v);
    Put32(b, 1);
    Put16(b, 12);
    Put16(b, 34);
    for (std::int32_t v : {5, 6, 7, 8, 260}) Put32(b, v);
    PutRef(b);
    Put32(b, 9);
    return b;
}

TEST_F(RecordLayoutsTest, TheTitleStateBlockIsReadAsLaidOut) {
    const Bytes bytes = TitleStateBlock();
    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ASSERT_EQ(state_->ReadBlock(archive), 1);
    EXPECT_EQ(archive.Tell(), static_cast<std::int32_t>(bytes.size()));
    for (std::int32_t n = 1; n <= 8; ++n) EXPECT_EQ(state_->GetTitleValue(n), 100 + n) << n;
    for (std::int32_t n = 9; n <= 11; ++n) EXPECT_EQ(state_->GetExtraValue(n), 100 + n) << n;
    EXPECT_EQ(state_->GetPlacesTemplate(), 51);
    EXPECT_EQ(state_->GetVariableId(11), 511);
    EXPECT_EQ(state_->GetHubTemplate(3), 4);
    EXPECT_EQ(state_->GetReopenPage(), 201u);
    EXPECT_EQ(state_->GetPostcardCatalogue().GetKeptCount(), 1);
    EXPECT_EQ(state_->GetPostcardCatalogue().GetSlotLine(0), 3);
    EXPECT_EQ(state_->GetStickerCatalogue().GetPageId(0), 360u);
    ASSERT_NE(state_->GetPlaceTable().FindPlace(240), nullptr);
    EXPECT_EQ(state_->GetPlaceTable().FindPlace(240)->secondPage, 241u);
    EXPECT_EQ(state_->GetTrekX(0), 12);
    EXPECT_EQ(state_->GetTrekLastValue(0), 9);
    QMCArchive shorter(bytes.data(), static_cast<std::uint32_t>(bytes.size() - 1));
    EXPECT_EQ(state_->ReadBlock(shorter), 0);
}

// A switch laid out as its class stores it stands on a page that opens,
// with its five pictures from the program's resources; a source name with
// no pictures leaves every position empty and reports nothing to the user.
TEST_F(RecordLayoutsTest, APlacesSwitchFromItsOwnRecordTakesThePicturesOfItsSourceName) {
    const Bytes bytes = TitleHotspot(9, 0);
    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCPlacesSwitch placesSwitch;
    ASSERT_EQ(placesSwitch.ReadDefinition(archive, Panel(), QMCObjectTypeId(KwObj::PlacesSwitch)), 1);
    ASSERT_EQ(placesSwitch.Create(), 1);
    for (int p = 0; p < QMCPlacesSwitch::kPositionCount; ++p) EXPECT_EQ(placesSwitch.HasPicture(p), 1) << p;
    ASSERT_EQ(placesSwitch.OnOpen(), 1);
    EXPECT_EQ(placesSwitch.GetRect().right - placesSwitch.GetRect().left, 120);

    const std::size_t boxes = plat::GetMessageBoxLog().size();
    ASSERT_EQ(placesSwitch.SetSource(QMCString("plnone"), 0), 1);
    ASSERT_EQ(placesSwitch.Create(), 1);
    for (int p = 0; p < QMCPlacesSwitch::kPositionCount; ++p) EXPECT_EQ(placesSwitch.HasPicture(p), 0) << p;
    EXPECT_EQ(plat::GetMessageBoxLog().size(), boxes);
}

// The places panel's record: the panel's own (its 32-bit id, a 32-bit
// count of objects, each a 16-bit type id and its record, a 32-bit count of
// event handlers and the 16-bit local-variables flag); then the 32-bit byte
// length of its object block, the block (a 32-bit count, then each
// object's 16-bit type id and record), and last the list's name as a
// counted string (a signed 16-bit length, then the bytes).
Bytes PlacesPanel(const std::string& name, int rows) {
    Bytes block;
    Put32(block, rows);
    for (int i = 0; i < rows; ++i) {
        Put16(block, QMCObjectTypeId(KwObj::NoCloseHotspot).GetValue());
        Append(block, TitleHotspot(10 + i, 0));
    }
    Bytes b;
    Put32(b, 1);
    Put32(b, 0);
    Put32(b, 0);
    Put16(b, 0);
    Put32(b, static_cast<std::int32_t>(block.size()));
    Append(b, block);
    PutText(b, name);
    return b;
}

TEST_F(RecordLayoutsTest, ThePlacesPanelEndsWithItsNameAsACountedString) {
    for (const std::string& name : {std::string(), std::string("places"), std::string(300, 'p')}) {
        const Bytes bytes = PlacesPanel(name, 2);
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        QMCPlaces panel;
        ASSERT_EQ(panel.ReadDefinition(archive, PageObject()), 1) << name;
        EXPECT_EQ(archive.Tell(), static_cast<std::int32_t>(bytes.size())) << name;
        EXPECT_EQ(panel.GetObjectList().GetCount(), 2) << name;
        EXPECT_STREQ(panel.GetListName().CStr(), name.c_str());
        // A name cut short is refused.
        QMCArchive shorter(bytes.data(), static_cast<std::uint32_t>(bytes.size() - 1));
        QMCPlaces cut;
        EXPECT_EQ(cut.ReadDefinition(shorter, PageObject()), 0) << name;
    }
}

}  // namespace
}  // namespace pwtest
