// Dialogs as HTML forms on the page, laid out from their templates: dialog units become
// CSS pixels by the template font's base units (6 x 13 for 8-point type), controls keep
// template order for Tab, "&" marks the access key, Enter presses the default button,
// Escape sends IDCANCEL. The form's controls are the dialog's state: the control
// messages read and write them. Depends on emscripten.h, web_window.h and the page's
// script (Module.page.dialog*). Limits: buttons, check boxes, radio buttons, group boxes,
// text and bitmap statics, and drop-down lists; radio buttons group between WS_GROUP marks;
// dialogs without a user interface (CreateDialogRecord, for tests) are the desktop's only.
#include <emscripten.h>

#include <vector>

#include "platform/web/web_platform.h"
#include "platform/web/web_window.h"

namespace {

HWND openDialog = nullptr;

enum class Kind { Push = 0, Default = 1, Check = 2, Radio = 3, GroupBox = 4, Text = 5, Bitmap = 6, List = 7 };

Kind KindOf(const DialogItemTemplate& item) {
  switch (item.itemClass) {
    case DialogItemClass::ComboBox:
      return Kind::List;
    case DialogItemClass::Static:
      return (item.style & 0x1F) == SS_BITMAP ? Kind::Bitmap : Kind::Text;  // 0x1F: the static types
    case DialogItemClass::Button:
      break;
  }
  switch (item.style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: return Kind::Default;
    case BS_AUTOCHECKBOX: return Kind::Check;
    case BS_AUTORADIOBUTTON: return Kind::Radio;
    case BS_GROUPBOX: return Kind::GroupBox;
    default: return Kind::Push;
  }
}

bool IsOpenDialog(HWND dialog) {
  return dialog && dialog == openDialog && IsWindowRecord(dialog);
}

// The bitmap's top-down BGR rows as RGBA for the page; empty when it has none.
std::vector<std::uint8_t> BitmapRgba(const BitmapResource* bitmap) {
  std::vector<std::uint8_t> rgba;
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || !bitmap->bgrRows) return rgba;
  const std::uint8_t* bgr = bitmap->bgrRows();
  if (!bgr) return rgba;
  const std::size_t count = static_cast<std::size_t>(bitmap->width) * bitmap->height;
  rgba.resize(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    rgba[4 * i + 0] = bgr[3 * i + 2];
    rgba[4 * i + 1] = bgr[3 * i + 1];
    rgba[4 * i + 2] = bgr[3 * i + 0];
    rgba[4 * i + 3] = 255;
  }
  return rgba;
}

void CloseDialog(HWND dialog) {
  EM_ASM({ Module.page.dialogClose(); });
  ForgetWindowRecord(dialog);
  if (openDialog == dialog) openDialog = nullptr;
  auto ended = dialog->dialogEnded;
  const INT_PTR result = dialog->dialogResult;
  delete dialog;
  if (ended) ended(result);
}

}  // namespace

bool OpenDialogOnPage(HINSTANCE instance, LPCSTR templateName, DLGPROC proc, LPARAM param,
                      void (*ended)(INT_PTR result)) {
  const DialogTemplate* templ = FindDialogResource(instance, templateName);
  if (!templ || !proc || (templ->itemCount && !templ->items) || openDialog) return false;
  auto* dialog = new HWND__;
  dialog->kind = HWND__::Kind::Dialog;
  dialog->dlgProc = proc;
  dialog->dialogEnded = ended;
  RegisterWindowRecord(dialog);
  openDialog = dialog;

  EM_ASM({ Module.page.dialogBegin($0, UTF8ToString($1), $2, $3); }, dialog,
         templ->caption ? templ->caption : "", templ->cx, templ->cy);
  int group = 0;
  for (std::size_t i = 0; i < templ->itemCount; ++i) {
    const DialogItemTemplate& item = templ->items[i];
    if (item.style & WS_GROUP) ++group;
    const Kind kind = KindOf(item);
    std::vector<std::uint8_t> rgba;
    int bitmapWidth = 0, bitmapHeight = 0;
    if (kind == Kind::Bitmap) {
      const BitmapResource* bitmap = FindBitmapResource(instance, item.bitmapId);
      rgba = BitmapRgba(bitmap);
      if (!rgba.empty()) {
        bitmapWidth = bitmap->width;
        bitmapHeight = bitmap->height;
      }
    }
    EM_ASM({
      Module.page.dialogAddControl({kind: $0, id: $1, text: UTF8ToString($2), x: $3, y: $4,
        cx: $5, cy: $6, group: $7, tabStop: $8, bitmap: $9, bitmapWidth: $10,
        bitmapHeight: $11, align: $12});
    }, static_cast<int>(kind), item.id, item.text ? item.text : "", item.x, item.y, item.cx,
       item.cy, group, (item.style & WS_TABSTOP) ? 1 : 0, rgba.empty() ? nullptr : rgba.data(),
       bitmapWidth, bitmapHeight, static_cast<int>(item.style & 3));  // left, centre, right
  }
  proc(dialog, WM_INITDIALOG, 0, param);
  EM_ASM({ Module.page.dialogShow(); });
  if (dialog->ended) CloseDialog(dialog);  // ended already in WM_INITDIALOG
  return true;
}

// A page cannot wait for a modal dialog: -1, "cannot be shown", as the platform answers
// where it has no display. The page opens its dialogs with OpenDialogOnPage.
INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) { return -1; }

BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (!IsOpenDialog(dialog)) return FALSE;
  dialog->ended = true;
  dialog->dialogResult = result;
  return TRUE;
}

bool DialogEnded(HWND dialog, INT_PTR* result) {
  if (!IsOpenDialog(dialog) || !dialog->ended) return false;
  if (result) *result = dialog->dialogResult;
  return true;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsOpenDialog(dialog)) return 0;
  const char* text = reinterpret_cast<const char*>(lParam);
  switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      if (!text) return CB_ERR;
      const int index = message == CB_ADDSTRING ? -1 : static_cast<INT>(wParam);
      return EM_ASM_INT({ return Module.page.dialogListInsert($0, $1, UTF8ToString($2)); }, id,
                        index, text);
    }
    case CB_GETCOUNT:
      return EM_ASM_INT({ return Module.page.dialogListCount($0); }, id);
    case CB_SETCURSEL:
      return EM_ASM_INT({ return Module.page.dialogListSelect($0, $1); }, id,
                        static_cast<INT>(wParam));
    case CB_GETCURSEL:
      return EM_ASM_INT({ return Module.page.dialogListSelection($0); }, id);
    case BM_SETCHECK:
      EM_ASM({ Module.page.dialogCheck($0, $1); }, id, wParam == BST_CHECKED ? 1 : 0);
      return 0;
    case BM_GETCHECK:
      return EM_ASM_INT({ return Module.page.dialogChecked($0); }, id) == 1 ? BST_CHECKED
                                                                             : BST_UNCHECKED;
    default:
      return 0;
  }
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  if (!IsOpenDialog(dialog)) return FALSE;
  // -1: no check box or radio button of that id.
  return EM_ASM_INT({ return Module.page.dialogCheck($0, $1); }, id,
                    check == BST_CHECKED ? 1 : 0) >= 0
             ? TRUE
             : FALSE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

// The page calls this when a button of the form is pressed (Enter: the default button,
// Escape: IDCANCEL).
extern "C" EMSCRIPTEN_KEEPALIVE void KelvarinDialogCommand(HWND dialog, int id) {
  if (!IsOpenDialog(dialog)) return;
  SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(id)), 0);
  if (dialog->ended) CloseDialog(dialog);
}
