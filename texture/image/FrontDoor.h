// FrontDoor.h - what the modern interface's entry points (DecodeImage, ReadImageInfo,
// ReadStoredTexture, LoadTexture) do alike: their byte source opened from a file or taken from
// memory, refused in one set of words, and every failure worded by one function
// (front_door.cpp). Internal to the module.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "FormatTable.h"
#include "OpenGLutils/Image.h"

namespace OpenGLutils::Detail {

// How messages name bytes in memory: a picture's, a stored texture's (ReadStoredTexture).
inline const std::string ImageInMemory = "image in memory";
inline const std::string TextureInMemory = "texture in memory";
// And a caller's InputStream.
inline const std::string ImageStream = "image stream";
inline const std::string TextureStream = "texture stream";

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

// The source a decoder reads for a caller's stream (OpenGLutils/Image.h says what each kind of
// stream costs): the stream itself, or its bytes copied whole where the format needs them again
// or the stream has no size. HeaderOnly (ReadImageInfo) reads no more than the header needs
// where the stream has a size.
class StreamInput {
 public:
  explicit StreamInput(InputStream& From) : Stream(From) {}
  // Ok, the source ready at its first byte; else the Status, Message its words for Where.
  Status Open(Subject Of, bool HeaderOnly, const std::string& Where, std::string& Message);
  Core::ByteSource& Source();
  // True once the stream failed under the decoder.
  bool Failed() const { return Direct && Direct->StreamFailed(); }
  // True once the stream, read as it goes, ended before its Size.
  bool EndedEarly() const { return Direct && Direct->EndedEarly(); }
  // The format its first bytes carry, or nullptr.
  const Core::FormatEntry* Format() const { return Found; }

 private:
  InputStream& Stream;
  std::optional<Core::StreamSource> Direct;
  std::vector<unsigned char> Whole;
  std::optional<Core::MemorySource> Copied;
  const Core::FormatEntry* Found = nullptr;
};

// "WHERE: the stream could not be read".
std::string StreamReadFailed(const std::string& Where);

// Do(Source) over Stream, or the Result of its failure to give its first bytes; a decode that
// fails once the stream failed is ReadFailed, one that a stream shorter than its Size made fail
// to read is Corrupt, as for a file cut short.
template <class Result, class Action>
Result FromStream(InputStream& Stream, Subject Of, bool HeaderOnly, const std::string& Where,
                  Action Do) {
  StreamInput Input(Stream);
  Result Refused;
  Refused.Error = Input.Open(Of, HeaderOnly, Where, Refused.Message);
  if (Refused.Error != Status::Ok) return Refused;
  Result Done = Do(Input.Source());
  if (Done.Error != Status::Ok && Input.Failed()) {
    Done.Error = Status::ReadFailed;
    Done.Message = StreamReadFailed(Where);
  } else if (Done.Error == Status::ReadFailed && Input.EndedEarly()) {
    Done.Error = Status::Corrupt;
    Done.Message = FailureMessage(Status::Corrupt, Of, Input.Format(), Where);
  }
  return Done;
}

}  // namespace OpenGLutils::Detail
