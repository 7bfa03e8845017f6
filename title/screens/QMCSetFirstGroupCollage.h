// QMCSetFirstGroupCollage: a group collage (keyword SetFirstGroupCollage)
// that selects the first item of its list once its page has opened, so a
// list page never opens with nothing chosen.
#pragma once

#include "stage/QMCCollage.h"

class QMCSetFirstGroupCollage : public QMCGroupCollage {
public:
    QMCSetFirstGroupCollage() = default;
    ~QMCSetFirstGroupCollage() override;

    // The group's opening, then its collage selects item 0.
    QMCFlag OnOpen() override;
};
