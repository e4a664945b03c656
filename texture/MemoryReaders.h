// MemoryReaders.h - the readers' entries for bytes already in memory (LoadTextureImageFromMemory):
// each reads Data as its resource branch reads a resource's bytes, with the same messages, and
// no resource is looked up.
#pragma once

#include <cstddef>
#include <string>

#include "OpenGLutils.h"

bool ReadPngTextureFromMemory(const void* Data, size_t Size, const std::string& FileName,
                              GLuint& Texture, GLenum MagFilter, GLenum MinFilter);
bool ReadJpegTextureFromMemory(const void* Data, size_t Size, const std::string& FileName,
                               GLuint& Texture, GLenum MagFilter, GLenum MinFilter);
