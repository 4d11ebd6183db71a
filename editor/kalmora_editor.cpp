// kalmora-editor FILE: opens one file in the desktop's text editor through
// GIO, as the desktops themselves start applications: the default
// application for text/plain, or when there is none, the default one for
// the file. The window starts it and does not wait, so that nothing GIO
// does (reading every desktop entry, asking the session bus) can hold the
// window; its own life is bounded, since a session bus that accepts and
// never answers would hold GIO for minutes.
#include <gio/gio.h>
#include <signal.h>
#include <unistd.h>

#include "editor/bounded_life.h"

namespace {

constexpr unsigned kLongestLifeSeconds = 30;

bool LaunchWithTextEditor(GFile* file) {
  GAppInfo* editor = g_app_info_get_default_for_type("text/plain", FALSE);
  if (!editor) return false;
  GList files{file, nullptr, nullptr};
  GError* error = nullptr;
  bool started = g_app_info_launch(editor, &files, nullptr, &error);
  g_clear_error(&error);
  g_object_unref(editor);
  return started;
}

bool LaunchWithDefaultApplication(GFile* file) {
  gchar* uri = g_file_get_uri(file);
  GError* error = nullptr;
  bool started = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  g_clear_error(&error);
  g_free(uri);
  return started;
}

// An editor that D-Bus starts is asked by a message still queued on the
// session bus: it goes out before the helper ends.
void FlushSessionBus() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  kalmora::BoundLife(kLongestLifeSeconds);
  // The path's bytes as the file system has them, whatever their encoding.
  GFile* file = g_file_new_for_path(argv[1]);
  bool started = LaunchWithTextEditor(file) || LaunchWithDefaultApplication(file);
  g_object_unref(file);
  if (started) FlushSessionBus();
  return started ? 0 : 1;
}
