// MemoryReaders.h - the readers' entries for an image already in memory
// (LoadTextureImageFromMemory): the Size bytes at Data read as the resource branch reads a
// resource's bytes, with its checks and messages, but without any resource lookup. FileName only
// appears in the messages. The bytes are only read, never kept after the call.
#pragma once

#include <cstddef>
#include <string>

#include "OpenGLutils/GLHeaders.h"

namespace OpenGLutils::Detail {

bool ReadBmpTextureFromMemory(const void* Data, size_t Size, const std::string& FileName,
                              GLuint& Texture, GLenum MagFilter, GLenum MinFilter);
bool ReadJpegTextureFromMemory(const void* Data, size_t Size, const std::string& FileName,
                               GLuint& Texture, GLenum MagFilter, GLenum MinFilter);
bool ReadPngTextureFromMemory(const void* Data, size_t Size, const std::string& FileName,
                              GLuint& Texture, GLenum MagFilter, GLenum MinFilter);
bool ReadTgaTextureFromMemory(const void* Data, size_t Size, const std::string& FileName,
                              GLuint& Texture, GLenum MagFilter, GLenum MinFilter);

}  // namespace OpenGLutils::Detail

// The module's own files call these by their plain names.
using namespace OpenGLutils::Detail;
