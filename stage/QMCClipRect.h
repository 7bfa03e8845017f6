// QMCClipRect (keyword ClipRect): an invisible rectangle of a sprite panel
// naming a set of shared sprites (by id), each with a place beside the
// rectangle, and a waiting time. QMCClipRectChooser holds a panel's
// ClipRects and picks one member at a time at random across all of them,
// never the same twice in a row when there are two or more, and says when
// the pick is due: the sprite panel launches it as an idle animation.
//
// Stored definition, after the display object's: base seconds (32), extra
// seconds (32), member count and ids (32 each), point count and points
// (2 x 16 each). Ids and points pair by position; a record with fewer
// points than ids is taken, and a member past the last point is placed at
// the rectangle's corner.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "stage/QMCDisplayObject.h"

class QMCSprite;

class QMCClipRect : public QMCDisplayObject {
public:
    QMCClipRect() = default;
    ~QMCClipRect() override;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;

    // Places each member sprite of the shared list at its point (relative
    // to this rectangle); members the list does not hold are dropped with
    // their points.
    void PlaceMembers();
    // The member sprite at the index; a member the list does not hold is
    // dropped (with its point) and null answered.
    QMCSprite* GetMember(std::int32_t index);
    std::int32_t GetMemberCount() const { return m_MemberIds.GetCount(); }
    // (base + Random(extra)) seconds, in milliseconds.
    std::int32_t DueSeconds() const;
    // For tests and the sample: the members as read.
    void AddMember(std::int32_t id, const QMCPoint& point);
    void SetSeconds(std::int32_t base, std::int32_t extra) {
        m_BaseSeconds = base;
        m_ExtraSeconds = extra;
    }

private:
    void DropMember(std::int32_t index);

    QMCIntList m_MemberIds;
    QMCPointList m_MemberPoints;
    std::int32_t m_BaseSeconds = -1;
    std::int32_t m_ExtraSeconds = 0;
};

class QMCClipRectChooser : public QMCObList {
public:
    QMCClipRectChooser() { SetOwnsObjects(0); }

    QMCClipRect* GetHead() { return static_cast<QMCClipRect*>(QMCObList::GetHead()); }
    QMCClipRect* GetNext(QMCClipRect* c) { return static_cast<QMCClipRect*>(QMCObList::GetNext(c)); }
    QMCFlag AddTail(QMCClipRect* c) { return QMCObList::AddTail(c); }

    // Places every member, counts them and picks the first, due at 500 ms.
    std::int32_t Reset();
    // Picks a member other than the last; answers the new due time.
    std::int32_t Pick();
    // The chosen member once `elapsed` has reached its due time; null
    // before then or when nothing can be chosen.
    QMCSprite* GetDue(std::int32_t elapsed);
    // The current member has finished: its frames go, the next is picked.
    std::int32_t EndCurrent();

    std::int32_t GetTotal() const { return m_Total; }
    std::int32_t GetCurrent() const { return m_Current; }
    std::int32_t GetDueTime() const { return m_DueTime; }

private:
    // The ClipRect holding the member index and the index within it.
    QMCClipRect* Locate(std::int32_t index, std::int32_t& within);

    std::int32_t m_Total = -1;
    std::int32_t m_Current = -1;
    std::int32_t m_DueTime = 0;
    QMCSprite* m_Member = nullptr;  // not owned
};
