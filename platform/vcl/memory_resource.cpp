// memory_resource.cpp - TMemoryResource: bytes in memory that the next resource stream opened on
// the same thread reads instead of a resource (Vcl.h). Both builds' resource streams ask for them.
#include "Vcl.h"

namespace OpenGLutils::Vcl {

namespace {
// The innermost TMemoryResource of this thread whose bytes no stream has taken yet.
thread_local TMemoryResource* Pending = nullptr;
}  // namespace

TMemoryResource::TMemoryResource(const void* Data, size_t Size)
    : Bytes(static_cast<const unsigned char*>(Data)), Length(Size), Outer(Pending) {
  Pending = this;
}

TMemoryResource::~TMemoryResource() {
  if (Pending == this) Pending = Outer;
}

bool TakeMemoryResource(const unsigned char*& Bytes, size_t& Length) {
  TMemoryResource* Memory = Pending;
  if (!Memory) return false;
  Pending = Memory->Outer;
  Bytes = Memory->Bytes;
  Length = Memory->Length;
  return true;
}

}  // namespace OpenGLutils::Vcl
