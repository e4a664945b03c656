// loader.cpp - LoadTextureImage, the module's entry: picks the reader by the name's last four
// characters and turns every failure that escapes a reader into false. Also ResourceNameOf and
// LoadTextureImageFromMemory, the resource branch over bytes in memory.
#include "OpenGLutils.h"

#include "AsciiCase.h"
#include "MemoryReaders.h"
#include "Vcl.h"

namespace {

// Up to four characters from position L - 3 (1-based, L the length), clamped to position 1, with
// a to z upper-cased and every other byte, 8-bit ones included, as it is.
std::string LastFourUpperCased(const std::string& FileName) {
  size_t Length = FileName.size();
  size_t Start = Length > 4 ? Length - 4 : 0;
  return AsciiUpperCased(FileName).substr(Start, 4);
}

}  // namespace

std::string ResourceNameOf(const std::string& FileName) {
  size_t Dot = FileName.find('.');
  return Dot == std::string::npos ? std::string() : FileName.substr(0, Dot);
}

bool LoadTextureImage(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                      GLenum MinFilter, bool FromResource) {
  bool Result = false;
  try {
    // Four characters match at most one reader.
    const std::string Extension = LastFourUpperCased(FileName);
    if (Extension == ".BMP")
      Result = ReadBmpTexture(FileName, Texture, MagFilter, MinFilter, FromResource);
    if (Extension == ".JPG")
      Result = ReadJpegTexture(FileName, Texture, MagFilter, MinFilter, FromResource);
    if (Extension == ".TGA")
      Result = ReadTgaTexture(FileName, Texture, MagFilter, MinFilter, FromResource);
    if (Extension == ".PNG")
      Result = ReadPngTexture(FileName, Texture, MagFilter, MinFilter, FromResource);
  } catch (...) {
    Result = false;  // the reader released what it held; the caller sees false, no message
  }
  return Result;
}

bool LoadTextureImageFromMemory(const void* Data, size_t Size, const std::string& FileName,
                                GLuint& Texture, GLenum MagFilter, GLenum MinFilter) {
  if (!Data && Size != 0) return false;
  bool Result = false;
  try {
    // As LoadTextureImage picks the reader: four characters match at most one.
    const std::string Extension = LastFourUpperCased(FileName);
    if (Extension == ".BMP")
      Result = ReadBmpTextureFromMemory(Data, Size, FileName, Texture, MagFilter, MinFilter);
    if (Extension == ".JPG")
      Result = ReadJpegTextureFromMemory(Data, Size, FileName, Texture, MagFilter, MinFilter);
    if (Extension == ".TGA")
      Result = ReadTgaTextureFromMemory(Data, Size, FileName, Texture, MagFilter, MinFilter);
    if (Extension == ".PNG")
      Result = ReadPngTextureFromMemory(Data, Size, FileName, Texture, MagFilter, MinFilter);
  } catch (...) {
    Result = false;  // the reader released what it held; the caller sees false, no message
  }
  return Result;
}
