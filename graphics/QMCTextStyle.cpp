// Text styles, paragraph styles and the style sheet.
#include "graphics/QMCTextStyle.h"

#include <cstring>
#include <new>

#include "graphics/QMCTextServices.h"
#include "platform/gdi.h"

// ---- QMCTextStyle --------------------------------------------------------------

QMCTextStyle::QMCTextStyle() : m_FaceName("Arial") {}

// m_Font starts null here, so the copy builds its own font on demand and never shares the other
// style's handle.
QMCTextStyle::QMCTextStyle(const QMCTextStyle& other) : QMCObject(other) {
    m_Id = other.m_Id;
    m_SecondId = other.m_SecondId;
    CopyFields(other);
}

QMCTextStyle::~QMCTextStyle() {
    if (m_Font != nullptr) plat::DeleteObject(m_Font);
}

// The fields are read in stream order, and the archive's failure flag is checked once, after the
// last field.
QMCFlag QMCTextStyle::Read(QMCArchive& archive) {
    archive.ReadInt32(m_Id).ReadInt32(m_SecondId);
    archive.ReadColour(m_BackColour).ReadColour(m_TextColour);
    archive.ReadColour(m_HighlightBackColour).ReadColour(m_HighlightTextColour);
    archive.ReadInt32(m_Size);
    archive.ReadInt16(m_Bold).ReadInt16(m_Italic).ReadInt16(m_Underline).ReadInt16(m_TransparentBack);
    archive.ReadString(m_FaceName);
    archive.ReadInt32(m_Weight);
    return archive.Fail() ? 0 : 1;
}

// m_GdiFallback is not compared either, so two styles that differ only in it count as equal.
bool QMCTextStyle::operator==(const QMCTextStyle& o) const {
    if (this == &o) return true;
    return m_Size == o.m_Size && m_Bold == o.m_Bold && m_Italic == o.m_Italic &&
           std::strcmp(m_FaceName.GetData(), o.m_FaceName.GetData()) == 0 && m_Underline == o.m_Underline &&
           m_TransparentBack == o.m_TransparentBack && m_BackColour == o.m_BackColour &&
           m_TextColour == o.m_TextColour && m_HighlightBackColour == o.m_HighlightBackColour &&
           m_HighlightTextColour == o.m_HighlightTextColour && m_Weight == o.m_Weight;
}

QMCTextStyle& QMCTextStyle::operator=(const QMCTextStyle& other) {
    if (this == &other) return *this;
    m_Id = other.m_Id;
    m_SecondId = other.m_SecondId;
    CopyFields(other);
    return *this;
}

void QMCTextStyle::AssignAttributes(const QMCTextStyle& other) {
    if (this != &other) CopyFields(other);
}

// m_GdiFallback is copied as well. The cached font is then dropped, so the next GetFont builds one
// from the new face and size.
void QMCTextStyle::CopyFields(const QMCTextStyle& o) {
    m_BackColour = o.m_BackColour;
    m_TextColour = o.m_TextColour;
    m_HighlightBackColour = o.m_HighlightBackColour;
    m_HighlightTextColour = o.m_HighlightTextColour;
    m_Size = o.m_Size;
    m_Bold = o.m_Bold;
    m_Italic = o.m_Italic;
    m_Underline = o.m_Underline;
    m_TransparentBack = o.m_TransparentBack;
    m_FaceName = o.m_FaceName;
    m_Weight = o.m_Weight;
    m_GdiFallback = o.m_GdiFallback;
    // The font of the old attributes no longer fits.
    if (m_Font != nullptr) plat::DeleteObject(m_Font);
    m_Font = nullptr;
}

// For example, weight 0 with bold gives 700; weight 600 gives 600 whether or not bold is set.
std::int32_t QMCTextStyle::GetGdiWeight() const {
    if (m_Weight != 0) return m_Weight;
    return m_Bold ? 700 : 400;
}

plat::LOGFONTA QMCTextStyle::MakeLogFont(plat::HDC dc, QMCFlag italic) const {
    // Without a DC, and for 96, 120 or a non-positive value, 72 dpi is used. For example, 200
    // twips at 72 dpi give lfHeight -(200*72/1440) = -10; the product is taken in 64 bits so a
    // large size cannot overflow.
    int dpi = dc != nullptr ? plat::GetDeviceCaps(dc, plat::LOGPIXELSY) : 72;
    if (dpi == 96 || dpi == 120 || dpi <= 0) dpi = 72;
    plat::LOGFONTA lf;
    lf.lfHeight = -static_cast<plat::LONG>(static_cast<std::int64_t>(m_Size) * dpi / 1440);
    lf.lfWeight = GetGdiWeight();
    lf.lfItalic = (italic || m_Italic) ? 1 : 0;
    lf.lfUnderline = m_Underline ? 1 : 0;
    lf.lfCharSet = plat::DEFAULT_CHARSET;
    lf.lfQuality = plat::PROOF_QUALITY;
    // At most LF_FACESIZE-1 characters of the face name are copied.
    std::strncpy(lf.lfFaceName, m_FaceName.GetData(), plat::LF_FACESIZE - 1);
    return lf;
}

// Only the first call's DC sizes the font; later calls with another DC get the cached handle. This
// font is italic only when m_Italic is set.
plat::HFONT QMCTextStyle::GetFont(plat::HDC dc) {
    if (m_Font == nullptr) {
        const plat::LOGFONTA lf = MakeLogFont(dc, 0);
        m_Font = plat::CreateFontIndirectA(&lf);
    }
    return m_Font;
}

// ---- QMCParagraphStyle -----------------------------------------------------------

QMCParagraphStyle::~QMCParagraphStyle() { m_Bullet.Delete(); }

QMCFlag QMCParagraphStyle::Read(QMCArchive& archive) {
    // The alignment is stored as a single byte and kept as a char, which GetAlignment's callers
    // compare as a character.
    std::uint8_t alignment = 'L';
    archive.ReadInt32(m_Id).ReadInt32(m_SecondValue).ReadInt32(m_TextStyleId);
    archive.ReadByte(alignment);
    archive.ReadInt32(m_SpaceBefore).ReadInt32(m_SpaceAfter).ReadInt32(m_FirstIndent).ReadInt32(m_Indent);
    m_Alignment = static_cast<char>(alignment);
    // Reading drops the bound text style, so GetTextStyle looks up the newly read id.
    m_TextStyle = nullptr;
    return archive.Fail() ? 0 : 1;
}

// A miss, including one made before a style sheet exists, is not cached; the lookup runs again on
// the next call.
QMCTextStyle* QMCParagraphStyle::GetTextStyle() {
    if (m_TextStyle == nullptr) {
        if (QMCStyleSheet* sheet = CurrentStyleSheet()) m_TextStyle = sheet->FindTextStyle(m_TextStyleId);
    }
    return m_TextStyle;
}

QMCTextStyleList::~QMCTextStyleList() = default;
QMCParagraphStyleList::~QMCParagraphStyleList() = default;

// ---- QMCStyleSheet ---------------------------------------------------------------

QMCStyleSheet::~QMCStyleSheet() = default;

QMCFlag QMCStyleSheet::Read(QMCArchive& archive) {
    std::int32_t count = 0;
    archive.ReadInt32(count);
    // A count of zero or less reads no records, and a failed archive stops the loop.
    for (std::int32_t i = 0; i < count && !archive.Fail(); ++i) {
        auto* style = new (std::nothrow) QMCTextStyle;
        if (style == nullptr) break;
        // A record that fails to read or cannot be appended is deleted and ends that list; the
        // paragraph-style count is still read afterwards.
        if (!style->Read(archive) || !m_TextStyles.AddTail(style)) {
            delete style;
            break;
        }
    }
    count = 0;
    archive.ReadInt32(count);
    for (std::int32_t i = 0; i < count && !archive.Fail(); ++i) {
        auto* style = new (std::nothrow) QMCParagraphStyle;
        if (style == nullptr) break;
        if (!style->Read(archive) || !m_ParagraphStyles.AddTail(style)) {
            delete style;
            break;
        }
    }
    return archive.Fail() ? 0 : 1;
}

// A linear search in which the first style with the id wins; null when none matches.
QMCTextStyle* QMCStyleSheet::FindTextStyle(std::int32_t id) {
    for (QMCObject* o = m_TextStyles.GetHead(); o != nullptr; o = m_TextStyles.GetNext(o)) {
        auto* s = static_cast<QMCTextStyle*>(o);
        if (s->m_Id == id) return s;
    }
    return nullptr;
}

QMCParagraphStyle* QMCStyleSheet::FindParagraphStyle(std::int32_t id) {
    for (QMCObject* o = m_ParagraphStyles.GetHead(); o != nullptr; o = m_ParagraphStyles.GetNext(o)) {
        auto* s = static_cast<QMCParagraphStyle*>(o);
        if (s->m_Id == id) return s;
    }
    return nullptr;
}
