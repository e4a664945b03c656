// Resources.h - the --embed files as resources of the load, the way each system allows.
#pragma once

#include <string>
#include <vector>

#include "Options.h"

// Reads every --embed file; false, having said which and why, at the first that cannot be had.
bool ReadEmbedFiles(std::vector<Embed>& Files);

// Appends Count bytes unless Bytes would then pass the module's largest image buffer (Why says
// so then).
bool AppendWithinBound(std::vector<unsigned char>& Bytes, const unsigned char* Chunk, size_t Count,
                       std::string& Why);

// Where a running executable's resources cannot grow (Windows), the load goes to a copy of this
// program with the files as real resources: true, with the copy's exit code (or 2) in Status.
// False where this process does the load itself (copy_with_resources_win32.cpp,
// resources_posix.cpp).
bool HandOffToCopyWithResources(std::vector<Embed>& Files, int& Status);

// Gives this process the resources for its load; false (said) when a file cannot be had.
bool AddResources(std::vector<Embed>& Files);
