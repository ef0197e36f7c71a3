// Message boxes on the page: the text and caption in a box over the page, with an OK
// button that takes the page back to its start; standard error as well, for logs and
// tests. Depends on emscripten.h and the page's script (Module.page.showMessage).
// Limits: the box does not block (a page cannot wait); the program carries on as after
// the user's OK, which is how every caller in the show treats it.
#include <emscripten.h>

#include <cstdio>

#include "platform/win32/win32.h"

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  const char* shownText = text ? text : "";
  const char* shownCaption = caption ? caption : "";
  std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
  EM_ASM({ Module.page.showMessage(UTF8ToString($0), UTF8ToString($1), $2); }, shownCaption,
         shownText, static_cast<int>(type & MB_ICONMASK));
  return IDOK;
}
