// ReaderBranches.h - what every classic reader does around its decoder (reader_branches.cpp):
// the file, resource and memory branches that open the input, decode it, show or throw what the
// reader's own tables say of a failure, and upload; and the four readers, each in its file.
#pragma once

#include <cstddef>
#include <string>

#include "OpenGLutils/GLHeaders.h"
#include "ByteSource.h"
#include "Decoded.h"
#include "ReaderMessages.h"

namespace OpenGLutils::Detail {

// Where the decoded bytes came from, as far as a reader's words go: its file, or bytes in memory
// (a resource's or the caller's, which every reader words alike).
enum class Input {
  File,
  Bytes
};

// One reader as the branches take it: its decoder, and the text or exception of each failure.
// A function below may throw the reader's own exception instead of giving a text.
struct ClassicReader {
  // The type of the resources the resource branch opens ("BMP").
  const char* ResourceType;
  // Decodes Source with the reader's request.
  OpenGLutils::Core::Decoded (*Decode)(OpenGLutils::Core::ByteSource& Source);

  // The file branch. FileMissing: shown when FileExists denies the file, checked before it is
  // opened (nullptr: no such check).
  const ReaderText* FileMissing;
  // Others are refused writing the file while it is open (only Windows holds them to it).
  bool DenyWrite;
  // A file that did not open, for the reason Why: the text shown, or nullptr to decode it as
  // holding no bytes.
  const ReaderText* (*NotOpened)(OpenGLutils::Core::FileSource::OpenError Why);
  // The file stays open through the message and the upload; otherwise it is closed once decoded.
  bool KeepsFileOpen;

  // A decode that failed on the bytes of From: the text shown, or the reader's exception.
  const ReaderText& (*Refused)(const OpenGLutils::Core::Decoded& Failed, Input From);

  // The resource branch: the text for a resource that is not there (EResNotFound), and for any
  // other failure to open it (nullptr: that failure leaves the reader as it is).
  const ReaderText* ResourceMissing;
  const ReaderText* ResourceUnreadable;
};

// Reads FileName's file, or with FromResource the resource ResourceNameOf(FileName) of Reader's
// type, decodes it and uploads it; every message shows FileName as passed. True with the new
// name in Texture; false, with Texture untouched, for a failure the reader words (after its
// message) or when the levels could not be built (no message); what the reader throws leaves
// as it is.
bool ReadTexture(const ClassicReader& Reader, const std::string& FileName, GLuint& Texture,
                 GLenum MagFilter, GLenum MinFilter, bool FromResource);

// The Size bytes at Data, read as the resource branch reads a resource's bytes, with its checks
// and messages, but without any resource lookup (LoadTextureImageFromMemory). FileName only
// appears in the messages. The bytes are only read, never kept after the call.
bool ReadTextureFromMemory(const ClassicReader& Reader, const void* Data, size_t Size,
                           const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                           GLenum MinFilter);

// The readers (bmp_reader.cpp, jpeg_reader.cpp, png_reader.cpp, tga_reader.cpp).
extern const ClassicReader BmpReader;
extern const ClassicReader JpegReader;
extern const ClassicReader PngReader;
extern const ClassicReader TgaReader;

}  // namespace OpenGLutils::Detail
