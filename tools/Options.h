// Options.h - texdump's command line: what it asks for, and the one place that reads it.
#pragma once

#include <string>
#include <vector>

#include "OpenGLutils/GLHeaders.h"

// A file for --embed: the resource (Name, Type) with the bytes of the file at Path (read later,
// where the system's resources are made).
struct Embed {
  std::string Name, Type, Path;
  std::vector<unsigned char> Bytes;
};

struct Options {
  bool FromResource = false;
  int ScreenDepth = 32;         // the screen the JPEG component is told of
  unsigned MagFilter = 0x2601;  // GL_LINEAR
  unsigned MinFilter = 0x2601;
  std::vector<Embed> Embeds;
  std::string Image;
  std::string Out;        // empty: nothing written
  bool OutIsPng = false;  // else PAM
};

enum class Request {
  Load,     // Options filled in
  Help,     // -h, --help (and the system's own help switch): the usage on stdout, exit 0
  Version,  // --version: "texdump VERSION" on stdout, exit 0
  Bad,      // said on stderr with the usage: exit 2
};

// Reads argv; for Bad the reason and the usage are printed already.
Request ParseOptions(int argc, char** argv, Options& Result);

extern const char Usage[];

// Whether Text ends in Suffix but for the case of the letters a to z (AsciiCase.h).
bool EndsWithNoCase(const std::string& Text, const char* Suffix);
