// System.h - what texdump does through the system's own file calls, one file per system
// (system_posix.cpp, system_win32.cpp; tools/CMakeLists.txt picks one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Takes the next bytes of a file being written; false when they could not be written, which
// ends the writing.
using ByteSink = std::function<bool(const uint8_t* Bytes, size_t Count)>;

// Writes Path through a temporary file beside it, renamed into place once whole: Path is either
// the whole new file or what it was before. Write produces the bytes into the sink it is given.
// False, with the system's reason in Why, when anything failed; the temporary file is gone then,
// also when the process is ended by an interrupt, termination or hang-up during the write.
bool SaveFile(const std::string& Path, const std::function<bool(const ByteSink&)>& Write,
              std::string& Why);

// Reads a whole --embed file, at most the module's largest image buffer (a device such as
// /dev/zero never ends); a FIFO is read as it comes, so that a process substitution works.
// False with Why set on failure, Bytes then empty.
bool ReadEmbedFile(const std::string& Path, std::vector<unsigned char>& Bytes, std::string& Why);

// A help switch of the system's own besides -h and --help ("/?" on Windows).
bool IsSystemHelpSwitch(const std::string& Argument);
