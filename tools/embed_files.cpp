// embed_files.cpp - reading the --embed files, within the module's largest image buffer.
#include <cstdio>

#include "Limits.h"
#include "PrintableText.h"
#include "Resources.h"
#include "System.h"
#include "Vcl.h"

using OpenGLutils::Limits::MaxImageBufferBytes;

// A chunk goes in whole or not at all: one that would cross the bound leaves Bytes as it was,
// while a total of exactly MaxImageBufferBytes is still accepted.
bool AppendWithinBound(std::vector<unsigned char>& Bytes, const unsigned char* Chunk, size_t Count,
                       std::string& Why) {
  if (Bytes.size() + Count > MaxImageBufferBytes) {
    Why = "larger than " + std::to_string(MaxImageBufferBytes) +
          " bytes, the largest image the module takes";
    return false;
  }
  Bytes.insert(Bytes.end(), Chunk, Chunk + Count);
  return true;
}

// Fills each Bytes in place, in command-line order. After a failure the earlier entries keep their
// bytes; an empty list succeeds.
bool ReadEmbedFiles(std::vector<Embed>& Files) {
  for (Embed& E : Files) {
    std::string Why;
    if (!ReadEmbedFile(E.Path, E.Bytes, Why)) {
      std::fprintf(stderr, "texdump: cannot read %s: %s\n", PrintableText(E.Path).c_str(),
                   Why.c_str());
      return false;
    }
  }
  return true;
}
