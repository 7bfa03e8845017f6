/*
 * Holds an editable text with a selection between an anchor and a caret, both kept within 0 and
 * the text's length. Every setter and edit clamps positions through Limit, so the pair stays valid
 * after the text shrinks. ReplaceSelection swaps the selected span for new text within a no-growth
 * flag and a maximum length, and Command moves or extends the caret.
 */
#include "stage/QMCTextModel.h"

#include <cstring>
#include <string>

// A new model selects its whole text: "abc" gives anchor 0 and caret 3.
QMCTextModel::QMCTextModel(const char* text) {
    SetText(text);
    m_Anchor = 0;
    m_Caret = GetLength();
}

QMCTextModel::~QMCTextModel() = default;

// With a length of 5, -2 becomes 0 and 9 becomes 5.
std::int32_t QMCTextModel::Limit(std::int32_t position) const {
    if (position < 0) return 0;
    return position > GetLength() ? GetLength() : position;
}

QMCFlag QMCTextModel::SetText(const char* text) {
    m_Text = QMCString(text != nullptr ? text : "");
    m_Anchor = Limit(m_Anchor);
    m_Caret = Limit(m_Caret);
    return 1;
}

std::int32_t QMCTextModel::SetAnchor(std::int32_t position) { return m_Anchor = Limit(position); }
std::int32_t QMCTextModel::SetCaret(std::int32_t position) { return m_Caret = Limit(position); }

// Returns the previous flag, so a caller can restore it.
QMCFlag QMCTextModel::SetNoGrowth(QMCFlag noGrowth) {
    const QMCFlag previous = m_NoGrowth;
    m_NoGrowth = noGrowth;
    return previous;
}

// Returns 0 with nothing changed when nothing would be removed or added, when the no-growth flag
// forbids growth, when the length would pass INT32_MAX, or when growth would pass a positive
// maximum; an edit that shrinks the text passes even over the maximum. Replacing "el" in "hello"
// with "XYZ" gives "hXYZlo", with caret and anchor at 4.
QMCFlag QMCTextModel::ReplaceSelection(const char* text, QMCFlag keepCaret) {
    const std::int32_t lo = GetSelectionStart();
    const std::int32_t hi = GetSelectionEnd();
    const std::int32_t removed = hi - lo;
    const std::size_t added = text != nullptr ? std::strlen(text) : 0;
    if (removed == 0 && added == 0) return 0;
    if (m_NoGrowth != 0 && added > static_cast<std::size_t>(removed)) return 0;
    if (added > static_cast<std::size_t>(INT32_MAX - (GetLength() - removed))) return 0;
    if (m_MaxLength > 0 && added > static_cast<std::size_t>(removed) &&
        GetLength() - removed + static_cast<std::int64_t>(added) > m_MaxLength)
        return 0;
    const std::string old(m_Text.GetData(), static_cast<std::size_t>(GetLength()));
    std::string next = old.substr(0, static_cast<std::size_t>(lo));
    next.append(text != nullptr ? text : "", added);
    next.append(old, static_cast<std::size_t>(hi), std::string::npos);
    m_Text = QMCString(next.c_str(), static_cast<std::int32_t>(next.size()));
    if (keepCaret == 0) m_Caret = m_Anchor = lo + static_cast<std::int32_t>(added);
    m_Anchor = Limit(m_Anchor);
    m_Caret = Limit(m_Caret);
    return 1;
}

QMCFlag QMCTextModel::Command(std::int32_t code) {
    switch (code) {
        case kTextCollapseToStart: m_Anchor = m_Caret = GetSelectionStart(); break;
        // Collapses to one past the selection start, clamped to the length.
        case kTextCollapsePastStart: m_Anchor = m_Caret = Limit(GetSelectionStart() + 1); break;
        case kTextLeft: m_Anchor = m_Caret = Limit(m_Caret - 1); break;
        case kTextRight: m_Anchor = m_Caret = Limit(m_Caret + 1); break;
        case kTextHome: m_Anchor = m_Caret = 0; break;
        case kTextEnd: m_Anchor = m_Caret = GetLength(); break;
        // The extend commands move only the caret, so the anchor keeps the other end of the
        // selection.
        case kTextExtendLeft: m_Caret = Limit(m_Caret - 1); break;
        case kTextExtendRight: m_Caret = Limit(m_Caret + 1); break;
        case kTextExtendHome: m_Caret = 0; break;
        case kTextExtendEnd: m_Caret = GetLength(); break;
        default: return 0;
    }
    return 1;
}
