// "PrintData": the list of printable pictures. Each item shows a small
// picture; choosing one prints the full picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/QMCString.h"
#include "graphics/QMCDibImages.h"
#include "graphics/QMCDibSection.h"
#include "media/QMCWaveActions.h"
#include "stage/QMCListDataSource.h"

class QMCPrintData : public QMCListData {
public:
    QMCPrintData();
    ~QMCPrintData() override;

    // Thumbnail names, print names, the item size (two 16-bit values), the
    // image folder, the highlight picture and the choice sound.
    QMCFlag ReadDefinition(QMCArchive& archive, QMCDisplayObject* owner) override;
    QMCFlag Load(QMCDisplayObject* owner) override;

    QMCFlag DrawItem(std::int32_t index, QMCCanvas* canvas, const QMCRect& rect, QMCFlag selected);
    QMCFlag PrintItem(std::int32_t index);
    // Kind 3 (chosen) plays the choice sound; every kind answers the index.
    std::int32_t ItemEvent(std::int32_t index, std::int32_t kind);
    // The choice sound's action, set up and not yet played; null without one.
    std::unique_ptr<QMCPlayWaveAction> MakeChoiceSound() const;

    std::int32_t GetItemCount() const { return static_cast<std::int32_t>(m_Thumbnails.size()); }
    // The picture file of a name: folder + "\" + name + ".dib".
    QMCString PicturePath(const QMCString& name) const;
    // Thumbnails loaded so far (each is loaded once and kept).
    std::int32_t GetLoadedThumbnailCount() const;

private:
    // The item's thumbnail, loaded on first use and kept. Fault mended: a
    // thumbnail loaded and deleted at every draw asked the user about a
    // missing file at every repaint; a file that does not load is reported
    // once and its item stays blank.
    const QMCDibSection* Thumbnail(std::int32_t index);

    std::vector<QMCString> m_Thumbnails;
    std::vector<QMCString> m_PrintNames;
    QMCKeptPictures m_Loaded{plat::debug::Channel::UserData};
    QMCString m_HighlightName;
    QMCDibSection m_Highlight;
    QMCString m_Directory;
    QMCString m_ChoiceSound;
    std::int16_t m_ItemSize[2] = {};
};
