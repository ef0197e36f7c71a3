// Error boxes of the start-up steps.
#pragma once

// A modal box captioned "Error" with the error icon; returns when it is closed.
void ReportError(const char* text);
// Frees the audio library and the device, minimises the window so the box is not hidden
// behind it, reports, and destroys the window. The caller ends the program.
void FatalError(const char* text);
