// FindDialogResource and FindBitmapResource: the instance's resource table searched by id,
// shared by the desktop and browser dialogs. Depends on resources.h and wintypes.h.
// Limits: resources are named by integer id only.
#include <cstdint>

#include "platform/win32/resources.h"
#include "platform/win32/wintypes.h"

const DialogTemplate* FindDialogResource(HINSTANCE instance, LPCSTR name) {
  if (!instance || !name || !IS_INTRESOURCE(name)) return nullptr;
  auto id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
  for (std::size_t i = 0; i < instance->dialogCount; ++i)
    if (instance->dialogs[i].id == id) return instance->dialogs[i].templ;
  return nullptr;
}

const BitmapResource* FindBitmapResource(HINSTANCE instance, int id) {
  if (!instance) return nullptr;
  for (std::size_t i = 0; i < instance->bitmapCount; ++i)
    if (instance->bitmaps[i].id == id) return instance->bitmaps[i].bitmap;
  return nullptr;
}
