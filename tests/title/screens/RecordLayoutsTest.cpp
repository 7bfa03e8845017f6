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
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "tests/script/ScriptBytes.h"
#include "tests/support/TitleSampleFixture.h"
#include "title/screens/QMCHotspot.h"
#include "title/screens/QMCPlaces.h"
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

struct ObjectCase {
    const char* what;
    std::int16_t keyword;
    Bytes bytes;
    // Checks on the object read; may be empty.
    std::function<void(QMCDisplayObject&)> check;
};

class RecordLayoutsTest : public TitleSampleTest {
protected:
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
};

TEST_F(RecordLayoutsTest, TitleObjectsReadTheirRecordsAsLaidOut) {
    const auto disabled = [](bool expected) {
        return [expected](QMCDisplayObject& o) { EXPECT_EQ(o.TestStateFlags(kStateDisabled), expected ? 1 : 0); };
    };
    const std::vector<ObjectCase> cases = {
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
    };
    for (const ObjectCase& c : cases) ReadObject(c);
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
