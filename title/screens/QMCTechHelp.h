// QMCTechHelp: the help pane of the keyword TechHelp. A scroll pane that
// shows one of up to six tall pictures of help text, scrolled by a scroll
// bar of the same panel. SendMessageInt switches the picture (by its
// 0-based index); the bar tells the pane where it went (notice 7) and that
// it goes away (notice 8).
//
// The scroll range is in steps of 17 pixel rows: S = picture height - pane
// height, N = S / 17; positions run 0..N and position p shows the picture
// from row p S / N (rounded). A picture at most 16 rows taller than the
// pane, or shorter, does not scroll.
//
// Stored after the scroll record (the pane's own picture name is not
// stored): picture count (32), that many picture names (string indexes),
// scroll bar id (32). A count past six keeps the first six names.
#pragma once

#include <array>
#include <cstdint>

#include "core/QMCString.h"
#include "stage/QMCScrollClient.h"

class QMCBasicScrollBar;

class QMCTechHelp : public QMCScrollPane {
public:
    static constexpr std::int32_t kMaxPictures = 6;
    static constexpr std::int32_t kRowsPerStep = 17;

    QMCTechHelp() = default;
    ~QMCTechHelp() override;
    QMCTechHelp(const QMCTechHelp&) = delete;
    QMCTechHelp& operator=(const QMCTechHelp&) = delete;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    // Loads the picture, finds the scroll bar, sets the range and links the
    // bar; 0 without the picture or the bar.
    QMCFlag Create() override;
    // Shows the picture of the index (0-based); an index outside the names
    // read changes nothing and answers 0.
    QMCFlag OnSendMessageInt(std::int32_t index) override;
    QMCFlag OnObjectMessage(std::int32_t message, std::int32_t a, std::int32_t b, std::int32_t c) override;
    // The bar's steps reach the pane as moves of its own: it follows the
    // bar's position instead, so the two never disagree.
    QMCFlag LineUp() override { return m_ScrollBar != nullptr ? FollowBar() : QMCScrollPane::LineUp(); }
    QMCFlag LineDown() override { return m_ScrollBar != nullptr ? FollowBar() : QMCScrollPane::LineDown(); }
    QMCFlag PageUp() override { return m_ScrollBar != nullptr ? FollowBar() : QMCScrollPane::PageUp(); }
    QMCFlag PageDown() override { return m_ScrollBar != nullptr ? FollowBar() : QMCScrollPane::PageDown(); }

    // Draws the pane at once into its canvas (through the panel when the
    // picture is shorter than the pane); 0 without a canvas.
    QMCFlag Refresh();

    std::int32_t GetPictureCount() const { return m_PictureCount; }
    const QMCString& GetPictureName(std::int32_t index) const;
    std::int32_t GetScrollBarId() const { return m_ScrollBarId; }
    QMCBasicScrollBar* GetScrollBar() const { return m_ScrollBar; }

private:
    QMCFlag FollowBar();
    void UnlinkBar();

    std::array<QMCString, kMaxPictures> m_Pictures;
    std::int32_t m_PictureCount = 0;
    QMCBasicScrollBar* m_ScrollBar = nullptr;  // not owned
    std::int32_t m_ScrollBarId = 0;
};

// Registers the help and option screens' display objects (TechHelp,
// ToggleButton, the title's ScrollBar with its sounds and
// SetFirstGroupCollage) with the display-object factory; after the stage's.
void RegisterHelpDisplayObjects();
