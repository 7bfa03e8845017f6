#include "stage/QMCPlainStyles.h"

#include "graphics/QMCTextStyle.h"
#include "platform/gdi.h"
#include "stage/QMCDisplayObject.h"

QMCMeasureDC::QMCMeasureDC(QMCDisplayObject& object) : m_Object(object), m_Own(object.GetDC()) {
    m_DC = m_Own != nullptr ? m_Own : plat::GetDC(nullptr);
}

QMCMeasureDC::~QMCMeasureDC() {
    if (m_Own != nullptr) m_Object.ReleaseDC(m_Own);
    else if (m_DC != nullptr) plat::ReleaseDC(nullptr, m_DC);
}

QMCTextStyle& PlainTextStyle() {
    static QMCTextStyle* style = [] {
        auto* s = new QMCTextStyle();
        s->m_FaceName = "Sans Serif";
        s->m_Size = 280;
        s->m_TextColour = QMCColour(0, 0, 0);
        s->m_HighlightTextColour = QMCColour(255, 255, 255);
        s->m_HighlightBackColour = QMCColour(0, 0, 128);
        s->m_TransparentBack = 1;
        s->m_GdiFallback = 1;
        return s;
    }();
    return *style;
}

QMCParagraphStyle& PlainParagraphStyle() {
    static QMCParagraphStyle* style = [] {
        auto* p = new QMCParagraphStyle();
        p->SetTextStyle(&PlainTextStyle());
        return p;
    }();
    return *style;
}
