// Modal dialogs shown with GTK 3, laid out from their template: dialog units become
// pixels by the template font's base units, controls keep template order for Tab, "&"
// marks mnemonics, Enter presses the default button, Escape and the close box send
// IDCANCEL. The dialog record stays the state the dialog procedure sees.
// The platform names first: GLib defines TRUE and FALSE as macros only where they are
// not defined yet.
#include "platform/win32/win32.h"
#include "platform/win32/window_record.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

// Base units of an 8-point dialog font: 4 horizontal and 8 vertical dialog units make
// this many pixels.
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;
// Integer division truncates: 50 units wide gives 50*6/4 = 75 pixels, and 10 units high gives
// 10*13/8 = 16 pixels (16.25 cut down).
int PixelsX(int units) { return units * kBaseX / 4; }
int PixelsY(int units) { return units * kBaseY / 8; }

// "&RUN" -> "_RUN", "&&" -> "&", "_" -> "__".
std::string MnemonicText(LPCSTR text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '&') {
      if (p[1] == '&') {
        out += '&';
        ++p;
      } else {
        out += '_';
      }
    } else if (*p == '_') {
      out += "__";
    } else {
      out += *p;
    }
  }
  return out;
}

// Used where no mnemonic is shown (labels and group frames): a single "&" is dropped and "&&"
// keeps one "&"; a trailing "&" is dropped too.
std::string PlainText(LPCSTR text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '&' && p[1] != '&') continue;
    if (*p == '&') ++p;
    out += *p;
  }
  return out;
}

// Per-dialog state the signal handlers share: the record they send commands to, the window, the
// nested loop they quit, and the push button Enter falls back to. It lives on DialogBoxParamA's
// stack, so the window is destroyed before that call returns.
struct Shown {
  HWND dialog;
  GtkWidget* window;
  GMainLoop* loop;
  GtkWidget* defaultButton = nullptr;
};

// The loop is quit only if the procedure called EndDialog, so a procedure that ignores a command,
// IDCANCEL included, keeps the dialog open.
void Command(Shown* shown, int id) {
  SendMessageA(shown->dialog, WM_COMMAND, static_cast<WPARAM>(id), 0);
  if (DialogEnded(shown->dialog, nullptr)) g_main_loop_quit(shown->loop);
}

// Ties a widget's signal to its control record; DialogBoxParamA deletes these once the widgets are
// gone.
struct ControlLink {
  Shown* shown;
  DialogControl* control;
};

void OnClicked(GtkButton*, gpointer data) {
  auto* link = static_cast<ControlLink*>(data);
  Command(link->shown, link->control->item->id);
}

// Only the record's checked flag changes and no message reaches the procedure. In a radio group
// GTK emits "toggled" on the button going off as well as the one going on, so both records stay in
// step.
void OnToggled(GtkToggleButton* button, gpointer data) {
  auto* link = static_cast<ControlLink*>(data);
  link->control->checked = gtk_toggle_button_get_active(button);
}

// GTK gives -1 when nothing is chosen, the same value the record uses for no selection.
void OnComboChanged(GtkComboBox* combo, gpointer data) {
  auto* link = static_cast<ControlLink*>(data);
  link->control->selection = gtk_combo_box_get_active(combo);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  Command(static_cast<Shown*>(data), IDCANCEL);
  return TRUE;  // the dialog procedure decides; EndDialog closes it
}

// TRUE consumes the key; FALSE leaves it to GTK, which handles Tab, arrows and mnemonics.
gboolean OnKey(GtkWidget* window, GdkEventKey* event, gpointer data) {
  auto* shown = static_cast<Shown*>(data);
  if (event->keyval == GDK_KEY_Escape) {
    Command(shown, IDCANCEL);
    return TRUE;
  }
  if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
    // A focused push button takes Enter itself; anywhere else it presses the default one.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    // Check and radio buttons are toggle buttons, so Enter while one has the focus still presses
    // the default button.
    if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return FALSE;
    if (shown->defaultButton) {
      gtk_widget_activate(shown->defaultButton);
      return TRUE;
    }
  }
  return FALSE;
}

// Added for the whole screen while a dialog runs; it trims padding and minimum heights so widgets
// fit the small template sizes.
const char kStyle[] =
    "* { font-family: Sans; font-size: 8pt; }"
    "button, combobox button { padding: 0 6px; min-height: 0; }"
    "checkbutton, radiobutton { padding: 0; min-height: 0; }"
    "frame > border { border-radius: 0; }";

// Returns null when the bitmap or its pixel rows are missing, and the control is then left out of
// the dialog.
GtkWidget* MakeBanner(HINSTANCE instance, const DialogItemTemplate& item) {
  const BitmapResource* bitmap = FindBitmapResource(instance, item.bitmapId);
  const std::uint8_t* bgr = bitmap ? bitmap->bgrRows() : nullptr;
  if (!bgr) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, bitmap->width, bitmap->height);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < bitmap->height; ++y)
    for (int x = 0; x < bitmap->width; ++x) {
      // The source is read as tightly packed 3-byte pixels, width*3 bytes a row, while pixbuf rows
      // follow GDK's stride, which may be padded; bytes are swapped from B,G,R to R,G,B.
      const std::uint8_t* in = bgr + (static_cast<size_t>(y) * bitmap->width + x) * 3;
      guchar* out = pixels + y * stride + x * 3;
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
  // The image keeps its own reference to the pixbuf, so this one is dropped.
  g_object_unref(pixbuf);
  GtkWidget* frame = gtk_frame_new(nullptr);
  if (item.style & SS_SUNKEN) gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(frame), image);
  return frame;
}

// Builds one control's widget and connects its signal. radioGroup carries the current GTK radio
// group between calls; the caller resets it. Returns null for a banner without a bitmap.
GtkWidget* MakeControl(HINSTANCE instance, Shown* shown, DialogControl& control,
                       GSList** radioGroup, std::vector<ControlLink*>& links) {
  const DialogItemTemplate& item = *control.item;
  // Made before the switch, even for a control that gets no widget, and kept in links so every one
  // is deleted later.
  auto* link = new ControlLink{shown, &control};
  links.push_back(link);
  GtkWidget* widget = nullptr;
  switch (item.itemClass) {
    case DialogItemClass::Button: {
      DWORD type = item.style & BS_TYPEMASK;
      if (type == BS_GROUPBOX) {
        // A missing or empty caption passes null, so the frame gets no label widget.
        widget = gtk_frame_new(item.text && *item.text ? PlainText(item.text).c_str() : nullptr);
      } else if (type == BS_AUTORADIOBUTTON) {
        // Each radio button joins the group of the one made before it, so consecutive buttons form
        // one exclusive set until WS_GROUP resets it.
        widget = gtk_radio_button_new_with_mnemonic(*radioGroup, MnemonicText(item.text).c_str());
        *radioGroup = gtk_radio_button_get_group(GTK_RADIO_BUTTON(widget));
        // Set before the handler is connected, so the initial state from WM_INITDIALOG is not
        // echoed back into the record.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), control.checked);
        g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), link);
      } else if (type == BS_AUTOCHECKBOX) {
        widget = gtk_check_button_new_with_mnemonic(MnemonicText(item.text).c_str());
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), control.checked);
        g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), link);
      } else {
        widget = gtk_button_new_with_mnemonic(MnemonicText(item.text).c_str());
        g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), link);
        // With several BS_DEFPUSHBUTTON items, the last in template order becomes the default.
        if (type == BS_DEFPUSHBUTTON) {
          gtk_widget_set_can_default(widget, TRUE);
          shown->defaultButton = widget;
        }
      }
      break;
    }
    case DialogItemClass::Static:
      if ((item.style & SS_TYPEMASK) == SS_BITMAP) {
        widget = MakeBanner(instance, item);
      } else {
        widget = gtk_label_new(PlainText(item.text).c_str());
        gtk_label_set_xalign(GTK_LABEL(widget), (item.style & SS_RIGHT) ? 1.0f : 0.0f);
      }
      break;
    case DialogItemClass::ComboBox: {
      widget = gtk_combo_box_text_new();
      for (const auto& entry : control.entries)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), entry.c_str());
      // A selection of -1 leaves the box empty; as with toggles, it is set before "changed" is
      // connected.
      gtk_combo_box_set_active(GTK_COMBO_BOX(widget), control.selection);
      g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), link);
      break;
    }
  }
  if (!widget) return nullptr;
  // A drop-down list's template height includes its open list; the closed box is one line.
  int height = item.itemClass == DialogItemClass::ComboBox ? 14 : item.cy;
  // For example a combo box 60 units wide is requested as 90 by 22 pixels (60*6/4, 14*13/8).
  gtk_widget_set_size_request(widget, PixelsX(item.cx), PixelsY(height));
  // Radio buttons take focus even without WS_TABSTOP, so the other buttons of a group can be
  // reached; the Tab chain itself holds only WS_TABSTOP controls.
  gtk_widget_set_can_focus(widget, (item.style & WS_TABSTOP) != 0 ||
                                       (item.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON);
  return widget;
}

}  // namespace

// gtk_init_check is tried once and the outcome kept: 1 ready, -1 refused or headless; a failure is
// never retried.
bool EnsureGtk() {
  static int state = 0;
  if (state == 0) state = !IsHeadlessVideo() && gtk_init_check(nullptr, nullptr) ? 1 : -1;
  return state == 1;
}

// Returns -1 when the template, procedure or GTK is missing, otherwise the value given to
// EndDialog; the parent handle is ignored.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND, DLGPROC proc,
                        LPARAM param) {
  const DialogTemplate* templ = FindDialogResource(instance, templateName);
  if (!templ || !proc || !EnsureGtk()) return -1;
  // WM_INITDIALOG runs in here, before any widget exists, so the widgets take their first checks
  // and selections from the record.
  HWND dialog = CreateDialogRecord(templ, proc, param);
  if (!dialog) return -1;

  Shown shown{dialog, gtk_window_new(GTK_WINDOW_TOPLEVEL), g_main_loop_new(nullptr, FALSE)};
  GtkWindow* window = GTK_WINDOW(shown.window);
  gtk_window_set_title(window, templ->caption ? templ->caption : "");
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  if (templ->style & DS_CENTER) gtk_window_set_position(window, GTK_WIN_POS_CENTER);

  // A screen-wide provider also styles other GTK windows until it is removed after the dialog
  // closes.
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, PixelsX(templ->cx), PixelsY(templ->cy));
  gtk_container_add(GTK_CONTAINER(window), fixed);

  std::vector<ControlLink*> links;
  GList* tabOrder = nullptr;
  GSList* radioGroup = nullptr;
  // Controls go to absolute pixel positions in a fixed container, in template order, which is also
  // the Tab order.
  for (auto& control : dialog->dialog->controls) {
    // WS_GROUP starts a new radio group, as the dialog manager reads the template.
    if (control.item->style & WS_GROUP) radioGroup = nullptr;
    GtkWidget* widget = MakeControl(instance, &shown, control, &radioGroup, links);
    // A control with no widget is left out of layout and Tab order, but its record still answers
    // control messages.
    if (!widget) continue;
    gtk_fixed_put(GTK_FIXED(fixed), widget, PixelsX(control.item->x), PixelsY(control.item->y));
    if (control.item->style & WS_TABSTOP) tabOrder = g_list_append(tabOrder, widget);
  }
  // The focus chain call is deprecated in GTK 3; the warning is silenced just around it.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(fixed), tabOrder);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(tabOrder);
  // grab_default works because can_default was set when the button was made.
  if (shown.defaultButton) gtk_widget_grab_default(shown.defaultButton);

  g_signal_connect(shown.window, "delete-event", G_CALLBACK(OnDelete), &shown);
  g_signal_connect(shown.window, "key-press-event", G_CALLBACK(OnKey), &shown);
  gtk_widget_show_all(shown.window);
  // No control takes the focus first; Enter then goes to the default button.
  gtk_window_set_focus(window, nullptr);
  gtk_window_present(window);

  // The procedure may have ended the dialog during WM_INITDIALOG; the loop then never runs.
  if (!DialogEnded(dialog, nullptr)) g_main_loop_run(shown.loop);

  INT_PTR result = -1;
  DialogEnded(dialog, &result);
  // Pending events are drained after the window goes, so its destruction finishes before the style
  // provider and loop are released.
  gtk_widget_destroy(shown.window);
  while (gtk_events_pending()) gtk_main_iteration();
  gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css));
  g_object_unref(css);
  g_main_loop_unref(shown.loop);
  // Freed only after the widgets whose signals pointed at them are destroyed.
  for (auto* link : links) delete link;
  DestroyWindow(dialog);
  return result;
}
