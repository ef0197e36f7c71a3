// What a window handle points at: a top-level SDL window or a dialog's control record.
// Private to platform/win32.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/present_pacer.h"
#include "platform/win32/resources.h"
#include "platform/win32/surface_presenter.h"
#include "platform/win32/window_list.h"
#include "platform/win32/window_procedures.h"
#include "platform/win32/wintypes.h"

struct DialogControl {
  const DialogItemTemplate* item = nullptr;
  bool checked = false;
  std::vector<std::string> entries;  // combo box list
  int selection = -1;                // combo box current selection, -1 none
};

struct DialogRecord {
  const DialogTemplate* templ = nullptr;
  std::vector<DialogControl> controls;  // in template order
  bool ended = false;
  INT_PTR result = 0;
  DialogControl* Find(int id);
};

struct HWND__ : WindowProcedures {
  SDL_Window* sdl = nullptr;
  std::string title;
  int width = 0, height = 0;         // client area
  std::vector<std::uint32_t> picture;  // the client area as last presented (0x00RRGGBB)
  // How pictures reach the screen, chosen once: an SDL renderer where it draws on a
  // graphics processor (it scales for free and waits for the refresh), otherwise the
  // window's surface, scaled into on the CPU by `surfacePresenter`; or, for a window with
  // an OpenGL context (`gl`), whoever draws into it, the window layer only swapping.
  enum class Presenter { Undecided, Renderer, Surface, Gl } presenter = Presenter::Undecided;
  SDL_GLContext gl = nullptr;
  std::string glRenderer;  // the driver's GL_RENDERER string
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::unique_ptr<SurfacePresenter> surfacePresenter;
  // Whether the display server holds the black around the picture on the surface: not
  // after an expose or a change of size, when the whole surface goes again.
  bool surroundShown = false;
  std::unique_ptr<PresentPacer> pacer;  // made with the presenter, for its display's rate
  // The last presentation: where the picture went and how long it waited for the display.
  SDL_Rect shownRect{0, 0, 0, 0};
  int outputWidth = 0, outputHeight = 0;
  std::uint64_t lastWaitNs = 0;
  std::unique_ptr<DialogRecord> dialog;
};

// Brings up GTK once; false where no display can be opened or video is headless.
bool EnsureGtk();
// Brings up SDL's video subsystem once; false where no display can be opened.
bool EnsureSdlVideo();
// The window of an SDL window id, or null.
HWND FindWindowOfSdlId(Uint32 id);
// Chooses how the window shows pictures and makes what that needs, once; false where SDL
// can do neither.
bool EnsureWindowPresenter(HWND window);
// Whether windows are made with OpenGL (UseWindowGl, not headless).
bool WindowsWantGl();
// Gives a window made with OpenGL its context where the choice of UseWindowGl allows.
void MakeWindowGlContext(HWND window);
// Shows the window's picture (aspect kept, black around it).
void RedrawWindowPicture(HWND window);
// Returns once the window's last picture is with the display server: before anything
// changes the window or its surface.
void FinishPresenting(HWND window);
// Maps an SDL key to a virtual-key code; 0 when it has none.
BYTE VirtualKeyOf(SDL_Keycode key);
