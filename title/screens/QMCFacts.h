// The fact-file screens' objects.
//
// QMCFactFile (keyword FactFile): a bitmap with up to six picture names; a
// SendMessageInt value picks the one shown. Stored definition: the bitmap's,
// then the name count (big-endian 32-bit) and that many string-table indexes.
//
// QMCAZBar (keyword AZBar): a strip of index tabs beside a group's list. A
// click on a tab highlights it, plays the click sound and scrolls the list to
// the tab's first row; the list scrolling by other means highlights the tab
// of its first row. Stored definition: the display object's, the bar picture
// name and click sound name (archive strings), the entry count (32-bit), then
// per entry the highlight picture name, first item, last item, left, width.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "media/QMCWaveActions.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCCollage.h"

class QMCFactFile : public QMCBitmap {
public:
    static constexpr std::int32_t kMaxNames = 6;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    // Shows the picture of the 0-based index with redraw; 0 for an index
    // outside the names (nothing changes).
    QMCFlag OnSendMessageInt(std::int32_t value) override;

    std::int32_t GetNameCount() const { return m_Count; }
    const QMCString& GetName(std::int32_t index) const;

private:
    std::array<QMCString, kMaxNames> m_Names;
    std::int32_t m_Count = 0;
};

struct QMCAZBarEntry {
    QMCString highlight;
    std::int32_t firstItem = 0;
    std::int32_t lastItem = 0;
    std::int32_t left = 0;
    std::int32_t width = 0;
};

class QMCAZBar : public QMCAZBarBase {
public:
    // The list shows four items per row.
    static constexpr std::int32_t kItemsPerRow = 4;

    ~QMCAZBar() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    // Loads the bar picture when named; the first tab selected. Always 1.
    QMCFlag Create() override;
    // The bar picture, then the selected tab's highlight (loaded for the
    // draw only); 0 when the highlight cannot be loaded. A bar without
    // tabs draws its picture only.
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    // The selected tab's first row; 0 for a bar without tabs.
    std::int32_t GetChosenPosition() override;
    // Selects the (last) tab whose items hold the row's first item.
    void ShowPosition(std::int32_t row) override;

    std::int32_t GetSelected() const { return m_Selected; }
    // The tab a click at the point picks (the last whose span holds its x;
    // 0 inside the bar off every tab); -1 outside the bar or with no tabs.
    std::int32_t TabAt(const QMCPoint& point) const;
    std::int32_t GetEntryCount() const { return static_cast<std::int32_t>(m_Entries.size()); }
    const QMCAZBarEntry& GetEntry(std::int32_t index) const { return m_Entries[static_cast<std::size_t>(index)]; }
    const QMCString& GetClickSound() const { return m_ClickSound; }

private:
    void Select(std::int32_t index);

    QMCString m_PictureName;
    QMCDibSection m_Picture;
    std::vector<QMCAZBarEntry> m_Entries;
    std::int32_t m_Selected = 0;
    QMCString m_ClickSound;
    std::unique_ptr<QMCPlayWaveAction> m_ClickAction;  // plays m_ClickSound, made on first use
};

// Enters FactFile, AZBar and MiniPhoto in the display-object factory.
void RegisterFactsScreens();
