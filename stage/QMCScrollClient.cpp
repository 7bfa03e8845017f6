/*
 * Implements the scroll model: reading a scroll object's record, keeping the position between the
 * minimum and maximum, linking an object to a partner, and converting between range values and
 * pixels of travel. ReadDefinition resets the object, reads the record, clamps the start position
 * and sets the range. OnOpen then links the partner when the record asks for one and applies the
 * start position through SetPosition, which always ends in the virtual OnPositionChanged. The
 * scroll pane loads its picture in Create, derives travel and page size from the picture and view
 * heights, and in Draw shifts the picture's source rows by the position in pixels.
 */
#include "stage/QMCScrollClient.h"

#include <algorithm>

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "script/QMCAction.h"
#include "stage/QMCPanel.h"

// ---- scroll client ---------------------------------------------------------------------------

QMCScrollClient::~QMCScrollClient() { StopObjectTimer(this); }

QMCFlag QMCScrollClient::Reset() {
    if (QMCDisplayObject::Reset() == 0) return 0;
    // OnClick tests this flag and stops all media when it is set.
    SetStyleFlags(kStyleResetResources);
    return 1;
}

QMCFlag QMCScrollClient::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    SetTypeAndPanel(typeId, panel);
    if (Reset() == 0) return 0;
    std::int32_t id = 0;
    archive.ReadInt32(id).ReadRect(m_Rect);
    QMCBaseString cursor;
    ReadTableString(archive, cursor);
    std::int16_t linked = 0;
    archive.ReadInt16(linked).ReadInt32(m_PartnerId).ReadInt32(m_Min).ReadInt32(m_Max).ReadInt32(m_StartPosition);
    // Id, cursor and link flag wait in locals and are stored only after this check passes.
    if (archive.Fail() != 0) {
        PW_DEBUG(Pages, "scroll object: its record is cut short");
        return 0;
    }
    m_Id = id;
    m_Cursor = cursor;
    m_Linked = linked != 0 ? 1 : 0;
    // With minimum 0, maximum 100 and start 150 this gives 100; with the minimum above the maximum
    // the minimum wins, because Clamped tests it last.
    m_Position = Clamped(m_StartPosition);
    SetRange(m_Min, m_Max);
    return 1;
}

QMCFlag QMCScrollClient::OnClick(const QMCPoint&, std::int32_t) {
    if (TestStyleFlags(kStyleResetResources) != 0) StopAllMedia(0);
    return 1;
}

QMCFlag QMCScrollClient::OnOpen() {
    // An object opened again keeps where it was.
    if (m_Position != 0) m_StartPosition = m_Position;
    if (m_Linked != 0 && m_Panel != nullptr) {
        QMCDisplayObject* object = m_Panel->FindObjectById(m_PartnerId);
        auto* partner = dynamic_cast<QMCScrollClient*>(object);
        // The partner must be another scroll client; LinkPartner replaces m_StartPosition with the
        // partner's position, which the SetPosition below then applies.
        if (partner != nullptr && partner != this) LinkPartner(partner);
        else PW_DEBUG(Pages, "scroll object %d: no scroll object %d to follow", m_Id, m_PartnerId);
    }
    SetPosition(m_StartPosition);
    return 1;
}

QMCFlag QMCScrollClient::SetRange(std::int32_t minimum, std::int32_t maximum) {
    m_Min = minimum;
    m_Max = maximum;
    const std::int64_t span = static_cast<std::int64_t>(maximum) - minimum;
    // The span is taken in 64 bits so that extreme bounds cannot overflow. An empty span becomes
    // 1, so minimum 5 and maximum 5 give a range of 1, and minimum 0 and maximum 100 give 100.
    m_Range = span == 0 ? 1 : static_cast<std::int32_t>(std::clamp<std::int64_t>(span, INT32_MIN, INT32_MAX));
    return 1;
}

std::int32_t QMCScrollClient::Clamped(std::int32_t position) const {
    std::int32_t p = position;
    if (p > m_Max) p = m_Max;
    if (p < m_Min) p = m_Min;
    return p;
}

QMCFlag QMCScrollClient::SetPosition(std::int32_t position) {
    m_Position = Clamped(position);
    return OnPositionChanged();
}

void QMCScrollClient::LinkPartner(QMCScrollClient* partner) {
    m_Partner = partner;
    if (partner == nullptr) return;
    partner->m_Follower = this;
    SetRange(partner->m_Min, partner->m_Max);
    m_PageSize = partner->m_PageSize;
    // The position stays 0 until SetPosition applies m_StartPosition, as OnOpen does right after
    // linking.
    m_Position = 0;
    m_StartPosition = partner->m_Position;
}

namespace {
// (2 a b / c + 1) >> 1, wide enough for any 32-bit operands and their
// differences: the quotient
// truncates toward zero, the shift rounds halves up (toward minus infinity
// below zero).
std::int32_t ScaleHalfUp(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) return 0;
    // For example a = 50, b = 200, c = 100 gives q = 200 and r = 100. A half case, a = 1, b = 3, c
    // = 2, gives q = 3 and r = 2. For a = -1 the same values give q = -3 and r = -1.
    const __int128 q = static_cast<__int128>(2) * a * b / c;
    const __int128 r = (q + 1) >> 1;
    return static_cast<std::int32_t>(std::clamp<__int128>(r, INT32_MIN, INT32_MAX));
}
}  // namespace

// With range 100 and travel 400, position 25 maps to 100 pixels.
std::int32_t QMCScrollClient::ValueToPixels(std::int64_t value) const { return ScaleHalfUp(value, m_Travel, m_Range); }

std::int32_t QMCScrollClient::PixelsToValue(std::int32_t pixels) const { return ScaleHalfUp(pixels, m_Range, m_Travel); }

// ---- scroll pane -----------------------------------------------------------------------------

QMCScrollPane::QMCScrollPane() {
    // Both are non-zero so that conversions made before Create do not divide by zero.
    m_Range = 1;
    m_Travel = 1;
}

QMCScrollPane::~QMCScrollPane() { QMCScrollPane::Destroy(); }

QMCFlag QMCScrollPane::Destroy() {
    // Create calls this first, so loading again replaces the old picture.
    m_Image.Delete();
    return 1;
}

QMCFlag QMCScrollPane::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCScrollClient::ReadDefinition(archive, panel, typeId) == 0) return 0;
    QMCBaseString name;
    if (ReadTableString(archive, name).Fail() != 0) {
        PW_DEBUG(Pages, "scroll pane %d: no picture name", m_Id);
        // A record without a picture name still loads, and the earlier name is kept.
        return 1;
    }
    m_ImageName = name;
    return 1;
}

QMCFlag QMCScrollPane::Create() {
    Destroy();
    LoadImage(m_Image, m_ImageName, 0, 1);
    if (m_Image.IsNull()) {
        PW_DEBUG(Pages, "scroll pane %d: picture \"%s\" not loaded", m_Id, m_ImageName.GetData());
        return 0;
    }
    const std::int32_t height = BitmapHeight(m_Image);
    m_ImageRect = QMCRect(0, 0, BitmapWidth(m_Image), height);
    // A picture no taller than the view has nothing to travel.
    m_Travel = std::max(0, height - m_Rect.Height());
    if (m_Range == 0 || m_Travel == 0) {
        // This replaces the range taken from the record: a picture 200 tall in a 300 view ends
        // with range 1 and travel 1.
        m_Range = 1;
        m_Travel = 1;
    }
    // With range 100, travel 700 and view 300, the page is 2*300*100/700 = 85, and (85+1)>>1 = 43
    // units.
    m_PageSize = PixelsToValue(m_Rect.Height());
    return 1;
}

QMCDibSection QMCScrollPane::GetImage() {
    // When loading fails the null picture is returned.
    if (m_Image.IsNull()) Create();
    return m_Image;
}

QMCFlag QMCScrollPane::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    if (m_Image.IsNull() && Create() == 0) return 0;
    const QMCRect dest = clip != nullptr ? *clip : m_Rect;
    // With the object's top at 50, the clip's top at 80 and the position at 100 pixels, drawing
    // starts at picture row 130.
    const QMCPoint from(dest.left - m_Rect.left, dest.top - m_Rect.top + ValueToPixels(m_Position));
    return DrawDibSectionFrom(canvas, dest, m_Image, from, 0);
}

// The whole rectangle is redrawn on every position change, also when nothing moved.
QMCFlag QMCScrollPane::OnPositionChanged() { return RedrawThroughPanel(GetRect(), 1); }

std::int32_t QMCScrollPane::GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) {
    switch (id) {
        case kPropScrollPosition: nameStringId = kPropScrollPositionName; return kPropTypeNumber;
        case kPropScrollMaximum: nameStringId = kPropScrollMaximumName; return kPropTypeNumber;
        case kPropScrollMinimum: nameStringId = kPropScrollMinimumName; return kPropTypeNumber;
        default: return QMCScrollClient::GetPropertyInfo(id, nameStringId);
    }
}

std::int32_t QMCScrollPane::GetNumberProperty(std::int32_t id, std::int32_t& value) {
    const std::int32_t check = CheckPropertyType(id, kPropTypeNumber);
    if (check != 0) return check;
    switch (id) {
        case kPropScrollPosition: value = m_Position; return kPropOk;
        case kPropScrollMaximum: value = m_Max; return kPropOk;
        case kPropScrollMinimum: value = m_Min; return kPropOk;
        default: return QMCScrollClient::GetNumberProperty(id, value);
    }
}

std::int32_t QMCScrollPane::SetNumberProperty(std::int32_t id, std::int32_t value) {
    const std::int32_t check = CheckPropertyType(id, kPropTypeNumber);
    if (check != 0) return check;
    switch (id) {
        // Writes go through the virtual Change calls, so a subclass can intercept them; changing
        // the range does not clamp the position again.
        case kPropScrollPosition: ChangePosition(value); return kPropOk;
        case kPropScrollMaximum: ChangeRange(m_Min, value); return kPropOk;
        case kPropScrollMinimum: ChangeRange(value, m_Max); return kPropOk;
        default: return QMCScrollClient::SetNumberProperty(id, value);
    }
}
