// The directory stack: a ring of the directories the program changed to,
// kept in a VokStack during a run and in the stack file between runs.
#pragma once
#include "containers/containers.h"

int stackRecordDir(VokStack stack, const char* directory);
int stackLoad(VokStack stack, const char* path);
int stackSave(VokStack stack, const char* path);
text stackGoBack(VokStack stack, int n);
text stackGoForward(VokStack stack, int n);
int stackChoose(VokStack stack, int useNumbers, int stdoutMode);
