// The user's own folders for what the programs keep beside themselves, when the programs' folder
// is one the user cannot write (a package installed by the system, shared by every user).
//
// The programs still name "<their folder>\Taskreel.ini.txt" and the like; this file decides which
// host file that is. A name directly in the programs' folder is written in the user's folder of
// its kind ($XDG_CONFIG_HOME/taskreel for settings and whatever else, $XDG_STATE_HOME/taskreel for
// logs and profiles) and read from there when the user has one, else from the programs' folder, so
// a file shipped beside the programs is every user's default until the user writes their own. A
// programs' folder the user may write is used as it is.
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "device/host.h"

namespace {

// What the programs write beside themselves as a record of a run, not as a setting.
constexpr std::array<const char*, 2> kStatePatterns = {"*.Report.*", "*.Profile.*"};

bool isStateFile(const std::string& name) {
    for (const char* pattern : kStatePatterns) {
        if (::fnmatch(pattern, name.c_str(), 0) == 0) return true;
    }
    return false;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? "/" : path.substr(0, slash);
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : std::string();
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are to be
// ignored), else the default under the home folder; "" without a home.
std::string baseFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + underHome;
}

}  // namespace

namespace device {

void makeUserFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) break;
    }
}

UserFolders::UserFolders(std::string programFolder, std::string configFolder, std::string stateFolder)
    : m_programFolder(std::move(programFolder)), m_configFolder(std::move(configFolder)), m_stateFolder(std::move(stateFolder)) {}

UserFolders UserFolders::forThisProcess() {
    std::string programs = folderOf(ownExecutable());
    // Asked at every call: the answer follows the folder's permissions and the user's variables.
    if (programs.empty() || ::access(programs.c_str(), W_OK) == 0) return UserFolders();
    std::string config = userConfigFolder();
    std::string state = baseFolder("XDG_STATE_HOME", ".local/state");
    if (config.empty() || state.empty()) return UserFolders();
    return UserFolders(programs, config, state + "/taskreel");
}

bool UserFolders::besidePrograms(const std::string& hostPath) const {
    return active() && folderOf(hostPath) == m_programFolder;
}

std::string UserFolders::userFile(const std::string& hostPath) const {
    std::string name = hostPath.substr(hostPath.find_last_of('/') + 1);
    return (isStateFile(name) ? m_stateFolder : m_configFolder) + "/" + name;
}

std::string UserFolders::toRead(const std::string& hostPath) const {
    if (!besidePrograms(hostPath)) return hostPath;
    std::string own = userFile(hostPath);
    if (exists(own)) return own;
    if (exists(hostPath)) return hostPath;
    // A name that is nowhere yet is one about to be made: it is made in the user's folder.
    makeUserFolders(folderOf(own));
    return own;
}

std::string UserFolders::toWrite(const std::string& hostPath) const {
    if (!besidePrograms(hostPath)) return hostPath;
    std::string own = userFile(hostPath);
    makeUserFolders(folderOf(own));
    return own;
}

std::vector<std::string> UserFolders::foldersToList(const std::string& hostFolder) const {
    std::string folder = hostFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!active() || folder != m_programFolder) return {hostFolder};
    return {m_configFolder, m_stateFolder, m_programFolder};
}

std::string userConfigFolder() {
    std::string base = baseFolder("XDG_CONFIG_HOME", ".config");
    return base.empty() ? std::string() : base + "/taskreel";
}

}  // namespace device
