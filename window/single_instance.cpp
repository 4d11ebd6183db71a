#include "window/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

namespace kalmora {
namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A start asks under the folder's lock; one that waits for it waits for
// the holder's question too, so its bound is the longer one.
constexpr auto kAnswerBound = 3s;
constexpr auto kLockBound = kAnswerBound + 2s;
constexpr std::string_view kAnswer = "raised\n";
// A start says "raise", with the activation token that its launcher gave it
// (Wayland lets a window take the focus only with one), and a line end.
constexpr std::string_view kRequest = "raise";
constexpr std::size_t kLongestRequest = 512;
constexpr auto kRequestBound = 200ms;

// A descriptor that closes when it goes.
class TDescriptor {
 public:
  explicit TDescriptor(int fd) : fd_(fd) {}
  ~TDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// $XDG_RUNTIME_DIR/kalmora, made where missing; none where it is not the
// user's alone, as a folder that another user made first would not be. The
// runtime folder must be the user's too: another user's that a start is
// handed (sudo -E) is left as it is.
std::optional<std::string> PrivateFolder(const char* runtimeFolder) {
  if (!runtimeFolder || runtimeFolder[0] != '/') return std::nullopt;
  struct stat runtime {};
  if (::stat(runtimeFolder, &runtime) != 0 || runtime.st_uid != ::geteuid()) return std::nullopt;
  std::string folder = std::string(runtimeFolder) + "/kalmora";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != ::geteuid() || (status.st_mode & 077) != 0)
    return std::nullopt;
  return folder;
}

std::optional<sockaddr_un> AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// The socket of the working folder's window, named after the folder's
// device and inode; none where it cannot be had.
std::optional<std::string> SocketPath(const std::string& folder, const char* runtimeFolder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return std::nullopt;
  std::optional<std::string> privateFolder = PrivateFolder(runtimeFolder);
  if (!privateFolder) return std::nullopt;
  char name[64];
  std::snprintf(name, sizeof name, "/window-%" PRIxMAX "-%" PRIxMAX,
                static_cast<std::uintmax_t>(status.st_dev),
                static_cast<std::uintmax_t>(status.st_ino));
  std::string path = *privateFolder + name;
  if (!AddressOf(path)) return std::nullopt;
  return path;
}

// The folder's lock, which starts take in turn to ask and to listen, so
// that two starts at once make one window.
std::optional<TDescriptor> LockFor(const std::string& socketPath) {
  TDescriptor lock(
      ::open((socketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.Get() < 0) return std::nullopt;
  auto deadline = TClock::now() + kLockBound;
  while (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return std::nullopt;
    if (TClock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
  return std::optional<TDescriptor>(std::in_place, lock.Release());
}

bool SameUser(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::geteuid();
}

TDescriptor NewSocket() {
  return TDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

enum TAnswer {
  anRaised,  // the window answered
  anNobody,  // no window listens: none is open, or it has just closed
  anSilent,  // something listens but does not answer in time, or not as the user
};

// A token that fits a request line: printable ASCII, not too long.
std::string RequestLine(const char* activationToken) {
  std::string token = activationToken ? activationToken : "";
  bool fits = token.size() < kLongestRequest - kRequest.size() - 2 &&
              std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
  return std::string(kRequest) + (fits && !token.empty() ? " " + token : "") + "\n";
}

TAnswer AskToRaise(const std::string& path, const std::string& request) {
  TDescriptor socket = NewSocket();
  if (socket.Get() < 0) return anSilent;
  sockaddr_un address = *AddressOf(path);
  if (::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return errno == ENOENT || errno == ECONNREFUSED ? anNobody : anSilent;
  if (!SameUser(socket.Get())) return anSilent;
  if (::send(socket.Get(), request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size()))
    return anNobody;
  std::string answer;
  auto deadline = TClock::now() + kAnswerBound;
  while (answer != kAnswer) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
    pollfd readable{.fd = socket.Get(), .events = POLLIN, .revents = 0};
    if (left <= 0ms || ::poll(&readable, 1, static_cast<int>(left.count())) == 0) return anSilent;
    char buffer[16];
    ssize_t got = ::read(socket.Get(), buffer, sizeof buffer);
    if (got > 0) {
      answer.append(buffer, static_cast<std::size_t>(got));
      if (answer.size() > kAnswer.size()) return anSilent;
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      return anNobody;  // the window closed before it answered
    }
  }
  return anRaised;
}

// Listens at `path`, in place of a socket that a window which ended left.
int ListenAt(const std::string& path) {
  ::unlink(path.c_str());
  TDescriptor socket = NewSocket();
  sockaddr_un address = *AddressOf(path);
  if (socket.Get() < 0 ||
      ::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.Get(), 16) != 0)
    return -1;
  return socket.Release();
}

// The activation token of a start's request, "" where it has none; none of
// a request that is not one, or does not come within its bound.
std::optional<std::string> ActivationToken(int start) {
  std::string line;
  auto deadline = TClock::now() + kRequestBound;
  while (!line.ends_with('\n')) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
    pollfd readable{.fd = start, .events = POLLIN, .revents = 0};
    if (left <= 0ms || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
      return std::nullopt;
    char buffer[kLongestRequest];
    ssize_t got = ::read(start, buffer, sizeof buffer);
    if (got <= 0 || line.size() + static_cast<std::size_t>(got) > kLongestRequest)
      return std::nullopt;
    line.append(buffer, static_cast<std::size_t>(got));
  }
  line.pop_back();
  if (line == kRequest) return "";
  if (!line.starts_with(std::string(kRequest) + " ")) return std::nullopt;
  return line.substr(kRequest.size() + 1);
}

void RaiseAndFocus(QWidget& window, const std::string& activationToken) {
  // Qt's Wayland window takes the token from the environment when it asks
  // for the focus, and then forgets it; elsewhere it would stay there, for
  // the editor to find.
  if (!activationToken.empty() && QGuiApplication::platformName().startsWith("wayland"))
    qputenv("XDG_ACTIVATION_TOKEN", activationToken.c_str());
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
  if (QWidget* dialog = QApplication::activeModalWidget()) {
    dialog->raise();
    dialog->activateWindow();
  }
}

}  // namespace

TSingleInstance::TSingleInstance(const std::string& folder, const char* runtimeFolder,
                                 const char* activationToken) {
  std::optional<std::string> path = SocketPath(folder, runtimeFolder);
  if (!path) return;
  std::optional<TDescriptor> lock = LockFor(*path);
  if (!lock) return;
  switch (AskToRaise(*path, RequestLine(activationToken))) {
    case anRaised:
      kind_ = skRaised;
      return;
    case anNobody:
      listening_ = ListenAt(*path);
      if (listening_ >= 0) kind_ = skFirst;
      return;
    case anSilent:
      return;
  }
}

TSingleInstance::~TSingleInstance() {
  notifier_.reset();
  if (listening_ >= 0) ::close(listening_);
}

void TSingleInstance::Serve(QWidget& window) {
  if (listening_ < 0 || notifier_) return;
  notifier_ = std::make_unique<QSocketNotifier>(listening_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, &window,
                   [this, &window] { Answer(window); });
}

// Every start that waits is answered; one of another user is not.
void TSingleInstance::Answer(QWidget& window) {
  for (;;) {
    TDescriptor start(::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (start.Get() < 0) return;
    if (!SameUser(start.Get())) continue;
    // A start of the user's that is slow to say what it wants is raised
    // for all the same, only without a token: left unanswered, it would
    // take this window's socket over.
    RaiseAndFocus(window, ActivationToken(start.Get()).value_or(""));
    ::send(start.Get(), kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
  }
}

}  // namespace kalmora
