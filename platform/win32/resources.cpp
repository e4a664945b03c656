// resources.cpp (Win32) - the resource stream over the executable's real resources:
// FindResourceA, LoadResource, SizeofResource and LockResource. The bytes stay mapped with the
// module, so the stream only reads them; nothing is given back when it goes. Bytes a
// TMemoryResource holds for this thread come first.
#include <algorithm>

#include "Vcl.h"
#include "Win32.h"

void* HInstance = nullptr;  // set by PlatformStartup; nullptr also means the executable itself

TResourceStream::TResourceStream(void* Module, const std::string& Name, const char* Type)
    : Bytes(nullptr), Length(0) {
  if (TakeMemoryResource(Bytes, Length)) return;
  HMODULE module = Module ? static_cast<HMODULE>(Module) : GetModuleHandleA(nullptr);
  // "" would not reach FindResourceA's string compare as a name, so it is refused here.
  HRSRC found = Name.empty() || !Type || !*Type ? nullptr : FindResourceA(module, Name.c_str(), Type);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) throw EResNotFound("Resource " + Name + " not found");
  Bytes = static_cast<const unsigned char*>(bytes);
  Length = SizeofResource(module, found);
}

void TResourceStream::ReadBuffer(void* Buffer, size_t Count) {
  if (Count > Length - Offset) throw EReadError("Stream read error");
  Read(Buffer, Count);
}

size_t TResourceStream::Read(void* Buffer, size_t Count) {
  size_t n = std::min(Count, Length - Offset);
  if (n > 0) std::copy(Bytes + Offset, Bytes + Offset + n, static_cast<unsigned char*>(Buffer));
  Offset += n;
  return n;
}
