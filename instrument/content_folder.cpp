// The content-folder search. Nothing here is ever written to disk; a folder
// that is named but does not exist simply holds no files.
#include "instrument/content_folder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Longest piece of a maps line read at once, without its NUL.
constexpr int MapsPieceLength = 4607;
constexpr std::size_t WorkingDirectoryLimit = 4096;
constexpr char DeletedMark[] = " (deleted)";

bool canOpenForReading(const std::string& path) {
    const int file = openRegularFile(path);
    if (file < 0) return false;
    ::close(file);
    return true;
}

std::uintptr_t anchorAddress() {
    return reinterpret_cast<std::uintptr_t>(&moduleAnchor);
}

}  // namespace

void moduleAnchor() {}

int openRegularFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for good if
    // none comes; on a regular file the flag changes nothing.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return -1;
    struct stat info;
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return -1;
    }
    return file;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parentPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string normaliseFolderPath(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string contentFolderOfModule(const std::string& modulePath) {
    const std::string folder = parentPath(modulePath);

    // A bundle keeps its code in Contents/MacOS and its content in
    // Contents/Resources.
    const std::string contents = parentPath(folder);
    if (baseName(folder) == "MacOS" && baseName(contents) == "Contents") return contents + "/Resources";

    // An installed package marks its root with plugin.json, at most three
    // levels above the library's folder.
    std::string current = folder;
    for (int level = 0; level < 4; ++level) {
        if (current.empty()) break;
        if (canOpenForReading(current + "/plugin.json")) return current;
        const std::string up = parentPath(current);
        if (up == current) break;
        current = up;
    }

    // A library dropped into a shared "VST" folder keeps its content beside it.
    if (baseName(folder) == "VST") return parentPath(folder);
    return folder;
}

bool parseMapsLine(const char* line, std::uintptr_t address, std::string& path) {
    unsigned long long start = 0;
    unsigned long long end = 0;
    char permissions[8] = {};
    int position = 0;
    if (std::sscanf(line, "%llx-%llx %7s %*s %*s %*s %n", &start, &end, permissions, &position) != 3) return false;
    if (position <= 0) return false;
    const unsigned long long at = address;
    if (!(start <= at && at < end)) return false;

    path.assign(line + position);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    // The system marks a file replaced or removed since it was mapped.
    const std::size_t markLength = sizeof DeletedMark - 1;
    if (path.size() >= markLength && path.compare(path.size() - markLength, markLength, DeletedMark) == 0)
        path.erase(path.size() - markLength);
    return true;
}

std::string modulePathFromMaps(std::FILE* maps, std::uintptr_t address) {
    char piece[MapsPieceLength + 1];
    std::string path;
    while (std::fgets(piece, sizeof piece, maps) != nullptr) {
        if (parseMapsLine(piece, address, path)) break;
    }
    return path;
}

std::string ownModulePath() {
    std::string path;
    if (std::FILE* maps = std::fopen("/proc/self/maps", "r")) {
        // Closed also when the search runs out of memory.
        struct Closer {
            std::FILE* file;
            ~Closer() { std::fclose(file); }
        } closer{maps};
        path = modulePathFromMaps(maps, anchorAddress());
    }
    if (!path.empty()) return path;

    Dl_info info;
    std::memset(&info, 0, sizeof info);
    if (dladdr(reinterpret_cast<void*>(&moduleAnchor), &info) == 0 || info.dli_fname == nullptr) return std::string();
    path = info.dli_fname;
    if (!path.empty() && path[0] != '/') {
        char directory[WorkingDirectoryLimit];
        if (getcwd(directory, sizeof directory) != nullptr) path = std::string(directory) + "/" + path;
    }
    return path;
}

std::string contentFolder() {
    const char* named = std::getenv("VQD_PLUGIN_FOLDER");
    // A folder named by the user is taken as it is, existing or not.
    if (named != nullptr && named[0] != '\0') return normaliseFolderPath(named);

    const std::string modulePath = normaliseFolderPath(ownModulePath());
    if (modulePath.empty()) return std::string();
    return contentFolderOfModule(modulePath);
}
