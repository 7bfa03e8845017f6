// Every keyword class of the title in one place: its display objects,
// panels, pages, page object, list sources and actions.
#pragma once

// Registers the title's classes with the factories. A later registration
// replaces an earlier one, and some of the title's classes take the place
// of the stage's (the help scroll bar, the pop-up pages): call it after the
// stage's display objects, panels and pages and the media classes are in.
void RegisterTitleClasses();
