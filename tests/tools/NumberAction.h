// A stand-in CHANGEPAGE action for record tests: it reads the one 32-bit
// number its record carries, so a test can check what the writer wrote.
#pragma once

#include <cstdint>

#include "core/QMCArchive.h"
#include "script/QMCAction.h"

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

}  // namespace pwtest
