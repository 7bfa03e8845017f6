// The look of text objects in a title whose style sheet is missing or has
// no styles of the kind they use: a 14-point
// sans-serif face in black, selected text white on navy. The styles are
// made on first use and live until the program ends.
//
// QMCMeasureDC: the DC that text objects measure with, the object's own
// when it has one, else the screen's; given back the way it was taken.
#pragma once

#include "platform/win_types.h"

class QMCDisplayObject;
class QMCParagraphStyle;
class QMCTextStyle;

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

QMCTextStyle& PlainTextStyle();
// Left-aligned, no spacing or indents, in the plain text style.
QMCParagraphStyle& PlainParagraphStyle();
