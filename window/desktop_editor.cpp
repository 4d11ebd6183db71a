#include "window/desktop_editor.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace kalmora {
namespace {

std::string Environment(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? value : otherwise;
}

std::vector<std::string> Split(const std::string& list, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(list);
  std::string part;
  while (std::getline(stream, part, separator))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

bool IsExecutableFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// A program's file: a name with a slash as it stands, any other looked up
// in PATH.
std::optional<std::string> ProgramFile(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    if (IsExecutableFile(program)) return program;
    return std::nullopt;
  }
  for (const std::string& folder : Split(Environment("PATH", "/usr/local/bin:/usr/bin:/bin"), ':'))
    if (IsExecutableFile(folder + "/" + program)) return folder + "/" + program;
  return std::nullopt;
}

// The escapes of a desktop entry's string values: \s, \n, \t, \r and \\.
// Any other backslash stays, for the quoting of Exec to read.
std::string UnescapeString(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    switch (char next = value[++i]) {
      case 's': text += ' '; break;
      case 'n': text += '\n'; break;
      case 't': text += '\t'; break;
      case 'r': text += '\r'; break;
      case '\\': text += '\\'; break;
      default: text += '\\'; text += next;
    }
  }
  return text;
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
  text.erase(0, text.find_first_not_of(" \t\r\n") == std::string::npos
                    ? text.size()
                    : text.find_first_not_of(" \t\r\n"));
  return text;
}

struct TDesktopEntry {
  std::string exec;
  std::string tryExec;
  bool terminal = false;
};

// The keys of the [Desktop Entry] group that starting a program needs.
std::optional<TDesktopEntry> ReadDesktopEntry(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  TDesktopEntry entry;
  bool inEntryGroup = false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inEntryGroup = line == "[Desktop Entry]";
      continue;
    }
    std::size_t equals = line.find('=');
    if (!inEntryGroup || equals == std::string::npos) continue;
    std::string key = Trimmed(line.substr(0, equals));
    std::string value = Trimmed(line.substr(equals + 1));
    if (key == "Exec") entry.exec = UnescapeString(value);
    if (key == "TryExec") entry.tryExec = UnescapeString(value);
    if (key == "Terminal") entry.terminal = value == "true";
  }
  if (entry.exec.empty()) return std::nullopt;
  return entry;
}

// What a program printed on its standard output, run without a shell.
std::string Output(const std::vector<std::string>& command) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[512];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, got);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  ::close(pipeFds[0]);
  return output;
}


// Starts a program and does not wait for it: a child starts it as a
// grandchild and ends at once, so that the editor belongs to no one and
// leaves no zombie behind. Between fork and exec only async-signal-safe
// calls are made; everything else is ready before.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      ::execve(program.c_str(), argv.data(), environ);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

bool StartCommand(std::vector<std::string> command) {
  if (command.empty()) return false;
  std::optional<std::string> program = ProgramFile(command[0]);
  if (!program) return false;
  return StartDetached(*program, command);
}

// The desktop's editor from its desktop entry, the way a desktop starts it.
bool StartEntry(const std::string& entryFile, const std::string& path) {
  std::optional<TDesktopEntry> entry = ReadDesktopEntry(entryFile);
  if (!entry) return false;
  if (!entry->tryExec.empty() && !ProgramFile(entry->tryExec)) return false;
  std::optional<std::vector<std::string>> command = ExecArguments(entry->exec, path, entryFile);
  if (!command || command->empty()) return false;
  if (entry->terminal) {
    for (const char* terminal : {"x-terminal-emulator", "xterm"})
      if (ProgramFile(terminal)) {
        command->insert(command->begin(), {terminal, "-e"});
        return StartCommand(*command);
      }
    return false;
  }
  return StartCommand(*command);
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string FileUrl(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (IsUnreserved(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::optional<std::vector<std::string>> ExecArguments(std::string_view exec,
                                                      const std::string& path,
                                                      const std::string& entryFile) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false, quoted = false, fileGiven = false;
  auto finish = [&] {
    if (inArgument) arguments.push_back(current);
    current.clear();
    inArgument = false;
  };
  for (std::size_t i = 0; i < exec.size(); ++i) {
    char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size() &&
                 std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
        current += exec[++i];
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      finish();
    } else if (c == '"') {
      quoted = inArgument = true;
    } else if (c == '%' && i + 1 < exec.size()) {
      switch (exec[++i]) {
        case 'f': case 'F': current += path; fileGiven = inArgument = true; break;
        case 'u': case 'U': current += FileUrl(path); fileGiven = inArgument = true; break;
        case 'k': current += entryFile; inArgument = true; break;
        case '%': current += '%'; inArgument = true; break;
        default: break;  // %i, %c and the deprecated codes give nothing here
      }
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (quoted) return std::nullopt;
  finish();
  if (arguments.empty()) return std::nullopt;
  if (!fileGiven) arguments.push_back(path);
  return arguments;
}

std::optional<std::string> DesktopEntryFile(const std::string& id) {
  std::vector<std::string> folders{
      Environment("XDG_DATA_HOME", Environment("HOME", "") + "/.local/share")};
  for (const std::string& folder :
       Split(Environment("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
    folders.push_back(folder);
  for (const std::string& folder : folders) {
    std::string applications = folder + "/applications/";
    // "vendor-editor.desktop" may also be vendor/editor.desktop.
    std::string relative = id;
    std::size_t dash = 0;
    for (;;) {
      struct stat status {};
      if (::stat((applications + relative).c_str(), &status) == 0 && S_ISREG(status.st_mode))
        return applications + relative;
      dash = relative.find('-', dash);
      if (dash == std::string::npos) break;
      relative[dash++] = '/';
    }
  }
  return std::nullopt;
}

bool OpenInTextEditor(const std::string& path) {
  std::string id = Trimmed(Output({"xdg-mime", "query", "default", "text/plain"}));
  if (!id.empty())
    if (std::optional<std::string> entryFile = DesktopEntryFile(id))
      if (StartEntry(*entryFile, path)) return true;
  // No editor known for plain text: the desktop's opener, with a URL that
  // spells every byte of the path so that nothing can be read into it.
  return StartCommand({"xdg-open", FileUrl(path)});
}

}  // namespace kalmora
