// Vcl.h - our stand-ins for the pieces of the class library that the texture module uses:
// its exception kinds, the resource stream, the file routines and the JPEG defaults. Nothing
// here includes Win32.h, so that the JPEG decoder's translation unit can include jpeglib.h (the
// two disagree on `boolean`). The stand-ins live in namespace OpenGLutils::Vcl, so that a program
// linking the texture module keeps its own `Exception` or `FileExists`; the using-declarations
// below give the module's code the class library's names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "OpenGLutils/Resources.h"  // RegisterResource, RegisterResourceCopy, InitJPEGDefaults

namespace OpenGLutils::Vcl {

// --- Exception kinds -------------------------------------------------------------------------
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
};
// clang-format off
class EResNotFound : public Exception { using Exception::Exception; };  // "Resource %s not found"
class EReadError : public Exception { using Exception::Exception; };    // "Stream read error"
class EInOutError : public Exception { using Exception::Exception; };   // a failed file operation
class EOutOfMemory : public Exception { using Exception::Exception; };  // a buffer not to be had
class EJPEG : public Exception { using Exception::Exception; };         // a JPEG decoding error
// clang-format on

// The running executable's module handle, kept as the runtime keeps it; the readers pass it
// to the resource stream as Module.
extern void* HInstance;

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
// True when a file of that name exists and is not a directory (a FIFO, socket or device
// counts: it is the open that refuses them). Never waits on the file.
bool FileExists(const std::string& FileName);

// What others may do with a file while it is open here (the runtime's share modes). POSIX has
// no mandatory share locks, so only the Windows build can hold others to it.
enum TFileShare {
  fmShareDenyNone,
  fmShareDenyWrite
};

// A regular file opened for reading, by default while others may read and write it; closed by
// Close or the destructor. The constructor (for anything but a regular file too, without ever
// waiting on it) and failing system calls throw EInOutError.
class TBinaryFile {
 public:
  explicit TBinaryFile(const std::string& FileName, TFileShare Share = fmShareDenyNone);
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

// --- JPEG pixel formats -------------------------------------------------------------------------
// jf8Bit: colour JPEGs quantised to 236 colours (libjpeg's two-pass quantiser, Floyd-Steinberg)
// for an 8-bit screen; jf24Bit: colour as decoded.
enum TJPEGPixelFormat {
  jf24Bit,
  jf8Bit,
};
// The default pixel format InitJPEGDefaults chose: what the JPEG reader decodes for.
TJPEGPixelFormat DefaultJPEGPixelFormat();

}  // namespace OpenGLutils::Vcl

// clang-format off
using OpenGLutils::Vcl::Exception;    using OpenGLutils::Vcl::EResNotFound;
using OpenGLutils::Vcl::EReadError;   using OpenGLutils::Vcl::EInOutError;
using OpenGLutils::Vcl::EOutOfMemory; using OpenGLutils::Vcl::EJPEG;
using OpenGLutils::Vcl::HInstance;    using OpenGLutils::Vcl::TResourceStream;
using OpenGLutils::Vcl::FileExists;   using OpenGLutils::Vcl::TBinaryFile;
using OpenGLutils::Vcl::TFileShare;
using OpenGLutils::Vcl::fmShareDenyNone; using OpenGLutils::Vcl::fmShareDenyWrite;
using OpenGLutils::Vcl::TJPEGPixelFormat; using OpenGLutils::Vcl::jf24Bit;
using OpenGLutils::Vcl::jf8Bit;
using OpenGLutils::Vcl::DefaultJPEGPixelFormat;
// clang-format on
