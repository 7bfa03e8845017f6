// QMCTextModel: the text of a one-line entry with its caret and selection
// anchor, and the editing commands and replacements applied to it.
// Positions are byte positions 0..length; the selection runs from the lower
// to the higher of anchor and caret. With the no-growth flag set, a
// replacement that would lengthen the text is refused; so is one that
// would take the text past its longest length, when one is set.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "core/QMCString.h"

// Editing commands (Command): collapse or move both ends, or move the caret
// alone so that the selection grows or shrinks.
enum : std::int32_t {
    kTextCollapseToStart = 1,
    kTextCollapsePastStart = 2,
    kTextLeft = 3,
    kTextRight = 4,
    kTextHome = 5,
    kTextEnd = 6,
    kTextExtendLeft = 7,
    kTextExtendRight = 8,
    kTextExtendHome = 9,
    kTextExtendEnd = 10,
};

class QMCTextModel : public QMCObject {
public:
    QMCTextModel() = default;
    // Anchor at 0, caret at the end.
    explicit QMCTextModel(const char* text);
    ~QMCTextModel() override;

    // Replaces the whole text; positions are limited to the new length.
    QMCFlag SetText(const char* text);
    const QMCString& GetText() const { return m_Text; }
    std::int32_t GetLength() const { return m_Text.GetLength(); }

    // Limited to 0..length; answer the stored value.
    std::int32_t SetAnchor(std::int32_t position);
    std::int32_t SetCaret(std::int32_t position);
    std::int32_t GetAnchor() const { return m_Anchor; }
    std::int32_t GetCaret() const { return m_Caret; }
    std::int32_t GetSelectionStart() const { return m_Anchor < m_Caret ? m_Anchor : m_Caret; }
    std::int32_t GetSelectionEnd() const { return m_Anchor < m_Caret ? m_Caret : m_Anchor; }
    QMCFlag IsSelectionEmpty() const { return m_Anchor == m_Caret ? 1 : 0; }
    // Answers the previous flag.
    QMCFlag SetNoGrowth(QMCFlag noGrowth);
    QMCFlag GetNoGrowth() const { return m_NoGrowth; }
    // The longest text a replacement may make, in bytes (0: no limit).
    void SetMaxLength(std::int32_t length) { m_MaxLength = length > 0 ? length : 0; }
    std::int32_t GetMaxLength() const { return m_MaxLength; }

    // Puts the text in place of the selection; unless keepCaret, both ends
    // go after the new text. 0 when nothing was removed or added, or the
    // no-growth flag refused a longer text.
    QMCFlag ReplaceSelection(const char* text, QMCFlag keepCaret);
    // 1 for a known command.
    QMCFlag Command(std::int32_t code);

private:
    std::int32_t Limit(std::int32_t position) const;

    std::int32_t m_Anchor = 0;
    std::int32_t m_Caret = 0;
    QMCString m_Text;
    QMCFlag m_NoGrowth = 0;
    std::int32_t m_MaxLength = 0;
};
