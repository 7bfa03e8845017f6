// QMCMiniPhoto (keyword MiniPhoto): the small photo of one part of one
// trek. It is drawn, and answers clicks, only once the logged-in user has
// passed that part (a later trek, or a later part of the same trek); a click
// then opens the trek photo page of the part's place.
//
// Stored definition: the bitmap's, then the trek number and the trek part
// (big-endian 32-bit each). A bitmap with no picture name takes the trek
// name of the part's place in the user's trek record.
#pragma once

#include <cstdint>

#include "core/QMCString.h"
#include "stage/QMCBitmap.h"

class QMCMiniPhoto : public QMCBitmap {
public:
    QMCMiniPhoto();

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    // Looks the part's place up in the user's trek record (once), names the
    // picture after it when the definition named none and loads it; the
    // "Arrow" cursor while the part is not passed. 1 when there is no
    // picture to load.
    QMCFlag Create() override;
    // The picture only when the part is passed; always 1.
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    // A passed part with a known place opens the place's trek photo page.
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;

    // Whether the logged-in user has passed the part (0 with nobody logged in).
    QMCFlag IsPassed() const;
    std::int32_t GetTrekNumber() const { return m_TrekNumber; }
    std::int32_t GetTrekPart() const { return m_TrekPart; }
    // The place of the part; -1 until looked up or when the user has none.
    std::int32_t GetPlace() const { return m_Place; }

private:
    std::int32_t m_TrekNumber = 0;
    std::int32_t m_TrekPart = 0;
    std::int32_t m_Place = -1;
    QMCString m_PassedCursor;  // the definition's cursor, shown once passed
};
