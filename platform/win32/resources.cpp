// resources.cpp (Win32) - the resource stream over the executable's real resources:
// FindResourceA, LoadResource, SizeofResource and LockResource. The bytes stay mapped with the
// module, so the stream only reads them; nothing is given back when it goes.
#include <algorithm>

#include "Vcl.h"
#include "Win32.h"

namespace OpenGLutils::Vcl {

void* HInstance = nullptr;  // set by PlatformStartup; nullptr also means the executable itself

TResourceStream::TResourceStream(void* Module, const std::string& Name, const char* Type)
    : Bytes(nullptr), Length(0) {
  HMODULE Handle = Module ? static_cast<HMODULE>(Module) : GetModuleHandleA(nullptr);
  // "" would not reach FindResourceA's string compare as a name, so it is refused here.
  HRSRC Found =
      Name.empty() || !Type || !*Type ? nullptr : FindResourceA(Handle, Name.c_str(), Type);
  HGLOBAL Loaded = Found ? LoadResource(Handle, Found) : nullptr;
  const void* Locked = Loaded ? LockResource(Loaded) : nullptr;
  if (!Locked) throw EResNotFound("Resource " + Name + " not found");
  Bytes = static_cast<const unsigned char*>(Locked);
  Length = SizeofResource(Handle, Found);
}

void TResourceStream::ReadBuffer(void* Buffer, size_t Count) {
  if (Count > Length - Offset) throw EReadError("Stream read error");
  Read(Buffer, Count);
}

size_t TResourceStream::Read(void* Buffer, size_t Count) {
  size_t N = std::min(Count, Length - Offset);
  if (N > 0) std::copy(Bytes + Offset, Bytes + Offset + N, static_cast<unsigned char*>(Buffer));
  Offset += N;
  return N;
}

}  // namespace OpenGLutils::Vcl
