// QMCHotspot: the title's hotspot, made for the keywords Hotspot,
// NoCloseHotspot and NavBarHotspot (the type id tells them apart). It keeps
// the generic hotspot's definition and behaviour and adds one stored word:
// the object starts disabled when it is non-zero.
//
// Stored after the generic hotspot's fields: disabled (16, signed).
#pragma once

#include "stage/QMCBasicHotspot.h"

class QMCHotspot : public QMCBasicHotspot {
public:
    QMCHotspot() = default;
    ~QMCHotspot() override = default;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
};

// Registers the title's display-object classes with the display-object
// factory (QMCHotspot for its three keywords, then the help and option
// screens' objects). The program calls it
// after the stage's own registration.
void RegisterTitleDisplayObjects();
