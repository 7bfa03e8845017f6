// The missing-file prompt, the plain file chooser and the path helpers.
#pragma once

#include "core/QMCObject.h"
#include "core/QMCString.h"

// 1 when the user chose a file of the same name; `path` then holds the
// chosen location (else it is unchanged).
QMCFlag PromptForMissingFile(QMCString& path);
// The open-file dialog of PromptForMissingFile: `name` gets the chosen
// file's name without its extension, `directory` its directory.
QMCFlag ChooseMissingFile(QMCString& name, QMCString& directory, const char* title, const char* filter);
// 1 when the user confirmed a file; `path` then holds the full chosen path.
QMCFlag ChooseFile(QMCString& path, const char* initialDirectory, const char* title, const char* filter);

// Drive and directory ("C:\DATA\"), file name and extension ("A.DAT"), and
// the extension with its dot (".DAT") of a path.
void GetPathDirectory(const char* path, QMCString& out);
void GetPathFileName(const char* path, QMCString& out);
void GetPathExtension(const char* path, QMCString& out);
