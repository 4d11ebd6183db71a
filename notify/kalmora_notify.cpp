// kalmora-notify SUMMARY BODY OPEN...: shows one desktop notification
// through the freedesktop notification service on the session bus, with
// GIO's GDBus, for `kalmora --notify`, which composes it and keeps the
// command itself free of the bus. Where the service offers actions, the
// notification carries "Otevřít Kalmoru", and the helper waits, bounded,
// until it is chosen (then starts the command line OPEN... detached) or the
// notification is closed. Writes "sent" on its standard output once the
// notification is shown. Every step is bounded, whatever the bus does; an
// error is one Czech line on standard error, status 1.
#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/bounded_life.h"

namespace {

constexpr guint kConnectSeconds = 10;
constexpr int kCallMilliseconds = 10000;
// How long the notification's action is waited for; a server that keeps
// notifications for later may still send it, which then opens nothing.
constexpr guint kActionWaitSeconds = 300;
constexpr unsigned kLongestLifeSeconds =
    kConnectSeconds + 3 * kCallMilliseconds / 1000 + kActionWaitSeconds + 30;

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

int Fail(const std::string& message) {
  std::fprintf(stderr, "kalmora: oznámení nelze poslat: %s\n", message.c_str());
  return 1;
}

// The session bus's address: the environment's, or the user's bus in
// $XDG_RUNTIME_DIR where a user manager runs one. Never an X11 autolaunch,
// which would start a bus of its own.
std::string SessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return "";
  std::string socket = std::string(runtime) + "/bus";
  struct stat status {};
  if (::stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return "";
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

struct TWait {
  GMainLoop* loop = nullptr;
  bool timedOut = false;
};

gboolean OnTimeout(gpointer data) {
  auto* wait = static_cast<TWait*>(data);
  wait->timedOut = true;
  g_main_loop_quit(wait->loop);
  return G_SOURCE_REMOVE;
}

// Runs the loop until something quits it, or for `seconds`; whether it
// ran out of time.
bool RunBounded(GMainLoop* loop, guint seconds) {
  TWait wait{loop, false};
  guint timer = g_timeout_add_seconds(seconds, OnTimeout, &wait);
  g_main_loop_run(loop);
  if (!wait.timedOut) g_source_remove(timer);
  return wait.timedOut;
}

struct TConnecting {
  GMainLoop* loop;
  GDBusConnection* bus = nullptr;
  GError* error = nullptr;
};

void OnConnected(GObject*, GAsyncResult* result, gpointer data) {
  auto* connecting = static_cast<TConnecting*>(data);
  connecting->bus = g_dbus_connection_new_for_address_finish(result, &connecting->error);
  g_main_loop_quit(connecting->loop);
}

// The connection is made apart from the main thread's waiting, so that a
// bus that takes the connection and never answers only runs out the time.
GDBusConnection* Connect(const std::string& address, GMainLoop* loop, std::string& why) {
  auto* connecting = new TConnecting{loop};  // outlives a timeout, for the late callback
  g_dbus_connection_new_for_address(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, OnConnected, connecting);
  if (RunBounded(loop, kConnectSeconds)) {
    why = "sběrnice sezení (D-Bus) neodpovídá";
    return nullptr;
  }
  if (!connecting->bus) {
    why =
        std::string("ke sběrnici sezení (D-Bus) se nelze připojit: ") + connecting->error->message;
    g_clear_error(&connecting->error);
  }
  GDBusConnection* bus = connecting->bus;
  delete connecting;
  return bus;
}

std::string CallError(GError* error) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return "služba oznámení neodpovídá";
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
    return "na sběrnici sezení není služba oznámení (org.freedesktop.Notifications)";
  return std::string("služba oznámení odpověděla chybou: ") + error->message;
}

struct TCapabilities {
  bool actions = false;
  bool bodyMarkup = false;
};

bool AskCapabilities(GDBusConnection* bus, TCapabilities& capabilities, std::string& why) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kService, kPath, kService, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, kCallMilliseconds, nullptr, &error);
  if (!reply) {
    why = CallError(error);
    g_error_free(error);
    return false;
  }
  GVariantIter* names = nullptr;
  g_variant_get(reply, "(as)", &names);
  for (const gchar* name = nullptr; g_variant_iter_next(names, "&s", &name);) {
    capabilities.actions |= g_str_equal(name, "actions");
    capabilities.bodyMarkup |= g_str_equal(name, "body-markup");
  }
  g_variant_iter_free(names);
  g_variant_unref(reply);
  return true;
}

bool Notify(GDBusConnection* bus, const TCapabilities& capabilities, const char* summary,
            const char* body, guint32& id, std::string& why) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (capabilities.actions) {
    // "default" is a click on the notification; "open" the button servers draw.
    for (const char* key : {"default", "open"}) {
      g_variant_builder_add(&actions, "s", key);
      g_variant_builder_add(&actions, "s", "Otevřít Kalmoru");
    }
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string("cz.kalmora.Kalmora"));
  // A server that reads markup in the body would take a note's & or < for it.
  gchar* text = capabilities.bodyMarkup ? g_markup_escape_text(body, -1) : g_strdup(body);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kService, kPath, kService, "Notify",
      g_variant_new("(susssasa{sv}i)", "Kalmora", 0u, "kalmora", summary, text, &actions, &hints,
                    -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallMilliseconds, nullptr, &error);
  g_free(text);
  if (!reply) {
    why = CallError(error);
    g_error_free(error);
    return false;
  }
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  return true;
}

// Tells `kalmora --notify` that the notification is shown, and lets go of
// its pipe, so that it need not wait for the action.
void TellSent() {
  std::fputs("sent\n", stdout);
  std::fflush(stdout);
  FILE* nothing = std::freopen("/dev/null", "w", stdout);
  (void)nothing;
}

struct TAnswer {
  GMainLoop* loop;
  guint32 id = 0;
  bool open = false;
};

void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
              GVariant* parameters, gpointer data) {
  auto* answer = static_cast<TAnswer*>(data);
  guint32 id = 0;
  if (g_str_equal(signal, "ActionInvoked") &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    const gchar* key = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &key);
    if (id != answer->id) return;
    answer->open = g_str_equal(key, "default") || g_str_equal(key, "open");
  } else if (g_str_equal(signal, "NotificationClosed") &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    g_variant_get(parameters, "(uu)", &id, nullptr);
    if (id != answer->id) return;
  } else {
    return;
  }
  g_main_loop_quit(answer->loop);
}

// The window, started apart from this helper, which ends now.
void StartDetached(char** open) {
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, open, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
    std::fprintf(stderr, "kalmora: Kalmoru nelze otevřít: %s\n", error->message);
    g_error_free(error);
  }
}

// Sends the notification on `bus` and waits for its action, where the
// server offers actions; the connection is the caller's to close.
int NotifyOn(GDBusConnection* bus, GMainLoop* loop, char** argv) {
  std::string why;
  TCapabilities capabilities;
  if (!AskCapabilities(bus, capabilities, why)) return Fail(why);
  // Subscribed first: the signals wait in the queue until the loop runs.
  TAnswer answer{loop};
  guint subscription =
      g_dbus_connection_signal_subscribe(bus, kService, kService, nullptr, kPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, OnSignal, &answer, nullptr);
  bool sent = Notify(bus, capabilities, argv[1], argv[2], answer.id, why);
  if (sent) {
    TellSent();
    if (capabilities.actions) {
      RunBounded(loop, kActionWaitSeconds);
      if (answer.open) StartDetached(argv + 3);
    }
  }
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  return sent ? 0 : Fail(why);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  kalmora::BoundLife(kLongestLifeSeconds);
  std::string address = SessionBusAddress();
  if (address.empty()) return Fail("sezení nemá sběrnici D-Bus (DBUS_SESSION_BUS_ADDRESS)");
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::string why;
  GDBusConnection* bus = Connect(address, loop, why);
  int status = bus ? NotifyOn(bus, loop, argv) : Fail(why);
  if (bus) g_object_unref(bus);
  g_main_loop_unref(loop);
  return status;
}
