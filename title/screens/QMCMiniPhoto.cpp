/*
 * Shows the photo of one trek part only once the current user has passed it, and makes it a link
 * to that part's trek photo page. ReadDefinition reads the trek number and part after the bitmap's
 * fields. Create turns them into a place index through the user session's treks table, names the
 * picture after that place's trek when the definition gave no name, and picks the cursor. Draw and
 * OnClick ask IsPassed at each call, so they follow whoever is logged in at that moment.
 */
#include "title/screens/QMCMiniPhoto.h"

#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "stage/QMCPageActions.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCUserRecord.h"

using plat::debug::Channel;

namespace {

constexpr const char* kPassedCursor = "Hand";
constexpr const char* kNotPassedCursor = "Arrow";

}  // namespace

// The hand serves as both the shown and the passed cursor until a definition names another. The
// name starts empty so that Create can tell whether the definition gave one.
QMCMiniPhoto::QMCMiniPhoto() {
    m_Cursor = kPassedCursor;
    m_PassedCursor = m_Cursor;
    SetFileName(QMCString());
}

QMCFlag QMCMiniPhoto::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    const QMCFlag result = QMCBitmap::ReadDefinition(archive, panel, typeId);
    if (result == 0) return 0;
    // Both values come after the bitmap's fields, and one Fail check covers the chained reads.
    if (archive.ReadInt32(m_TrekNumber).ReadInt32(m_TrekPart).Fail() != 0) {
        return plat::debug::Fail(Channel::PageData, "mini photo %d: trek number and part cut short", GetId());
    }
    // A definition without a cursor keeps the hand.
    if (m_Cursor.IsEmpty() == 0) m_PassedCursor = m_Cursor;
    return result;
}

// Reads the title state afresh on each call rather than caching the answer.
QMCFlag QMCMiniPhoto::IsPassed() const {
    const QMCTitleState* state = QMCTitleState::Get();
    const QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
    return user != nullptr ? user->HasPassedTrekPart(m_TrekNumber, m_TrekPart) : 0;
}

QMCFlag QMCMiniPhoto::Create() {
    QMCTitleState* state = QMCTitleState::Get();
    QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
    // The place is looked up only while it is still -1, so a lookup that gave -1 or was refused is
    // tried again on the next Create.
    if (m_Place == -1 && user != nullptr && user->GetUserId() != QMCUserRecord::kNoUser) {
        const std::int32_t place =
            state->GetUserSession().GetTreksTable().GetPlace(user->GetUserId(), m_TrekNumber, m_TrekPart);
        // The place indexes the title's trek records: one the table holds
        // outside them (a users folder written elsewhere) stays unknown.
        if (place < -1 || place >= state->GetTrekCount()) {
            // For example, with 5 trek records, place 5 or -2 is refused and m_Place stays -1,
            // while 4 is kept. A returned -1 is also stored, and it means unknown.
            PW_DEBUG(UserData, "mini photo %d: trek %d part %d names place %d, outside the %d trek records", GetId(),
                     m_TrekNumber, m_TrekPart, place, state->GetTrekCount());
        } else {
            m_Place = place;
        }
    }
    // The trek name is used only when the definition named no picture and the place is known.
    if (GetFileName().IsEmpty() && m_Place >= 0) {
        QMCString name;
        state->GetTrekName(name, m_Place);
        SetFileName(name);
    }
    // The cursor is chosen here only, so a part passed after Create keeps the arrow until Create
    // runs again.
    m_Cursor = IsPassed() != 0 ? m_PassedCursor : QMCString(kNotPassedCursor);
    // Without a picture name, the bitmap's own Create is skipped and the object still counts as
    // created.
    if (GetFileName().IsEmpty()) return 1;
    return QMCBitmap::Create();
}

QMCFlag QMCMiniPhoto::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    // An unpassed part draws nothing but still reports success.
    if (IsPassed() != 0) QMCBitmap::Draw(canvas, clip);
    return 1;
}

QMCFlag QMCMiniPhoto::OnClick(const QMCPoint& point, std::int32_t flags) {
    const QMCTitleState* state = QMCTitleState::Get();
    if (state != nullptr && m_Place >= 0 && IsPassed() != 0) {
        const std::uint32_t page = state->GetTrekPhotoPage(m_Place);
        // The page id is compared as unsigned against the title's none value.
        if (page == static_cast<std::uint32_t>(state->GetNoneValue())) {
            PW_DEBUG(Pages, "mini photo %d: place %d has no trek photo page", GetId(), m_Place);
        } else {
            QMCOpenPageAction open;
            open.SetOwner(this);
            if (open.SetTarget(page, 0) == 0 || open.Execute() == 0)
                PW_DEBUG(Pages, "mini photo %d: photo page %u did not open", GetId(), page);
        }
    }
    // The base click handling runs whether or not a page was opened.
    return QMCDisplayObject::OnClick(point, flags);
}
