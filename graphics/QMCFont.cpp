// Font descriptions, fonts and the font cache; the graphics port's font
// changes, which go through the cache.
#include "graphics/QMCFont.h"

#include <cstring>

#include "graphics/QMCCharSet.h"
#include "graphics/QMCGlyph.h"
#include "graphics/QMCGraphicsPort.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"

// ---- QMCFontDesc -------------------------------------------------------------

QMCFontDesc::QMCFontDesc() : QMCFontDesc(kFaceTimes, 12, 400, 0) {}

// The set id is zeroed before SetFaceId because SetFaceId sets it to 1 only for the Symbol face.
// Width 0 means the face's own width.
QMCFontDesc::QMCFontDesc(std::int32_t faceId, std::int16_t height, std::int16_t weight, QMCFlag italic) {
    SetItalic(italic);
    m_CharSetId = 0;
    SetFaceId(faceId);
    SetHeight(height);
    SetWeight(weight);
    SetWidth(0);
}

// This constructor leaves the set id at 0, so a face given by name always uses the ANSI set, even
// when the name is "Symbol".
QMCFontDesc::QMCFontDesc(const char* faceName, std::int16_t height, std::int16_t weight, QMCFlag italic) {
    SetItalic(italic);
    m_CharSetId = 0;
    SetFaceName(faceName);
    SetHeight(height);
    SetWeight(weight);
    SetWidth(0);
}

void QMCFontDesc::SetFaceId(std::int32_t faceId) {
    // Id 0 can only be reached through SetFaceName; asking for it here stores Times (1). Any face
    // change also overwrites a set id chosen earlier with SetCharSetId.
    m_FaceId = faceId == kFaceByName ? kFaceTimes : faceId;
    m_CharSetId = faceId == kFaceSymbol ? 1 : 0;
}

void QMCFontDesc::SetFaceName(const char* name) {
    std::memset(m_FaceName, 0, sizeof m_FaceName);
    // After the zeroing, copying at most size - 1 bytes keeps the last byte NUL. Longer names are
    // cut to 31 characters, and a null name leaves the name empty.
    if (name != nullptr) std::strncpy(m_FaceName, name, sizeof m_FaceName - 1);
    m_FaceId = kFaceByName;
}

void QMCFontDesc::SetHeight(std::int16_t height) { m_Height = height <= 0 ? 12 : height; }
void QMCFontDesc::SetWidth(std::int16_t width) { m_Width = width <= 0 ? 0 : width; }
void QMCFontDesc::SetWeight(std::int16_t weight) { m_Weight = weight <= 0 ? 400 : weight; }
void QMCFontDesc::SetBold(QMCFlag bold) { m_Weight = bold ? 700 : 400; }

void QMCFontDesc::SetItalic(QMCFlag italic) {
    if (italic) m_Flags |= 1u;
    else m_Flags &= ~1u;
}

bool QMCFontDesc::operator==(const QMCFontDesc& o) const {
    // Faces are compared only when this description is in the ANSI set. For other sets they may
    // differ, but the set-id test below still requires both sides to be in the same set.
    if (m_FaceId != o.m_FaceId && m_CharSetId == 0) return false;
    if (m_Height != o.m_Height || m_Weight != o.m_Weight || ((m_Flags ^ o.m_Flags) & 1u) != 0 ||
        m_Width != o.m_Width || m_CharSetId != o.m_CharSetId)
        return false;
    // The comparison is case-sensitive, so "Arial" and "arial" become two cache entries and two
    // GDI fonts.
    if (m_FaceId == kFaceByName && m_CharSetId == 0) return std::strcmp(m_FaceName, o.m_FaceName) == 0;
    return true;
}

// ---- QMCFont -----------------------------------------------------------------

void QMCFontSelection::Restore() {
    // A null previous font means Select chose nothing, so there is nothing to put back. Clearing
    // m_DC makes a second Restore, or the destructor after it, do nothing.
    if (m_DC != nullptr && m_Previous != nullptr) plat::SelectObject(m_DC, m_Previous);
    m_DC = nullptr;
}

QMCFont::QMCFont(const QMCFontDesc& desc) : m_Desc(desc) {
    std::int32_t face = desc.GetFaceId();
    // Set id 1 forces the Symbol face and charset, whatever face id the description holds. Every
    // other set id uses the ANSI set table.
    if (desc.GetCharSetId() == 1) {
        m_CharSet = &GetSymbolCharSet();
        face = QMCFontDesc::kFaceSymbol;
    } else {
        m_CharSet = &GetAnsiCharSet();
    }
    plat::LOGFONTA lf;  // zeroed
    lf.lfHeight = desc.GetHeight();
    lf.lfWidth = desc.GetWidth();
    lf.lfWeight = desc.GetWeight();
    lf.lfItalic = desc.IsItalic() ? 1 : 0;
    auto name = [&lf](const char* n) {
        std::size_t i = 0;
        // Copying stops at LF_FACESIZE - 1 characters so that the terminating NUL still fits.
        for (; n != nullptr && n[i] != 0 && i + 1 < static_cast<std::size_t>(plat::LF_FACESIZE); ++i) lf.lfFaceName[i] = n[i];
        lf.lfFaceName[i] = 0;
    };
    switch (face) {
    case QMCFontDesc::kFaceByName:
        lf.lfCharSet = plat::DEFAULT_CHARSET;
        lf.lfPitchAndFamily = 0;
        name(desc.GetFaceName());
        break;
    case QMCFontDesc::kFaceTimes:
        lf.lfPitchAndFamily = plat::VARIABLE_PITCH | plat::FF_ROMAN;
        name("Times New Roman");
        break;
    case QMCFontDesc::kFaceArial:
        lf.lfPitchAndFamily = plat::VARIABLE_PITCH | plat::FF_SWISS;
        name("Arial");
        break;
    case QMCFontDesc::kFaceSymbol:
        lf.lfCharSet = plat::SYMBOL_CHARSET;
        lf.lfPitchAndFamily = plat::VARIABLE_PITCH | plat::FF_ROMAN;
        name("Symbol");
        break;
    case QMCFontDesc::kFaceSystem:
        lf.lfPitchAndFamily = 0;
        name("System");
        break;
    // An unknown face id leaves the face name empty and the pitch zero, which lets GDI choose the
    // face.
    default:
        break;
    }
    // If creation fails the handle stays null, and Select then keeps the DC's current font.
    m_Handle = plat::CreateFontIndirectA(&lf);
}

QMCFont::~QMCFont() {
    delete[] m_Glyphs;
    if (m_Handle != nullptr) plat::DeleteObject(m_Handle);
}

QMCFontSelection QMCFont::Select(plat::HDC dc, const QMCColour& text, const QMCColour& back,
                                 std::int32_t transparent) const {
    plat::HGDIOBJ previous = m_Handle != nullptr ? plat::SelectObject(dc, m_Handle) : nullptr;
    plat::SetTextColor(dc, text.GetPaletteRGB());
    plat::SetBkColor(dc, back.GetPaletteRGB());
    // Only values above 0 give TRANSPARENT; 0 and negative values give OPAQUE.
    plat::SetBkMode(dc, transparent > 0 ? plat::TRANSPARENT : plat::OPAQUE);
    plat::SetTextAlign(dc, plat::TA_BASELINE);
    return QMCFontSelection(dc, previous);
}

QMCGlyph* QMCFont::GetGlyph(std::uint16_t code) {
    const std::uint16_t first = m_CharSet->GetFirst();
    const std::uint16_t last = m_CharSet->GetLast();
    if (code < first || code > last) return nullptr;
    if (m_Glyphs == nullptr) {
        // The table covers first..last inclusive; for example, first 32 and last 255 give 224
        // glyphs. It is built once, on the first request. The 32-bit counter keeps the loop from
        // wrapping when last is 0xFFFF.
        m_Glyphs = new QMCGlyph[static_cast<std::size_t>(last - first) + 1];
        for (std::uint32_t c = first; c <= last; ++c) m_Glyphs[c - first].Set(this, static_cast<std::uint16_t>(c));
    }
    return &m_Glyphs[code - first];
}

QMCGlyph* QMCFont::GetDefaultGlyph() { return GetGlyph(m_CharSet->GetDefaultChar()); }

QMCGlyph* QMCFont::GetGlyphFor(std::uint16_t unicode) {
    // 0xFFFF from Map means this set has no code for the value.
    const std::uint16_t code = m_CharSet->Map(unicode);
    if (code != 0xFFFF) return GetGlyph(code);
    for (const QMCCharSetRegistry::Node* n = GetCharSetRegistry().GetHead(); n != nullptr; n = n->next) {
        if (n->set == m_CharSet) continue;
        const std::uint16_t other = n->set->Map(unicode);
        if (other == 0xFFFF) continue;
        // The same description is used with the other set's id. FindOrCreate may make and keep a
        // new font for it, so a lookup can grow the cache.
        QMCFontDesc desc = m_Desc;
        desc.SetCharSetId(n->set->GetId());
        QMCFont* font = GetFontCache().FindOrCreate(desc);
        QMCGlyph* glyph = font != nullptr ? font->GetGlyph(other) : nullptr;
        if (glyph != nullptr) return glyph;
    }
    // The default glyph is null when the set's default character lies outside first..last.
    return GetDefaultGlyph();
}

// ---- QMCFontCache ------------------------------------------------------------

QMCFontCache::QMCFontCache() { m_Default = FindOrCreate(QMCFontDesc(QMCFontDesc::kFaceTimes, 12, 400, 0)); }

QMCFontCache::~QMCFontCache() {
    // Fonts are deleted only here, when the static cache is destroyed at exit, so pointers handed
    // out stay valid until then.
    while (m_Head != nullptr) {
        Node* next = m_Head->next;
        delete m_Head->font;
        delete m_Head;
        m_Head = next;
    }
    m_Default = nullptr;
}

QMCFont* QMCFontCache::FindOrCreate(const QMCFontDesc& desc) {
    for (Node* n = m_Head; n != nullptr; n = n->next) {
        if (n->font->GetDesc() == desc) return n->font;
    }
    // A new node goes at the head, so later searches find the newest font first. The search is a
    // linear walk over every cached font.
    Node* node = new Node{m_Head, new QMCFont(desc)};
    m_Head = node;
    return node->font;
}

QMCFont* QMCFontCache::GetDefaultFont() { return m_Default; }

std::int32_t QMCFontCache::GetCount() const {
    std::int32_t n = 0;
    for (const Node* p = m_Head; p != nullptr; p = p->next) ++n;
    return n;
}

QMCFontCache& GetFontCache() {
    // The cache is built on the first call, and its constructor creates the default font at that
    // point.
    static QMCFontCache cache;
    return cache;
}

namespace {
// New ports start with the cache's default font.
const bool s_DefaultFontInstalled = [] {
    // This runs during static initialisation but only installs a lambda. The cache is therefore
    // not created until a port first asks for the default font.
    QMCGraphicsPort::s_DefaultFont = [] { return GetFontCache().GetDefaultFont(); };
    return true;
}();
}  // namespace

// ---- font changes of a graphics port -------------------------------------------

namespace {
QMCFontDesc PortDesc(const QMCGraphicsPort& port) {
    QMCFont* font = port.GetFont();
    // A port without a font starts from the default description, so a single change such as a new
    // height is applied to Times 12.
    return font != nullptr ? font->GetDesc() : GetFontCache().GetDefaultFont()->GetDesc();
}
}  // namespace

// The port holds the cache's pointer and does not own the font; shared fonts are never modified.
void QMCGraphicsPort::SetFontDesc(const QMCFontDesc& desc) { m_Font = GetFontCache().FindOrCreate(desc); }

void QMCGraphicsPort::SetFontFace(std::int32_t faceId) {
    // Each setter below copies the current description, changes one field and switches the port to
    // the matching cached font.
    QMCFontDesc d = PortDesc(*this);
    d.SetFaceId(faceId);
    SetFontDesc(d);
}

void QMCGraphicsPort::SetFontName(const char* name) {
    QMCFontDesc d = PortDesc(*this);
    d.SetFaceName(name);
    SetFontDesc(d);
}

void QMCGraphicsPort::SetFontHeight(std::int16_t height) {
    QMCFontDesc d = PortDesc(*this);
    d.SetHeight(height);
    SetFontDesc(d);
}

void QMCGraphicsPort::SetFontWidth(std::int16_t width) {
    QMCFontDesc d = PortDesc(*this);
    d.SetWidth(width);
    SetFontDesc(d);
}

void QMCGraphicsPort::SetFontWeight(std::int16_t weight) {
    QMCFontDesc d = PortDesc(*this);
    d.SetWeight(weight);
    SetFontDesc(d);
}

void QMCGraphicsPort::SetFontBold(QMCFlag bold) {
    QMCFontDesc d = PortDesc(*this);
    // SetBold replaces the weight with 700 or 400, so a weight such as 600 is lost.
    d.SetBold(bold);
    SetFontDesc(d);
}

void QMCGraphicsPort::SetFontItalic(QMCFlag italic) {
    QMCFontDesc d = PortDesc(*this);
    d.SetItalic(italic);
    SetFontDesc(d);
}
