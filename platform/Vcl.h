// Vcl.h - our stand-ins for the pieces of the class library that the texture module uses:
// its exception kinds, the resource stream, the file routines, the JPEG image component and
// the 32-bit bitmap. Nothing here includes Win32.h, so that the JPEG component's translation
// unit can include jpeglib.h (the two disagree on `boolean`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// --- Exception kinds -------------------------------------------------------------------------
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};
class EResNotFound : public Exception { using Exception::Exception; };  // "Resource %s not found"
class EReadError : public Exception { using Exception::Exception; };    // "Stream read error"
class EInOutError : public Exception { using Exception::Exception; };   // a failed file operation
class EOutOfMemory : public Exception { using Exception::Exception; };  // a buffer that cannot be had
class EJPEG : public Exception { using Exception::Exception; };         // a JPEG decoding error

// --- Resources of the running executable ----------------------------------------------------
// A table of named blobs linked into the program (see envmap_embed_resources in CMake), found
// by (name, type). Names are matched exactly, with regard to case; the empty name matches none.
// RegisterResource keeps a pointer: Data must stay valid for the rest of the run (the embedded
// arrays are static). RegisterResourceCopy keeps its own copy (tools and tests). Registering
// a (name, type) again replaces the earlier blob for every stream opened afterwards; a stream
// already open keeps reading the bytes it was opened on. Types are matched exactly too.
void RegisterResource(const char* Name, const char* Type, const unsigned char* Data, size_t Size);
void RegisterResourceCopy(const std::string& Name, const std::string& Type,
                          std::vector<unsigned char> Bytes);

// --- JPEG image component defaults -----------------------------------------------------------
// The component's default pixel format is chosen once, at start-up, from the screen's colour
// depth (bits per pixel times planes): 8 or less makes colour images quantised to 236 colours.
// PlatformStartup calls it with the real depth; texdump with the depth it is told.
void InitJPEGDefaults(int ScreenBitsPerPixel);

// Largest single image buffer the module's stand-ins will allocate (bytes). Anything larger is
// refused as EOutOfMemory before any allocation or read, so a hostile header cannot take the
// machine's memory. Sizes are computed in 64 bits. The fuzz build sets a smaller bound with
// ENVMAP_MAX_IMAGE_BUFFER_BYTES (the same for every translation unit) so that its runs stay fast.
#ifndef ENVMAP_MAX_IMAGE_BUFFER_BYTES
#define ENVMAP_MAX_IMAGE_BUFFER_BYTES (uint64_t(1) << 30)  // 1 GiB
#endif
constexpr uint64_t MaxImageBufferBytes = ENVMAP_MAX_IMAGE_BUFFER_BYTES;

// --- Resource stream -------------------------------------------------------------------------
// A read-only stream over one resource of the running executable. The constructor throws
// EResNotFound ("Resource NAME not found") when there is no resource of that name and type.
// Module is the executable's instance handle; only the running executable's own resources
// exist here, so any value (nullptr included) selects them.
class TResourceStream {
 public:
  TResourceStream(void* Module, const std::string& Name, const char* Type);
  // Copies the next Count bytes; throws EReadError ("Stream read error") when fewer remain.
  void ReadBuffer(void* Buffer, size_t Count);
  // Copies up to Count bytes and returns how many were copied.
  size_t Read(void* Buffer, size_t Count);
  int64_t Size() const { return static_cast<int64_t>(Length); }
  int64_t Position() const { return static_cast<int64_t>(Offset); }
  const unsigned char* Memory() const { return Bytes; }

 private:
  const unsigned char* Bytes;
  size_t Length;
  size_t Offset = 0;
  std::shared_ptr<const void> Keep;  // a registered copy stays alive while a stream reads it
};

// --- File routines ---------------------------------------------------------------------------
// True when a file of that name exists and is not a directory.
bool FileExists(const std::string& FileName);

// A file opened for reading (others may read and write it meanwhile); closed by Close or the
// destructor. The constructor and failing system calls throw EInOutError.
class TBinaryFile {
 public:
  explicit TBinaryFile(const std::string& FileName);
  ~TBinaryFile();
  TBinaryFile(const TBinaryFile&) = delete;
  TBinaryFile& operator=(const TBinaryFile&) = delete;
  // Reads up to Count bytes from the current position; returns how many were read.
  size_t BlockRead(void* Buffer, size_t Count);
  int64_t FileSize();
  void Close();

 private:
  int Fd;
};
