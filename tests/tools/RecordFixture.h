// The shared fixture of the record tests: the script type ids assigned for
// the test and their tables freed after it, the factory registrations and
// the current page data as the test found them, and page data of any
// version readable. A test that reads handler records may have CHANGEPAGE
// read as NumberAction, a stand-in that keeps the one 32-bit number its
// record carries, so that the test can check what the writer wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "tests/support/PageDataReading.h"
#include "tools/lib/PageDataWriter.h"

namespace pwtest {

class NumberAction : public QMCAction {
public:
    NumberAction() { m_TypeId = g_Act_CHANGEPAGE; }
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget*) override {
        return archive.ReadInt32(number).Fail() != 0 ? 0 : 1;
    }
    QMCFlag Execute() override { return 1; }
    void CopyFrom(const NumberAction& s) {
        QMCAction::CopyFrom(s);
        number = s.number;
    }
    std::int32_t number = 0;
};

class RecordTest : public ::testing::Test {
protected:
    void SetUp() override { AssignScriptTypeIds(); }
    void TearDown() override {
        QMCPageData::SetCurrent(nullptr);
        FreeScriptTypeTables();
    }

    // The script actions, with CHANGEPAGE read as NumberAction.
    static void UseNumberActions() {
        InstallScriptActions();
        RegisterActionClass(KwAct::CHANGEPAGE, MakeActionClass<NumberAction>());
    }
    // A handler for `event` whose one CHANGEPAGE action carries `n`.
    static pwtools::HandlerRecord NumberHandler(std::int16_t event, std::int32_t n) {
        pwtools::HandlerRecord h;
        h.event = event;
        pwtools::ActionRecord a;
        a.type = KwAct::CHANGEPAGE;
        a.parameters = [n](QMCOutArchive& out) { out.WriteInt32(n); };
        h.actions.push_back(a);
        return h;
    }

    QMCFactoryRegistrationsSaver registrations_;
    PageDataReading reading_;
};

}  // namespace pwtest
