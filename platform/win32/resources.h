// Resources of a module: dialog templates (in dialog units) and 24-bit bitmaps, found
// through the module's instance handle as on the platform. Depends on wintypes.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/wintypes.h"

enum class DialogItemClass { Button, Static, ComboBox };

struct DialogItemTemplate {
  DialogItemClass itemClass;
  int id;            // -1: no id
  LPCSTR text;       // "&" marks the mnemonic; null for none
  DWORD style;       // WS_* and the class's own styles
  short x, y, cx, cy;  // dialog units
  int bitmapId;      // SS_BITMAP statics: the bitmap resource shown
};

struct DialogTemplate {
  DWORD style;
  short x, y, cx, cy;  // dialog units
  LPCSTR caption;
  LPCSTR fontName;
  int pointSize;
  const DialogItemTemplate* items;
  std::size_t itemCount;
};

struct BitmapResource {
  int width;
  int height;
  const std::uint8_t* (*bgrRows)();  // top-down rows of width*3 bytes, blue first
};

struct DialogResourceEntry {
  WORD id;
  const DialogTemplate* templ;
};

struct BitmapResourceEntry {
  WORD id;
  const BitmapResource* bitmap;
};

// The instance handle of a module is its resource table.
struct HINSTANCE__ {
  const DialogResourceEntry* dialogs;
  std::size_t dialogCount;
  const BitmapResourceEntry* bitmaps;
  std::size_t bitmapCount;
};

const DialogTemplate* FindDialogResource(HINSTANCE instance, LPCSTR name);
const BitmapResource* FindBitmapResource(HINSTANCE instance, int id);
