// front_door.cpp - the modern interface's words for its failures (FrontDoor.h): one text for
// each Status, the stored containers' names taken from the format table.
#include "FrontDoor.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "Limits.h"

namespace OpenGLutils::Detail {

namespace {

// "DDS, KTX or KTX2".
std::string StoredContainers() {
  std::string Names, Last;
  for (const Core::FormatEntry& Entry : Core::AllFormats()) {
    if (!Entry.Stored) continue;
    if (!Last.empty()) Names += Names.empty() ? Last : ", " + Last;
    Last = Entry.Name;
  }
  return Names.empty() ? Last : Names + " or " + Last;
}

// The most a stream is copied to: the buffer bound, and as much again as ReadStoredTexture lets
// a container's file hold beside its levels.
constexpr uint64_t CopyBound = Limits::MaxImageBufferBytes + (uint64_t(1) << 20);

}  // namespace

std::string FailureMessage(Status Error, Subject Of, const Core::FormatEntry* Entry,
                           const std::string& Where, const char* Why) {
  const std::string Kind = Entry ? std::string(Entry->Name) + " " : std::string();
  const std::string Noun = Of == Subject::Image ? "image" : "texture";
  std::string Words;
  switch (Error) {
    case Status::Ok: return std::string();
    case Status::NotFound: Words = "no such file"; break;
    case Status::ReadFailed: Words = "the file could not be read"; break;
    case Status::UnknownFormat:
      Words = Of == Subject::Image ? "not an image of a known format"
                                   : "not a " + StoredContainers() + " texture";
      break;
    case Status::Unsupported: Words = "a kind of " + Kind + Noun + " that is not supported"; break;
    case Status::Corrupt: Words = "corrupt or truncated " + Kind + "data"; break;
    case Status::TooLarge: Words = "the " + Kind + Noun + " is too large"; break;
    case Status::OutOfMemory: Words = "out of memory"; break;
    case Status::GLFailed: Words = "OpenGL refused the texture"; break;
  }
  std::string Message = Words.empty() ? Where : Where + ": " + Words;
  if (Why) Message += std::string(" (") + Why + ")";
  return Message;
}

Status Opened(const Core::FileSource& File, const std::string& Path, std::string& Message) {
  if (File.IsOpen()) return Status::Ok;
  const Status Error = File.WhyNotOpen() == Core::FileSource::OpenError::NotFound
                           ? Status::NotFound
                           : Status::ReadFailed;
  Message = FailureMessage(Error, Subject::Image, nullptr, Path);
  return Error;
}

Status CheckData(const void* Data, size_t Size, const std::string& Where, std::string& Message) {
  if (Data || Size == 0) return Status::Ok;
  Message = Where + ": no data";
  return Status::Unsupported;
}

std::string StreamReadFailed(const std::string& Where) {
  return Where + ": the stream could not be read";
}

Status StreamInput::Open(Subject Of, bool HeaderOnly, const std::string& Where,
                         std::string& Message) {
  const long long Size = Stream.Size();
  const bool Sized = Size >= 0;
  const bool Seeks = Sized && Stream.Seek(0);
  const uint64_t Length = Sized ? uint64_t(Size) : UINT64_MAX;
  Direct.emplace(Stream, Length, Seeks);
  unsigned char Head[Core::SignatureBytes];
  const size_t Held = Direct->Read(Head, sizeof Head);
  // Back to the first byte: the stream's seek, or the head it keeps.
  if (Direct->StreamFailed() || !Direct->Seek(0)) {
    Message = StreamReadFailed(Where);
    return Status::ReadFailed;
  }
  const Core::FormatEntry* Entry = Core::FindFormat(Head, Held, Length);
  Found = Entry;
  if (Seeks) return Status::Ok;
  if (Sized) {
    // Unknown bytes are refused by the decode's own sniff, from the head.
    if (!Entry || HeaderOnly || !Entry->ReadsBack) return Status::Ok;
  } else if (!Entry || Entry->Format == ImageFormat::Tga) {
    // TGA is told by its header fitting the data, which takes the data's length.
    Message = FailureMessage(Status::UnknownFormat, Of, nullptr, Where,
                             Of == Subject::Image ? "a TGA file needs the stream's size" : nullptr);
    return Status::UnknownFormat;
  }
  if (Sized && Length > CopyBound) {
    Message = FailureMessage(Status::TooLarge, Of, Entry, Where);
    return Status::TooLarge;
  }
  // In growing pieces, so that a Size that claims more than the stream holds costs no more than
  // the stream gives.
  size_t Got = 0;
  try {
    for (;;) {
      const uint64_t Want = std::min<uint64_t>(std::min<uint64_t>(Length, CopyBound + 1),
                                               std::max<size_t>(size_t(1) << 16, Got * 2));
      if (Want <= Got) break;
      Whole.resize(static_cast<size_t>(Want));
      const size_t Asked = static_cast<size_t>(Want) - Got;
      const size_t Read = Direct->Read(Whole.data() + Got, Asked);
      Got += Read;
      if (Read < Asked) break;
    }
  } catch (const std::bad_alloc&) {
    Message = FailureMessage(Status::OutOfMemory, Of, Entry, Where);
    return Status::OutOfMemory;
  }
  if (Direct->StreamFailed()) {
    Message = StreamReadFailed(Where);
    return Status::ReadFailed;
  }
  if (Got > CopyBound) {
    Message = FailureMessage(Status::TooLarge, Of, Entry, Where);
    return Status::TooLarge;
  }
  Whole.resize(Got);
  Direct.reset();
  // A stream that ended before its Size is a file cut short, as the copy's length says.
  Copied.emplace(Whole.data(), Whole.size());
  return Status::Ok;
}

Core::ByteSource& StreamInput::Source() {
  if (Copied) return *Copied;
  return *Direct;
}

}  // namespace OpenGLutils::Detail
