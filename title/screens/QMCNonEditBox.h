// QMCNonEditBox (keyword NonEditBox): an edit box drawn as one line of text
// over its normal picture, left, centred or right aligned, with no caret,
// no selection and never its focused or disabled picture. QMCUserName
// (keyword UserName) shows the logged-in user's name in one, disabled.
//
// Stored definition: the edit box's, then the alignment (big-endian 32-bit;
// 0 left, 1 centred, 2 right, anything else left).
#pragma once

#include <cstdint>

#include "stage/QMCEditBox.h"

class QMCNonEditBox : public QMCEditBox {
public:
    enum Alignment : std::int32_t { kLeft = 0, kCentre = 1, kRight = 2 };

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    // Nothing (0) while invisible; else the picture's result, or 1.
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    // Focus and keys are the edit box's, but no caret shows.
    QMCFlag TakesCaret() const override { return 0; }

    std::int32_t GetAlignment() const { return m_Alignment; }
    void SetAlignment(std::int32_t alignment) { m_Alignment = alignment; }
    // Where the text starts, given its width, in the bounds' coordinates.
    std::int32_t TextStartX(std::int32_t textWidth) const;

private:
    std::int32_t m_Alignment = kLeft;
};

class QMCUserName : public QMCNonEditBox {
public:
    // The edit box's Create, then the current user's name without redraw,
    // and the box disabled, whatever Create answered.
    QMCFlag Create() override;
};

// Enters NonEditBox and UserName in the display-object factory.
void RegisterNonEditBoxes();
