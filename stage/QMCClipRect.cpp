// ClipRects and the random choice of the next idle animation.
#include "stage/QMCClipRect.h"

#include <climits>

#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "script/QMCConversions.h"
#include "stage/QMCSprite.h"

using plat::debug::Channel;

namespace {
constexpr std::int32_t kFirstDueMs = 500;
}  // namespace

QMCClipRect::~QMCClipRect() {
    m_MemberIds.RemoveAll();
    m_MemberPoints.RemoveAll();
}

QMCFlag QMCClipRect::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    std::int32_t count = 0;
    archive.ReadInt32(m_BaseSeconds).ReadInt32(m_ExtraSeconds).ReadInt32(count);
    if (archive.Fail() != 0 || count < 0 || static_cast<std::uint32_t>(count) > archive.Remaining() / 4) {
        return plat::debug::Fail(Channel::PageData, "clip rect %d: member count %d refused", m_Id, count);
    }
    m_MemberIds.RemoveAll();
    m_MemberPoints.RemoveAll();
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t id = 0;
        if (archive.ReadInt32(id).Fail() != 0 || m_MemberIds.AddValue(id) == 0) return 0;
    }
    std::int32_t points = 0;
    if (archive.ReadInt32(points).Fail() != 0 || points < 0 ||
        static_cast<std::uint32_t>(points) > archive.Remaining() / 4) {
        return plat::debug::Fail(Channel::PageData, "clip rect %d: point count %d refused", m_Id, points);
    }
    // Ids and points pair by position: a member past the last point is
    // placed at the ClipRect's corner.
    for (std::int32_t i = 0; i < points; ++i) {
        QMCPoint p;
        if (archive.ReadPoint(p).Fail() != 0 || m_MemberPoints.AddPoint(p) == 0) return 0;
    }
    return 1;
}

void QMCClipRect::AddMember(std::int32_t id, const QMCPoint& point) {
    m_MemberIds.AddValue(id);
    m_MemberPoints.AddPoint(point);
}

void QMCClipRect::DropMember(std::int32_t index) {
    // Ids and points leave together, so the later ones stay paired.
    if (std::int32_t* id = m_MemberIds.GetAt(index)) m_MemberIds.Remove(id);
    if (QMCObject* p = m_MemberPoints.GetAt(index)) m_MemberPoints.Remove(static_cast<QMCPoint*>(p));
}

void QMCClipRect::PlaceMembers() {
    QMCSpriteList& shared = GetSharedSprites();
    std::int32_t i = 0;
    while (i < m_MemberIds.GetCount()) {
        const std::int32_t id = *m_MemberIds.GetAt(i);
        const auto* point = static_cast<const QMCPoint*>(m_MemberPoints.GetAt(i));
        const QMCPoint offset = point != nullptr ? *point : QMCPoint();
        if (shared.Launch(id, this, offset) == 0) {
            PW_DEBUG(Pages, "clip rect %d: member %d dropped", m_Id, id);
            DropMember(i);
            continue;
        }
        ++i;
    }
}

QMCSprite* QMCClipRect::GetMember(std::int32_t index) {
    if (index < 0 || index >= m_MemberIds.GetCount()) return nullptr;
    const std::int32_t id = *m_MemberIds.GetAt(index);
    QMCSprite* sprite = GetSharedSprites().FindSprite(id, m_Panel);
    if (sprite == nullptr) {
        PW_DEBUG(Pages, "clip rect %d: member %d dropped", m_Id, id);
        DropMember(index);
    }
    return sprite;
}

std::int32_t QMCClipRect::DueSeconds() const {
    const std::int64_t seconds = static_cast<std::int64_t>(m_BaseSeconds) + Random(m_ExtraSeconds);
    const std::int64_t ms = seconds * 1000;
    if (ms > INT_MAX) return INT_MAX;
    if (ms < 0) return 0;
    return static_cast<std::int32_t>(ms);
}

// ---------------------------------------------------------------------------
// QMCClipRectChooser

QMCClipRect* QMCClipRectChooser::Locate(std::int32_t index, std::int32_t& within) {
    std::int32_t before = 0;
    for (QMCClipRect* c = GetHead(); c != nullptr; c = GetNext(c)) {
        const std::int32_t n = c->GetMemberCount();
        if (index < before + n) {
            within = index - before;
            return c;
        }
        before += n;
    }
    within = 0;
    return nullptr;
}

std::int32_t QMCClipRectChooser::Reset() {
    m_Total = 0;
    m_Member = nullptr;
    for (QMCClipRect* c = GetHead(); c != nullptr; c = GetNext(c)) {
        c->PlaceMembers();
        m_Total += c->GetMemberCount();
    }
    const std::int32_t result = Pick();
    m_DueTime = kFirstDueMs;
    return result;
}

std::int32_t QMCClipRectChooser::Pick() {
    const std::int32_t previous = m_Current;
    QMCClipRect* chosen = nullptr;
    std::int32_t within = 0;
    if (m_Total >= 2) {
        do {
            m_Current = Random(m_Total) - 1;
        } while (m_Current == previous);
        chosen = Locate(m_Current, within);
    } else {
        m_Current = 0;
        chosen = GetHead();
    }
    // Nothing to choose from: nothing is ever due.
    if (chosen == nullptr || m_Total <= 0) {
        m_DueTime = INT_MAX;
        return m_DueTime;
    }
    m_DueTime = chosen->DueSeconds();
    return m_DueTime;
}

QMCSprite* QMCClipRectChooser::GetDue(std::int32_t elapsed) {
    if (m_Total <= 0 || elapsed < m_DueTime) return m_Member;
    std::int32_t within = 0;
    QMCClipRect* holder = Locate(m_Current, within);
    m_Member = holder != nullptr ? holder->GetMember(within) : nullptr;
    if (m_Member == nullptr) {
        --m_Total;
        Pick();
    }
    return m_Member;
}

std::int32_t QMCClipRectChooser::EndCurrent() {
    if (m_Member != nullptr) m_Member->Destroy();
    m_Member = nullptr;
    return Pick();
}
