// A dialog's controls as plain records: the state the dialog procedure reads and writes
// through control messages, whether or not a user interface shows it.
#include <cstring>
#include <string>

#include "platform/win32/win32.h"
#include "platform/win32/window_record.h"

// Returns the first control with that template id; a negative id never matches and gives null, as
// a missing id does.
DialogControl* DialogRecord::Find(int id) {
  if (id < 0) return nullptr;
  for (auto& control : controls)
    if (control.item->id == id) return &control;
  return nullptr;
}

HWND CreateDialogRecord(const DialogTemplate* templ, DLGPROC proc, LPARAM param) {
  // Refuses a template that counts items but has no item array; each control keeps a pointer into
  // the template's items, so the template must outlive the record.
  if (!templ || !proc || (templ->itemCount && !templ->items)) return nullptr;
  auto* dialog = new HWND__;
  dialog->kind = HWND__::Kind::Dialog;
  dialog->dlgProc = proc;
  dialog->title = templ->caption ? templ->caption : "";
  dialog->dialog = std::make_unique<DialogRecord>();
  dialog->dialog->templ = templ;
  for (std::size_t i = 0; i < templ->itemCount; ++i) {
    DialogControl control;
    control.item = &templ->items[i];
    dialog->dialog->controls.push_back(std::move(control));
  }
  // Registered before WM_INITDIALOG so the procedure's control messages to this handle pass
  // RecordOf.
  RegisterWindowRecord(dialog);
  proc(dialog, WM_INITDIALOG, 0, param);
  return dialog;
}

namespace {

DialogRecord* RecordOf(HWND dialog) {
  if (!IsWindowRecord(dialog) || dialog->kind != HWND__::Kind::Dialog) return nullptr;
  return dialog->dialog.get();
}

bool IsComboBox(const DialogControl& control) {
  return control.item->itemClass == DialogItemClass::ComboBox;
}

bool IsCheckable(const DialogControl& control) {
  DWORD type = control.item->style & BS_TYPEMASK;
  return control.item->itemClass == DialogItemClass::Button &&
         (type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON);
}

LRESULT ComboMessage(DialogControl& control, UINT message, WPARAM wParam, LPARAM lParam) {
  auto count = static_cast<LRESULT>(control.entries.size());
  const char* text = reinterpret_cast<const char*>(lParam);
  switch (message) {
    case CB_ADDSTRING:
      if (!text) return CB_ERR;
      control.entries.emplace_back(text);
      return count;
    case CB_INSERTSTRING: {
      // wParam is read as a signed INT so -1 turns negative. With 3 entries, index 3 appends, 4
      // gives CB_ERR, and -1 appends at 3.
      auto index = static_cast<LRESULT>(static_cast<INT>(wParam));
      if (!text || index > count) return CB_ERR;
      if (index < 0) index = count;  // -1 appends
      control.entries.insert(control.entries.begin() + index, text);
      // Keeps the same entry selected: selection 2 and an insert at 1 make it 3; no selection (-1)
      // stays -1.
      if (control.selection >= index) ++control.selection;
      return index;
    }
    case CB_GETCOUNT:
      return count;
    case CB_SETCURSEL: {
      auto index = static_cast<LRESULT>(static_cast<INT>(wParam));
      // An out-of-range index also clears the selection, so CB_GETCURSEL then gives CB_ERR.
      if (index < 0 || index >= count) {
        control.selection = -1;
        return CB_ERR;
      }
      control.selection = static_cast<int>(index);
      return index;
    }
    case CB_GETCURSEL:
      return control.selection < 0 ? CB_ERR : control.selection;
    default:
      return 0;
  }
}

}  // namespace

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogRecord* record = RecordOf(dialog);
  DialogControl* control = record ? record->Find(id) : nullptr;
  // A missing dialog, an unknown id, or a message the control does not handle gives 0.
  if (!control) return 0;
  if (IsComboBox(*control)) return ComboMessage(*control, message, wParam, lParam);
  if (IsCheckable(*control)) {
    // Any wParam but BST_CHECKED unchecks; BM_SETCHECK then returns 0.
    if (message == BM_SETCHECK) control->checked = wParam == BST_CHECKED;
    if (message == BM_GETCHECK) return control->checked ? BST_CHECKED : BST_UNCHECKED;
  }
  return 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  DialogRecord* record = RecordOf(dialog);
  DialogControl* control = record ? record->Find(id) : nullptr;
  if (!control || !IsCheckable(*control)) return FALSE;
  control->checked = check == BST_CHECKED;
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  // Goes through the message path, so a missing or non-checkable control reads as 0.
  return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

// Only marks the record; DialogBoxParamA's loop sees the mark through DialogEnded and closes the
// dialog.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogRecord* record = RecordOf(dialog);
  if (!record) return FALSE;
  record->ended = true;
  record->result = result;
  return TRUE;
}

// result is written only when the dialog has ended; with a null result this just asks whether it
// ended.
bool DialogEnded(HWND dialog, INT_PTR* result) {
  DialogRecord* record = RecordOf(dialog);
  if (!record || !record->ended) return false;
  if (result) *result = record->result;
  return true;
}
