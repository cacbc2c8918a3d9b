#pragma once
// Writing a file the user chose, whole or not at all.
#include <string>
#include <string_view>

// Writes contents to a new file beside path, then renames it over path once
// every byte is on disk: a failure (no permission, a full disk) leaves
// neither half a file nor a spoilt one that it would have replaced. The file
// gets the permissions the user's umask gives new files. A failure raises
// Exception naming the file and the reason in the user's words.
void SaveFileWhole(const std::string& path, std::string_view contents);
