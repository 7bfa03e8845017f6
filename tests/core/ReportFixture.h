// A fixture for tests of the error reporter and the code that reports
// through it: the program counts as started, boxes are answered from a
// script and recorded, QuitProgram only counts its calls, and the profile
// and registry files live in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/QMCErrorReport.h"
#include "platform/config_dir.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "tests/support/FakeCoreServices.h"

class ReportFixture : public ::testing::Test {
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
        m_Core = std::make_unique<pwtest::FakeCoreServices>();
        SetMessageLoader(nullptr);
        SetStartedFlag(1);
    }
    void TearDown() override {
        SetStartedFlag(0);
        SetMessageLoader(nullptr);
        m_Core.reset();
        plat::SetMessageBoxBackend(nullptr);
        plat::ClearMessageBoxAnswers();
        plat::ClearMessageBoxLog();
        plat::SetUserConfigDirectory(nullptr);
        plat::SetWinIniPath(nullptr);
        std::filesystem::remove_all(m_Dir);
    }
    const std::vector<plat::MessageBoxRecord>& Boxes() const { return plat::GetMessageBoxLog(); }
    int Quits() const { return m_Core->frame.quits; }
    int MediaStops() const { return static_cast<int>(m_Core->frame.mediaStops.size()); }
    int BusyClears() const { return m_Core->frame.busyClears; }

    std::filesystem::path m_Dir;
    // The core's services: QuitProgram, media stops and busy clears only
    // count; the data disc is the right one.
    std::unique_ptr<pwtest::FakeCoreServices> m_Core;
};
