// A fixture for tests of the error reporter and the code that reports
// through it: the program counts as started, boxes are answered from a
// script and recorded, QuitProgram only counts its calls, and the profile
// and registry files live in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/QMCCoreHooks.h"
#include "core/QMCErrorReport.h"
#include "platform/config_dir.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

class ReportFixture : public ::testing::Test {
public:
    static int s_Quits;
    static int s_MediaStops;
    static int s_BusyClears;

protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pw_core_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_Dir = tmpl;
        plat::SetUserConfigDirectory((m_Dir / "config").c_str());
        plat::SetWinIniPath(nullptr);
        plat::SetMessageBoxBackend(nullptr);
        plat::ClearMessageBoxAnswers();
        plat::ClearMessageBoxLog();
        s_Quits = s_MediaStops = s_BusyClears = 0;
        m_SavedHooks = GetCoreHooks();
        GetCoreHooks() = QMCCoreHooks();
        GetCoreHooks().quitProgram = [] { ++s_Quits; };
        GetCoreHooks().stopAllMedia = [](QMCFlag) { ++s_MediaStops; };
        GetCoreHooks().clearBusy = [] { ++s_BusyClears; };
        SetMessageLoader(nullptr);
        SetStartedFlag(1);
    }
    void TearDown() override {
        SetStartedFlag(0);
        SetMessageLoader(nullptr);
        GetCoreHooks() = m_SavedHooks;
        plat::SetMessageBoxBackend(nullptr);
        plat::ClearMessageBoxAnswers();
        plat::ClearMessageBoxLog();
        plat::SetUserConfigDirectory(nullptr);
        plat::SetWinIniPath(nullptr);
        std::filesystem::remove_all(m_Dir);
    }
    const std::vector<plat::MessageBoxRecord>& Boxes() const { return plat::GetMessageBoxLog(); }

    std::filesystem::path m_Dir;
    QMCCoreHooks m_SavedHooks;
};

inline int ReportFixture::s_Quits = 0;
inline int ReportFixture::s_MediaStops = 0;
inline int ReportFixture::s_BusyClears = 0;
