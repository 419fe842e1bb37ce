// Making the missing directories on the way to a program file before it is
// written (tree files, the stack file, the go-scripts).
#pragma once

// Makes every missing directory on the way to the file, outermost first,
// printing "Vok: creating directory %s" for each; stops at the first one
// that cannot be made (the platform has reported it).
void makeParentDirs(const char* path);
