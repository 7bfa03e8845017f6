// QMCMeasureDC: the DC that text objects measure with, the object's own
// when it has one, else the screen's; given back the way it was taken.
#pragma once

#include "platform/win_types.h"

class QMCDisplayObject;

class QMCMeasureDC {
public:
    explicit QMCMeasureDC(QMCDisplayObject& object);
    ~QMCMeasureDC();
    QMCMeasureDC(const QMCMeasureDC&) = delete;
    QMCMeasureDC& operator=(const QMCMeasureDC&) = delete;
    plat::HDC Get() const { return m_DC; }

private:
    QMCDisplayObject& m_Object;
    plat::HDC m_Own;
    plat::HDC m_DC = nullptr;
};
