// QMCHotspot: the title's hotspot, made for the keywords Hotspot,
// NoCloseHotspot and NavBarHotspot (the type id tells them apart). It keeps
// the generic hotspot's definition and behaviour and adds one stored word:
// the object starts disabled when it is non-zero. It is always active (it
// answers while media play), and only while its PageCloseIfClicked flag is
// set does it take the mouse: NoCloseHotspot, NavBarHotspot and the places
// switch then show their own cursor, the others the roll-over cursor.
//
// Stored after the generic hotspot's fields: disabled (16, signed).
#pragma once

#include <cstdint>

#include "core/QMCString.h"
#include "stage/QMCBasicHotspot.h"
#include "stage/QMCDisplayObject.h"

class QMCHotspot : public QMCBasicHotspot {
public:
    QMCHotspot() = default;
    ~QMCHotspot() override = default;

    QMCFlag Create() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag OnMouseDown(const QMCPoint& point) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;
};

// QMCInclude: the object of the Include keyword. It keeps the generic
// object's definition and shows nothing; it carries a name and a word that
// stay empty and 0.
class QMCInclude : public QMCDisplayObject {
public:
    const QMCBaseString& GetName() const { return m_Name; }
    std::int16_t GetWord() const { return m_Word; }

private:
    QMCBaseString m_Name;
    std::int16_t m_Word = 0;
};

// Registers the title's display-object classes with the display-object
// factory (QMCHotspot for its three keywords, QMCInclude, then the help and option
// screens' objects). The program calls it
// after the stage's own registration.
void RegisterTitleDisplayObjects();
