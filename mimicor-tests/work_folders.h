// Where the kit's tests run: a fresh work folder each, under one root, kept with what the
// program printed when asked to or when the test failed.
#pragma once

#include <string>

// Whether a file or folder is there.
bool file_exists(const std::wstring& path);

// Removes a folder and everything in it.
void remove_tree(const std::wstring& folder);

// The folder the work folders go in, made: keep (--keep) when given, else a new one in the
// temporary folder.
std::wstring work_root(const std::wstring& keep);

// A test's work folder under root, made empty.
std::wstring fresh_folder(const std::wstring& root, const std::string& test);

// A file's bytes, its line ends as \n; "" when it cannot be read.
std::string read_text(const std::wstring& path);
