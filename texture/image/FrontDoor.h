// FrontDoor.h - what the modern interface's entry points (DecodeImage, ReadImageInfo,
// ReadStoredTexture, LoadTexture) do alike: their byte source opened from a file or taken from
// memory, refused in one set of words, and every failure worded by one function
// (front_door.cpp). Internal to the module.
#pragma once

#include <cstddef>
#include <string>

#include "ByteSource.h"
#include "FormatTable.h"
#include "OpenGLutils/Image.h"

namespace OpenGLutils::Detail {

// How messages name bytes in memory: a picture's, a stored texture's (ReadStoredTexture).
inline const std::string ImageInMemory = "image in memory";
inline const std::string TextureInMemory = "texture in memory";

// What a failure is a failure of, in its words: a picture, or a stored texture.
enum class Subject {
  Image,
  StoredTexture
};

// "WHERE: corrupt or truncated PNG data (WHY)": Error in words for Where (a file's path or how
// the bytes in memory are named), Entry the format the bytes were found to be (nullptr before
// that), Why the decoder's own detail (nullptr for none); empty for Status::Ok.
std::string FailureMessage(Status Error, Subject Of, const Core::FormatEntry* Entry,
                           const std::string& Where, const char* Why = nullptr);

// Ok when File opened; else NotFound or ReadFailed, Message its words for Path.
Status Opened(const Core::FileSource& File, const std::string& Path, std::string& Message);

// Unsupported, Message "WHERE: no data", for a null Data with a Size other than 0; else Ok.
Status CheckData(const void* Data, size_t Size, const std::string& Where, std::string& Message);

// Do(Source) over the file at Path, or the Result (ImageResult, InfoResult, ...) of its
// failure to open.
template <class Result, class Action>
Result FromFile(const std::string& Path, Action Do) {
  Core::FileSource File(Path);
  Result Refused;
  Refused.Error = Opened(File, Path, Refused.Message);
  if (Refused.Error != Status::Ok) return Refused;
  return Do(static_cast<Core::ByteSource&>(File));
}

// Do(Source) over Size bytes at Data, or the Result of CheckData's refusal.
template <class Result, class Action>
Result FromMemory(const void* Data, size_t Size, const std::string& Where, Action Do) {
  Result Refused;
  Refused.Error = CheckData(Data, Size, Where, Refused.Message);
  if (Refused.Error != Status::Ok) return Refused;
  Core::MemorySource Source(Data, Size);
  return Do(static_cast<Core::ByteSource&>(Source));
}

}  // namespace OpenGLutils::Detail
