// The sticker book: the Stickerbook action awards a sticker to the current
// user and changes to the sticker-book page that shows it (the title
// state's sticker catalogue maps sticker ids to pages); a Sticker is one
// sticker place on such a page (the empty place while the user lacks the
// sticker, its slap-on animation the first time the page opens after it
// was earned, the sticker itself afterwards); the StickerPanel is the
// page's panel, which shows the user's name and awards the rosette once
// the user holds every ordinary sticker.
//
// Sticker ids 0-29 are the ordinary stickers, 30 the rosette. Records:
// Stickerbook: the sticker id (32). Sticker: the display object's record,
// the animation name (archive string), the empty-place and sticker picture
// names (string indexes) and the sticker id (32). StickerPanel: the
// display panel's record, then the name box's object id (32).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "script/QMCAction.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCDisplayPanel.h"

class QMCPlayPicsAction;
class QMCStopPicsAction;
class QMCUserRecord;

namespace stickers {
// The rosette's id, which is also the number of ordinary stickers.
constexpr std::int32_t kRosette = 30;
// An id a record may carry: an ordinary sticker or the rosette.
constexpr bool IsValidId(std::int32_t id) { return id >= 0 && id <= kRosette; }
// The current user record (its user id -1 while nobody is logged in); null
// without a title state.
QMCUserRecord* CurrentUser();
}  // namespace stickers

class QMCStickerbookAction : public QMCAction {
public:
    QMCStickerbookAction();
    // The sticker id; 0 (with a debug line) when cut short or outside 0-30.
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    // Awards the sticker (nothing when held already), redraws the owner's
    // panel for the rosette and changes to the sticker's page. 0 without a
    // user or when the catalogue has no page for the sticker.
    QMCFlag Execute() override;
    QMCFlag SetSticker(std::int32_t stickerId, QMCEventTarget* owner);
    void CopyFrom(const QMCStickerbookAction& source);
    std::int32_t GetStickerId() const { return m_StickerId; }

private:
    std::int32_t m_StickerId = 0;
};

class QMCSticker : public QMCDisplayObject {
public:
    QMCSticker();
    ~QMCSticker() override;
    QMCSticker(const QMCSticker&) = delete;
    QMCSticker& operator=(const QMCSticker&) = delete;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    // Loads the picture the user's progress calls for and, for a sticker
    // earned but not yet slapped on, sets up its animation.
    QMCFlag Create() override;
    // Plays the pending slap-on (with the sticker-book sounds for the
    // rosette) and marks the sticker slapped on.
    QMCFlag OnOpen() override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    // The slap-on animation ended: the page may close on a click again, and
    // for the rosette the busy state the panel began ends.
    void OnWatchEnd(QMCWatch* watch, std::intptr_t value) override;

    std::int32_t GetStickerId() const { return m_StickerId; }
    QMCFlag IsLacking() const { return m_Lacking; }
    QMCFlag HasPendingAnimation() const { return m_Play != nullptr ? 1 : 0; }
    const QMCString& GetAnimationName() const { return m_AnimationName; }

private:
    void PlayBookSound(const QMCString& name);
    void DropActions();

    std::int32_t m_StickerId = 0;
    QMCString m_EmptyName;
    QMCString m_StickerName;
    QMCString m_AnimationName;
    QMCDibSection m_Empty;
    QMCDibSection m_Picture;
    QMCFlag m_Lacking = 0;
    std::unique_ptr<QMCStopPicsAction> m_Stop;
    std::unique_ptr<QMCPlayPicsAction> m_Play;
};

class QMCStickerPanel : public QMCDisplay {
public:
    QMCStickerPanel() = default;
    ~QMCStickerPanel() override;
    QMCStickerPanel(const QMCStickerPanel&) = delete;
    QMCStickerPanel& operator=(const QMCStickerPanel&) = delete;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    // The name box shows the user's name and cannot be edited; a page
    // without the box still opens.
    QMCFlag Create() override;
    // A user with every ordinary sticker and no rosette seen is awarded
    // the rosette: busy until its animation ends, then its page.
    QMCFlag OnOpen() override;
    void AddStickerId(std::int32_t stickerId) { m_StickerIds.push_back(stickerId); }
    const std::vector<std::int32_t>& GetStickerIds() const { return m_StickerIds; }
    std::int32_t GetNameBoxId() const { return m_NameBoxId; }

private:
    std::vector<std::int32_t> m_StickerIds;
    std::int32_t m_NameBoxId = 0;
};

// Registers Stickerbook, Sticker and StickerPanel with their factories.
void RegisterStickerScreens();
