// resources.cpp - the executable's resources: a table of named blobs, filled at start-up by the
// files that envmap_embed_resources linked in and at run time by RegisterResourceCopy.
#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "AsciiCase.h"
#include "Vcl.h"

namespace {

struct ResourceEntry {
  const unsigned char* Bytes = nullptr;
  size_t Length = 0;
  std::shared_ptr<const void> Keep;  // set for copies
};

using ResourceKey = std::pair<std::string, std::string>;

// Names and types compare as FindResource compares them: a to z equal A to Z, every other byte
// as it is (AsciiCase.h).

bool LessIgnoringCase(const std::string& A, const std::string& B) {
  return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(),
                                      [](char X, char Y) { return AsciiUpper(X) < AsciiUpper(Y); });
}

struct KeyLess {
  bool operator()(const ResourceKey& A, const ResourceKey& B) const {
    if (LessIgnoringCase(A.first, B.first)) return true;
    if (LessIgnoringCase(B.first, A.first)) return false;
    return LessIgnoringCase(A.second, B.second);
  }
};

using Table = std::map<ResourceKey, ResourceEntry, KeyLess>;

// Built on first use: the embedded blobs register themselves from static constructors in
// other translation units, whose order against this one is unknown. The lock guards it against
// loads and registrations on other threads.
Table& ResourceTable() {
  static Table Entries;
  return Entries;
}

std::mutex& TableLock() {
  static std::mutex Lock;
  return Lock;
}

}  // namespace

void RegisterResource(const char* Name, const char* Type, const unsigned char* Data, size_t Size) {
  std::lock_guard<std::mutex> Hold(TableLock());
  ResourceEntry& Entry = ResourceTable()[ResourceKey(Name, Type)];
  Entry.Bytes = Data;
  Entry.Length = Size;
  Entry.Keep.reset();
}

void RegisterResourceCopy(const std::string& Name, const std::string& Type,
                          std::vector<unsigned char> Bytes) {
  auto Copy = std::make_shared<const std::vector<unsigned char>>(std::move(Bytes));
  std::lock_guard<std::mutex> Hold(TableLock());
  ResourceEntry& Entry = ResourceTable()[ResourceKey(Name, Type)];
  Entry.Bytes = Copy->data();
  Entry.Length = Copy->size();
  Entry.Keep = Copy;
}

namespace OpenGLutils::Vcl {

void* HInstance = nullptr;

TResourceStream::TResourceStream(void*, const std::string& Name, const char* Type)
    : Bytes(nullptr), Length(0) {
  std::lock_guard<std::mutex> Hold(TableLock());
  const Table& Entries = ResourceTable();
  auto Found = Name.empty() || !Type ? Entries.end() : Entries.find(ResourceKey(Name, Type));
  if (Found == Entries.end()) throw EResNotFound("Resource " + Name + " not found");
  Bytes = Found->second.Bytes;
  Length = Found->second.Length;
  Keep = Found->second.Keep;
}

void TResourceStream::ReadBuffer(void* Buffer, size_t Count) {
  if (Count > Length - Offset) throw EReadError("Stream read error");
  Read(Buffer, Count);
}

size_t TResourceStream::Read(void* Buffer, size_t Count) {
  size_t N = Count < Length - Offset ? Count : Length - Offset;
  if (N > 0) {
    const unsigned char* From = Bytes + Offset;
    unsigned char* To = static_cast<unsigned char*>(Buffer);
    std::copy(From, From + N, To);
  }
  Offset += N;
  return N;
}

}  // namespace OpenGLutils::Vcl
