// Dialog templates in the program's own text form (resources/dialogs/*.dlg,
// compiled into the resource pack as RT_DIALOG resources).
//
//   # a comment
//   DIALOG width height [x y] "Caption" [caption] [sysmenu] [modalframe] [center]
//   STATIC   id x y width height "text" [center] [right] [noprefix]
//   ICON     id x y width height iconId
//   BUTTON   id x y width height "text" [default]
//   EDIT     id x y width height "text"
//   LISTBOX  id x y width height [ownerdraw] [notify] [sort] [hidden]
//   COMBOBOX id x y width height [ownerdraw] [sort] [hidden]
//
// Sizes and positions are pixels; controls are placed in the dialog's
// client area; the dialog's width and height are its client size. Texts
// use C escapes (\n, \", \\). Every control is visible and enabled unless
// marked hidden; ids may be -1 for controls nobody addresses.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

namespace plat {

struct DialogItemTemplate {
    std::string className;  // "Static", "Button", "Edit", "ListBox", "ComboBox"
    int id = 0;
    RECT rect;              // client coordinates of the dialog
    DWORD style = 0;
    std::string text;
};

struct DialogTemplate {
    std::string caption;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool hasPosition = false;
    DWORD style = 0;
    std::vector<DialogItemTemplate> items;
};

// Parses a template; false (with a line-numbered reason) for bad input.
bool ParseDialogTemplate(const char* text, std::size_t size, DialogTemplate* out, std::string* error);
// Finds and parses an RT_DIALOG resource by name or number.
bool LoadDialogTemplate(LPCSTR name, DialogTemplate* out, std::string* error);

}  // namespace plat
