// The title's style sheet: character-level text styles (face, size, weight,
// colours) and paragraph styles (alignment, spacing, indents and the text
// style they use), read with the title's per-user state.
#pragma once

#include <cstdint>

#include "core/QMCArchive.h"
#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "platform/gdi_font.h"

class QMCTextStyle : public QMCObject {
public:
    QMCTextStyle();
    QMCTextStyle(const QMCTextStyle& other);
    ~QMCTextStyle() override;  // deletes the GDI font

    // The stored record; 0 when the data ends inside it.
    QMCFlag Read(QMCArchive& archive);

    // Same object, or equal size, bold, italic, face name (case-sensitive),
    // underline, transparent background, four colours and weight; the ids
    // are not compared.
    bool operator==(const QMCTextStyle& other) const;
    bool operator!=(const QMCTextStyle& other) const { return !(*this == other); }
    // Copies every field (the GDI font is made again on demand).
    QMCTextStyle& operator=(const QMCTextStyle& other);
    // Copies every field but this style's id and second id.
    void AssignAttributes(const QMCTextStyle& other);

    // The GDI weight: the explicit weight, else 700 when bold, else 400.
    std::int32_t GetGdiWeight() const;
    // The emphasised GDI font of the style for the device (made on first
    // use, owned by the style): height -(size x dpi / 1440) with the device's
    // LOGPIXELSY, taken as 72 for 96 and 120.
    plat::HFONT GetFont(plat::HDC dc);
    // A LOGFONT of the style, italic when asked.
    plat::LOGFONTA MakeLogFont(plat::HDC dc, QMCFlag italic) const;

    std::int32_t m_Id = 0;
    std::int32_t m_SecondId = 0;
    QMCColour m_BackColour = QMCColour(255, 255, 255);
    QMCColour m_TextColour;
    QMCColour m_HighlightBackColour;
    QMCColour m_HighlightTextColour;
    std::int32_t m_Size = 200;  // twips
    std::int16_t m_Bold = 0;
    std::int16_t m_Italic = 0;
    std::int16_t m_Underline = 0;
    std::int16_t m_TransparentBack = 1;
    QMCString m_FaceName;
    std::int32_t m_Weight = 0;
    // Not in the stream: a style the program makes for itself, or one of
    // the title's styles whose face names none of its bitmap fonts, is
    // drawn in its GDI font when no bitmap font has its face (any other
    // style then draws nothing).
    QMCFlag m_GdiFallback = 0;

private:
    void CopyFields(const QMCTextStyle& other);
    plat::HFONT m_Font = nullptr;
};

class QMCParagraphStyle : public QMCObject {
public:
    QMCParagraphStyle() = default;
    ~QMCParagraphStyle() override;  // deletes the bullet bitmap

    QMCFlag Read(QMCArchive& archive);
    // The text style of the paragraph from the title state's style sheet,
    // looked up on first use and kept (a miss is looked up again next time).
    QMCTextStyle* GetTextStyle();
    // Binds the text style directly (a style made by the program, not read).
    void SetTextStyle(QMCTextStyle* style) { m_TextStyle = style; }
    // 'C' centred, 'R' right, anything else left (compared as a character).
    char GetAlignment() const { return m_Alignment; }

    std::int32_t m_Id = 0;
    std::int32_t m_SecondValue = 0;
    std::int32_t m_TextStyleId = 0;
    char m_Alignment = 'L';
    std::int32_t m_SpaceBefore = 0;
    std::int32_t m_SpaceAfter = 0;
    std::int32_t m_FirstIndent = 0;
    std::int32_t m_Indent = 0;
    // Not in the stream; bullets are not drawn.
    QMCDibSection m_Bullet;
    QMCString m_BulletName;

private:
    QMCTextStyle* m_TextStyle = nullptr;
};

class QMCTextStyleList : public QMCObList {
public:
    ~QMCTextStyleList() override;
};

class QMCParagraphStyleList : public QMCObList {
public:
    ~QMCParagraphStyleList() override;
};

class QMCStyleSheet : public QMCObject {
public:
    QMCStyleSheet() = default;
    ~QMCStyleSheet() override;

    // Text-style count and records, then paragraph-style count and records.
    // A record cut short by the end of the data ends its list there and the
    // read answers 0; otherwise 1.
    QMCFlag Read(QMCArchive& archive);
    QMCTextStyle* FindTextStyle(std::int32_t id);
    QMCParagraphStyle* FindParagraphStyle(std::int32_t id);

    QMCTextStyleList& GetTextStyles() { return m_TextStyles; }
    QMCParagraphStyleList& GetParagraphStyles() { return m_ParagraphStyles; }

private:
    QMCTextStyleList m_TextStyles;
    QMCParagraphStyleList m_ParagraphStyles;
};
