// GDI fonts for the canvas's own text drawing: the font description (a small
// value record), the shared fonts made from descriptions, and the process's
// font cache that keeps one font per distinct description until exit.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCObject.h"
#include "platform/gdi_font.h"

class QMCCharSet;
class QMCGlyph;

class QMCFontDesc {
public:
    // Face ids.
    enum : std::int32_t { kFaceByName = 0, kFaceTimes = 1, kFaceArial = 2, kFaceSymbol = 3, kFaceSystem = 4 };

    QMCFontDesc();  // Times New Roman, 12, 400, upright
    QMCFontDesc(std::int32_t faceId, std::int16_t height, std::int16_t weight, QMCFlag italic);
    QMCFontDesc(const char* faceName, std::int16_t height, std::int16_t weight, QMCFlag italic);

    // 0 stores 1; 3 (Symbol) sets the character-set id to 1, any other id to 0.
    void SetFaceId(std::int32_t faceId);
    // Copies at most 31 characters (the 32nd is always NUL); face id 0.
    void SetFaceName(const char* name);
    void SetHeight(std::int16_t height);  // 0 or less: 12
    void SetWidth(std::int16_t width);    // 0 or less: 0 (the face's own)
    void SetWeight(std::int16_t weight);  // 0 or less: 400
    void SetBold(QMCFlag bold);           // 700 or 400
    void SetItalic(QMCFlag italic);
    void SetCharSetId(std::int32_t id) { m_CharSetId = id; }

    std::int32_t GetFaceId() const { return m_FaceId; }
    const char* GetFaceName() const { return m_FaceName; }
    std::int16_t GetHeight() const { return m_Height; }
    std::int16_t GetWidth() const { return m_Width; }
    std::int16_t GetWeight() const { return m_Weight; }
    QMCFlag IsItalic() const { return (m_Flags & 1) ? 1 : 0; }
    std::int32_t GetCharSetId() const { return m_CharSetId; }

    // Same face (or this description names a non-ANSI set), same height,
    // weight, italic bit, width and set; by-name faces of the ANSI set also
    // need equal names (case-sensitive).
    bool operator==(const QMCFontDesc& other) const;
    bool operator!=(const QMCFontDesc& other) const { return !(*this == other); }

private:
    std::int32_t m_FaceId = kFaceTimes;
    char m_FaceName[32] = {};
    std::int16_t m_Height = 12;
    std::int16_t m_Width = 0;
    std::int16_t m_Weight = 400;
    std::uint32_t m_Flags = 0;  // bit 0 italic
    std::int32_t m_CharSetId = 0;
};

// What QMCFont::Select changed in a DC; Restore (or the destructor) selects
// the previous font back.
class QMCFontSelection {
public:
    QMCFontSelection(plat::HDC dc, plat::HGDIOBJ previous) : m_DC(dc), m_Previous(previous) {}
    QMCFontSelection(QMCFontSelection&& o) noexcept : m_DC(o.m_DC), m_Previous(o.m_Previous) { o.m_DC = nullptr; }
    QMCFontSelection(const QMCFontSelection&) = delete;
    QMCFontSelection& operator=(const QMCFontSelection&) = delete;
    ~QMCFontSelection() { Restore(); }
    void Restore();

private:
    plat::HDC m_DC;
    plat::HGDIOBJ m_Previous;
};

class QMCFont : public QMCObject {
public:
    explicit QMCFont(const QMCFontDesc& desc);
    ~QMCFont() override;  // frees the glyph table, deletes the GDI font
    QMCFont(const QMCFont&) = delete;
    QMCFont& operator=(const QMCFont&) = delete;

    // Selects the font with the text and background colours (palette-
    // relative), TRANSPARENT when the flag is above 0 else OPAQUE, and
    // baseline alignment. A font without a handle leaves the DC's font.
    QMCFontSelection Select(plat::HDC dc, const QMCColour& text, const QMCColour& back,
                            std::int32_t transparent) const;

    // The glyph of a code of the font's set; null outside first..last.
    QMCGlyph* GetGlyph(std::uint16_t code);
    QMCGlyph* GetDefaultGlyph();
    // The glyph that shows a Unicode value: from this font's set, else from
    // the font of the same description in the first other registered set
    // that has it, else the default glyph.
    QMCGlyph* GetGlyphFor(std::uint16_t unicode);

    const QMCFontDesc& GetDesc() const { return m_Desc; }
    const QMCCharSet* GetCharSet() const { return m_CharSet; }
    plat::HFONT GetHandle() const { return m_Handle; }
    // The reference through which ports and glyphs point at this font.
    QMCFont* GetFontRef() { return this; }

private:
    QMCFontDesc m_Desc;
    QMCGlyph* m_Glyphs = nullptr;  // first..last of the set, made on first use
    const QMCCharSet* m_CharSet = nullptr;
    plat::HFONT m_Handle = nullptr;
};

class QMCFontCache {
public:
    QMCFontCache();
    ~QMCFontCache();
    QMCFontCache(const QMCFontCache&) = delete;
    QMCFontCache& operator=(const QMCFontCache&) = delete;

    // The font of an equal description, made and put at the head of the
    // list when there is none. Never evicts.
    QMCFont* FindOrCreate(const QMCFontDesc& desc);
    // Times New Roman, 12, 400, upright: the font of every new port.
    QMCFont* GetDefaultFont();
    std::int32_t GetCount() const;

private:
    struct Node {
        Node* next;
        QMCFont* font;
    };
    Node* m_Head = nullptr;
    QMCFont* m_Default = nullptr;
};

QMCFontCache& GetFontCache();
