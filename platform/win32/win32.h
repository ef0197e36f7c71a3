// The Windows calls the show makes, under their platform names, over SDL2 (windows, input,
// message boxes, presentation) and GTK 3 (the modal setup dialog).
// Depends on platform/win32/wintypes.h and resources.h. Limits: one thread; top-level
// windows only; dialogs come from templates in the instance's resource table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/resources.h"
#include "platform/win32/wintypes.h"

// ---- Window classes and windows ---------------------------------------------------------
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
BOOL ShowWindow(HWND window, int showCommand);
BOOL UpdateWindow(HWND window);
BOOL CloseWindow(HWND window);  // minimises, as on the platform
BOOL DestroyWindow(HWND window);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int GetSystemMetrics(int index);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HGDIOBJ GetStockObject(int object);
int ShowCursor(BOOL show);

// ---- Messages ---------------------------------------------------------------------------
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
void PostQuitMessage(int exitCode);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Time -------------------------------------------------------------------------------
// Milliseconds of a monotonic clock, wrapping at 2^32.
DWORD GetTickCount();

// ---- Message boxes and dialogs ----------------------------------------------------------
// Falls back to standard error where no box can be shown; returns IDOK.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// -1 when the dialog cannot be shown (no display, unknown template).
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// ---- Project extensions -----------------------------------------------------------------
// Replaces GetTickCount by a value the caller sets (a virtual clock for capture and tests).
void SetVirtualTickCount(DWORD tick);
void ClearVirtualTickCount();

// Makes windows without a display: SDL's dummy video driver (capture, headless tests).
// Message boxes then go to standard error. Call before the first window is created.
void UseHeadlessVideo();
bool IsHeadlessVideo();

// The dialog of `templ` without any user interface: its controls answer the control
// messages and EndDialog, and `proc` gets WM_INITDIALOG. Free it with DestroyWindow.
// DialogBoxParamA builds the same record, then shows it with GTK.
HWND CreateDialogRecord(const DialogTemplate* templ, DLGPROC proc, LPARAM param);
// Whether EndDialog ended the dialog, and with what result.
bool DialogEnded(HWND dialog, INT_PTR* result);

// Switches a window to cover its screen (the desktop's own mode, picture scaled).
void SetWindowFullscreen(HWND window, bool fullScreen);
// Refresh rate in Hz of the display the window is on; 60 where the display does not say
// (virtual displays), also for a window of no display.
int GetDisplayRefreshRate(HWND window);
// Bits per pixel of the desktop (16 or 32); 32 when unknown.
int GetDesktopBitDepth();

// Copies `src` of a width x height 0x00RRGGBB picture onto `dst` of the window's client
// area (null: the whole of each), then shows the client area scaled to the window with
// its aspect kept. What was shown before stays outside `dst`.
void PresentToWindow(HWND window, const std::uint32_t* pixels, int width, int height,
                     const RECT* src, const RECT* dst);
// How long the window's last presentation waited for the display (its refresh) rather
// than worked, in nanoseconds; 0 for a window never presented.
std::uint64_t GetLastPresentWaitNs(HWND window);
// How the window's last picture reached the screen, e.g. "scaled to 1440x1080 on the CPU
// (2 threads) in a 1920x1080 window"; "not shown" before the first.
std::string DescribeWindowPresentation(HWND window);
// The client area as last presented (0x00RRGGBB rows), for tests and screenshots; on a
// window drawn through OpenGL, what the window layer was last given (nothing the GPU drew).
bool ReadWindowPicture(HWND window, int* width, int* height, const std::uint32_t** pixels);

// ---- OpenGL on windows --------------------------------------------------------------------
// Whether top-level windows created afterwards get an OpenGL 3.3 core context: Off (the
// default), IfHardware (kept only on a graphics processor) or Always (also on a CPU
// driver such as llvmpipe). Headless video never makes one.
enum class WindowGlChoice { Off, IfHardware, Always };
void UseWindowGl(WindowGlChoice choice);
// Whether the window has its context; makes it current on this thread.
bool WindowHasGl(HWND window);
// The context's GL_RENDERER string; empty without one.
std::string WindowGlRenderer(HWND window);
// Drops the window's context: its pictures reach the screen as on any other window again.
void ReleaseWindowGl(HWND window);
// The window's size in pixels (larger than its size in points on a high-DPI screen), or
// with `coveringDisplay` the size in pixels it has once it covers its display.
void GetWindowDrawableSize(HWND window, bool coveringDisplay, int* width, int* height);
// Shows what was drawn into the window's default framebuffer, a picture of the given size
// (for the description), at most once a refresh and in step with it where the driver can.
void SwapWindowGl(HWND window, int pictureWidth, int pictureHeight);
