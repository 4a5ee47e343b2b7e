// Where the plug-in's content lives: the folder named by VQD_PLUGIN_FOLDER,
// else a folder found next to the plug-in's own library file. Paths use "/"
// and carry no trailing slash; the empty text means "none found".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A descriptor open for reading on the regular file at path, or -1: FIFOs,
// devices and folders are refused without waiting for a writer.
int openRegularFile(const std::string& path);

// The plug-in's content folder, or the empty text.
std::string contentFolder();
// The path of the library file this code was loaded from, or the empty text.
std::string ownModulePath();
// The text after the last "/", or the whole text without one.
std::string baseName(const std::string& path);
// An empty function: its address is a point inside the library's own code.
void moduleAnchor();

// The pure steps, open to tests.

// Backslashes to "/", then trailing "/" removed while longer than one
// character.
std::string normaliseFolderPath(std::string path);
// The text before the last "/"; "/" when that slash is the first character;
// the empty text without a slash.
std::string parentPath(const std::string& path);
// The content folder for a library at modulePath (already normalised, not
// empty): bundle layout, plugin.json marker, "VST" parent, else its folder.
std::string contentFolderOfModule(const std::string& modulePath);
// One line of /proc/self/maps: true when it maps address, with the mapped
// file's path (line ends and the " (deleted)" mark removed) in path.
bool parseMapsLine(const char* line, std::uintptr_t address, std::string& path);
// The path of the first mapping of address in a maps listing, or the empty
// text.
std::string modulePathFromMaps(std::FILE* maps, std::uintptr_t address);
