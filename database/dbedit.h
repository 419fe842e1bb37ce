// Edits of the directory database that follow the disk: adding the current
// directory (and its parents) or a named directory to a list file, making a
// directory and recording it, and removing a directory, alone or with all it
// holds, and dropping it with its subtree from the tree file.
#pragma once

// Appends the current directory in stored form to the file, then, when
// parents is non-zero, each of its parents down to the first '/'.
void appendCwdToFile(const char* filePath, int* homeFlag, int parents);
// Appends the stored form of directory (however it was named) to the file;
// the current directory is restored.
void appendDirToFile(const char* directory, const char* filePath, int* homeFlag);
// Makes directory (its last component only) and records it in the tree file;
// non-zero when it could not be made.
int createDirAndRecord(char* directory, const char* treeFilePath, int* homeFlag);
// Removes directory after checking that it is one (recursive: after asking
// on standard input) and drops it and its subtree from the tree file.
void removeDirChecked(char* directory, const char* treeFilePath, int recursive, int* homeFlag);
// The removal itself, without the directory test.
void removeDirAndRecord(char* directory, const char* treeFilePath, int recursive, int* homeFlag);
// Deletes every file and sub-directory inside directory (not directory
// itself); the current directory is directory's parent afterwards when it
// could be entered. 0 when the directory was entered and left normally.
int eraseDirContents(const char* directory);
