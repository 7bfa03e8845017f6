// What the main frame answers through the services of the layers above it:
// its palette index table, the title's name and its own action list.
#include <gtest/gtest.h>

#include <string>

#include "app/QMCMainFrame.h"
#include "tests/app/StartupSupport.h"
#include "tests/app/FakeAction.h"

namespace {

class MainFrameServices : public pwtest::StartupTest {};

TEST_F(MainFrameServices, ThePaletteIndexTableIsBuiltOnFirstUseWithEffectTen) {
    QMCTitleFrame frame;
    EXPECT_EQ(frame.GetPaletteIndexTable(), nullptr);
    ASSERT_EQ(frame.BuildPaletteTable(), 1);
    ASSERT_NE(frame.GetPaletteIndexTable(), nullptr);
    EXPECT_EQ(frame.GetPaletteIndexTable()[0], 10);
    EXPECT_EQ(frame.GetPaletteIndexTable()[255], 10);
}

TEST_F(MainFrameServices, TheTitleNameComesFromThePageData) {
    struct Named : pwtest::FakePageData {
        QMCString GetTitleName() override { return QMCString("World Atlas"); }
    } named;
    QMCTitleFrame frame;
    EXPECT_STREQ(frame.GetTitleName().CStr(), "");
    QMCServiceScope<QMCPageDataService> registered(named);
    EXPECT_STREQ(frame.GetTitleName().CStr(), "World Atlas");
}

TEST_F(MainFrameServices, HasActionOfTypeLooksThroughTheFramesActions) {
    pwtest::Log log;
    QMCTitleFrame frame;
    EXPECT_EQ(frame.HasActionOfType(7), 0);
    frame.GetActions().AddTail(new pwtest::FakeAction(log, "a", 7));
    frame.GetActions().AddTail(new pwtest::FakeAction(log, "b", 9));
    EXPECT_EQ(frame.HasActionOfType(7), 1);
    EXPECT_EQ(frame.HasActionOfType(9), 1);
    EXPECT_EQ(frame.HasActionOfType(8), 0);
    frame.GetActions().RemoveAll();
    EXPECT_EQ(log.deleted, 2);  // the frame owns its actions
}

}  // namespace
