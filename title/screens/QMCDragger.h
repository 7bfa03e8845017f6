// QMCDragger (object keyword Dragger): marks the drag handle of a movable
// page. When it opens, its page window's drag area becomes the object's
// rectangle; otherwise it is an ordinary, invisible display object.
#pragma once

#include "stage/QMCDisplayObject.h"

class QMCDragger : public QMCDisplayObject {
public:
    QMCFlag OnOpen() override;
};
