// The flag list: the world's flags as a grid of pictures, four to a row.
// A Collage joins two named parts: the data source "FlagData" (the flags,
// their pictures and where each one leads) and the list style
// "FourColumns" (rows of four items). Clicking an enabled flag plays the
// click sound; choosing it (a double click) takes the child to its place.
//
// FlagData's fields in the list's definition (big-endian): the flag count
// (32); per flag its name (16-bit length and bytes), three navigation
// values (32 each: the places page, the page opened over it and the page
// changed to, handed unchanged to the title state) and its enabled flag
// (16); two 16-bit values, the second plus 1 being the row height in
// pixels; the highlight picture name, the picture prefix and the click
// sound (strings). A count below 0 or past the data is refused.
//
// Pictures are data path + prefix + flag name + ".dib", each loaded once
// and kept while the list lives.
#pragma once

#include <cstdint>
#include <vector>

#include "core/QMCString.h"
#include "graphics/QMCDibImages.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCListDataSource.h"

class QMCFlagData : public QMCListData {
public:
    struct Flag {
        QMCString name;
        std::uint32_t place = 0;
        std::uint32_t page = 0;
        std::uint32_t position = 0;
        std::int16_t enabled = 0;
    };
    // The selection reason on which a click sound plays (a mouse press).
    static constexpr std::int32_t kClickCode = 3;

    QMCFlagData();
    ~QMCFlagData() override;
    QMCFlagData(const QMCFlagData&) = delete;
    QMCFlagData& operator=(const QMCFlagData&) = delete;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCDisplayObject* owner) override;
    // Sets the count and the style's row height, loads the highlight
    // picture and selects nothing.
    QMCFlag Load(QMCDisplayObject* owner) override;

    // The flag's picture at the rectangle's top-left; the highlight over an
    // enabled flag drawn highlighted.
    QMCFlag DrawItem(std::int32_t index, QMCCanvas* canvas, const QMCRect& rect, QMCFlag highlighted);
    // An enabled flag: selected, the frame busy, and the title state
    // navigates to its place. 0 for no item or a disabled flag.
    QMCFlag ChooseItem(std::int32_t index);
    // "Hand" over an enabled flag, "Arrow" over a disabled one.
    void SetCursorFor(std::int32_t index);
    // A mouse press on an enabled flag plays the click sound; answers the
    // index.
    std::int32_t ActivateItem(std::int32_t index, std::int32_t code);

    const Flag* GetFlag(std::int32_t index) const;
    std::int32_t GetFlagCount() const { return static_cast<std::int32_t>(m_Flags.size()); }
    // Pictures loaded so far (each once, kept).
    std::int32_t GetLoadedPictureCount() const;
    QMCFlag HasHighlight() const { return m_Highlight.IsNull() ? 0 : 1; }
    std::int16_t GetRowValue() const { return m_Values[1]; }

private:
    QMCString PicturePath(const QMCString& name) const;
    // The flag's picture, loaded on first use; null when it does not load
    // (reported once).
    const QMCDibSection* Picture(std::int32_t index);

    std::vector<Flag> m_Flags;
    QMCKeptPictures m_Pictures;
    QMCString m_Prefix;
    QMCString m_ClickSound;
    QMCString m_HighlightName;
    QMCDibSection m_Highlight;
    std::int16_t m_Values[2] = {};
};

// Rows of four items, numbered from 0: row r holds items 4r..4r+3; the
// last row may be partial.
class QMCFourColumns : public QMCListStyle {
public:
    static constexpr std::int32_t kColumns = 4;

    QMCFourColumns();
    ~QMCFourColumns() override;

    // Keeps the list and sets the row count (a partial last row counts).
    QMCFlag Load(QMCDisplayObject* owner) override;
    std::int32_t GetCount();
    QMCDisplayObject* GetList() const { return m_List; }

private:
    QMCDisplayObject* m_List = nullptr;
};

// Enters "FlagData" and "FourColumns" in the list registries.
void RegisterFlagList();
