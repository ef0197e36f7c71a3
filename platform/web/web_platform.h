// What the browser build offers beyond the platform's own calls: the setup dialog as a
// form that does not block the page, and the page's start-up settings.
// Depends on win32.h. Limits: one dialog on the page at a time.
#pragma once

#include "platform/win32/win32.h"

// Shows the dialog of `templateName` as a form on the page and returns at once (a page
// cannot wait for a modal dialog: DialogBoxParamA answers -1 in the browser). `proc`
// gets WM_INITDIALOG now and WM_COMMAND for the buttons; once it calls EndDialog the form
// goes and `ended` gets the result. False when the template is unknown.
bool OpenDialogOnPage(HINSTANCE instance, LPCSTR templateName, DLGPROC proc, LPARAM param,
                      void (*ended)(INT_PTR result));

// Devices of the hardware types draw with WebGL 2 on the page's GL canvas from now on, at
// `width` x `height` pixels (at least the device's size); the reference device stays in
// software. False, with the software rasterizer and the 2D canvas chosen, where the page
// has no WebGL 2.
bool UseWebGl2(int width, int height);
// False: the WebGL back end's presents leave the canvas alone (frames nobody sees).
void SetWebGlPresentsShown(bool shown);
