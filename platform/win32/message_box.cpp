// Message boxes as GTK message dialogs; standard error where no display can show one.
// The platform names first: GLib defines TRUE and FALSE only where they are not defined.
#include "platform/win32/win32.h"
#include "platform/win32/window_record.h"

#include <gtk/gtk.h>

#include <cstdio>

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  const char* body = text ? text : "";
  const char* title = caption ? caption : "Error";
  if (IsHeadlessVideo() || !EnsureGtk()) {
    std::fprintf(stderr, "%s: %s\n", title, body);
    return IDOK;
  }
  GtkMessageType kind = GTK_MESSAGE_INFO;
  if ((type & MB_ICONMASK) == MB_ICONERROR) kind = GTK_MESSAGE_ERROR;
  if ((type & MB_ICONMASK) == MB_ICONWARNING) kind = GTK_MESSAGE_WARNING;
  // No owner window: the box stands on its own, above whatever else is on the screen.
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_OK, "%s", body);
  gtk_window_set_title(GTK_WINDOW(box), title);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
  return IDOK;
}
