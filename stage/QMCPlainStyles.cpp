/*
 * Lends a measuring DC for one scope: the object's own, else the screen's, each released the way
 * taken.
 */
#include "stage/QMCPlainStyles.h"

#include "platform/gdi.h"
#include "stage/QMCDisplayObject.h"

QMCMeasureDC::QMCMeasureDC(QMCDisplayObject& object) : m_Object(object), m_Own(object.GetDC()) {
    m_DC = m_Own != nullptr ? m_Own : plat::GetDC(nullptr);
}

QMCMeasureDC::~QMCMeasureDC() {
    if (m_Own != nullptr) m_Object.ReleaseDC(m_Own);
    else if (m_DC != nullptr) plat::ReleaseDC(nullptr, m_DC);
}
