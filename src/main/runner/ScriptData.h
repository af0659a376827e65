#pragma once

#include <filesystem>

// The folder `data` beside a script, which its header names as @DATA@ ("# options: --config-dir
// @DATA@/returning-user/config"): every run gets a fresh copy, so that a scenario starts from
// prepared folders and never changes them.
//
// The copy holds plain files and folders only. A symbolic link in the data folder is refused
// rather than followed or copied: followed, it would copy whatever it names (a link to a system
// folder copies hundreds of megabytes, a loop never ends); copied as a link, the app would read
// and write through it outside the copy. Pipes, devices and sockets are refused too.

// Copies the folder `data` beside `script` into a fresh temporary folder and returns that folder
// (the copy is its subfolder `data`); the caller removes it after the run. Throws
// std::runtime_error with a sentence naming the entry at fault, and leaves nothing behind, when
// there is no data folder or it cannot be copied whole.
std::filesystem::path CopyScriptData(const std::filesystem::path& script);

// Copies the folder `from` to the new folder `to` (which must not exist): plain files and folders,
// nothing else. Throws std::runtime_error naming the entry at fault; a partial copy is removed.
void CopyPlainTree(const std::filesystem::path& from, const std::filesystem::path& to);
