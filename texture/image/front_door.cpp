// front_door.cpp - the modern interface's words for its failures (FrontDoor.h): one text for
// each Status, the stored containers' names taken from the format table.
#include "FrontDoor.h"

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

}  // namespace OpenGLutils::Detail
