// options.cpp - texdump's arguments: options first (or anywhere before "--"), then IMAGE and
// an optional OUT ending in .png or .pam (any case).
#include "Options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AsciiCase.h"
#include "PrintableText.h"
#include "System.h"

const char Usage[] =
    "usage: texdump [--from-resource] [--embed NAME TYPE PATH]... [--screen-depth BITS]\n"
    "               [--mag F] [--min F] [--] IMAGE [OUT.png|OUT.pam]\n"
    "       texdump -h | --help | --version\n"
    "  F: GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,\n"
    "     GL_NEAREST_MIPMAP_LINEAR or GL_LINEAR_MIPMAP_LINEAR (default GL_LINEAR)\n";

namespace {

struct Filter {
  const char* Name;
  GLenum Value;
};
// The names here are the ones Usage lists, so a change to one belongs in the other too.
const Filter Filters[] = {
    {"GL_NEAREST", GL_NEAREST},
    {"GL_LINEAR", GL_LINEAR},
    {"GL_NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST},
    {"GL_LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST},
    {"GL_NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR},
    {"GL_LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR},
};

// The match is exact, case included. An unknown name leaves Value alone.
bool ParseFilter(const char* Text, GLenum& Value) {
  for (const Filter& F : Filters)
    if (std::strcmp(Text, F.Name) == 0) {
      Value = F.Value;
      return true;
    }
  return false;
}

bool ParseDepth(const char* Text, int& Bits) {
  char* End = nullptr;
  long Value = std::strtol(Text, &End, 10);
  // End == Text catches text without digits, *End a tail as in "16x". A number too large for long
  // comes back as LONG_MAX or LONG_MIN and fails the range test.
  if (End == Text || *End != '\0' || Value < 1 || Value > 32) return false;
  Bits = static_cast<int>(Value);
  return true;
}

}  // namespace

bool EndsWithNoCase(const std::string& Text, const char* Suffix) {
  size_t N = std::strlen(Suffix);
  // Without this test the unsigned Text.size() - N below would wrap for a short Text.
  if (Text.size() < N) return false;
  for (size_t I = 0; I < N; ++I)
    if (AsciiUpper(Text[Text.size() - N + I]) != AsciiUpper(Suffix[I])) return false;
  return true;
}

// Arguments are taken left to right: a repeated option overwrites its earlier value, while each
// --embed adds an entry. Result may be partly filled when the answer is not Load.
Request ParseOptions(int argc, char** argv, Options& Result) {
  std::vector<std::string> Positional;
  bool OptionsEnded = false;
  for (int I = 1; I < argc; ++I) {
    std::string Arg = argv[I];
    bool Ok = true;
    if (OptionsEnded) {
      Positional.push_back(Arg);
    } else if (Arg == "--") {
      OptionsEnded = true;
    } else if (Arg == "--from-resource") {
      Result.FromResource = true;
    } else if (Arg == "--embed") {
      // All three values must exist: with I = 1, argc must be at least 5. They are taken as they
      // stand, even if one begins with "--".
      Ok = I + 3 < argc;
      if (Ok) {
        Result.Embeds.push_back({argv[I + 1], argv[I + 2], argv[I + 3], {}});
        I += 3;
      }
    } else if (Arg == "--screen-depth") {
      Ok = I + 1 < argc && ParseDepth(argv[++I], Result.ScreenDepth);
    } else if (Arg == "--mag") {
      Ok = I + 1 < argc && ParseFilter(argv[++I], Result.MagFilter);
    } else if (Arg == "--min") {
      Ok = I + 1 < argc && ParseFilter(argv[++I], Result.MinFilter);
    } else if (Arg == "--help" || Arg == "-h" || IsSystemHelpSwitch(Arg)) {
      // Returns at once: later arguments go unchecked, but an earlier bad one has already ended
      // the loop.
      return Request::Help;
    } else if (Arg == "--version") {
      return Request::Version;
    } else if (Arg.size() > 2 && Arg.compare(0, 2, "--") == 0) {
      // Only unknown words beginning with "--" are refused; "-x" counts as a positional argument.
      Ok = false;
    } else {
      Positional.push_back(Arg);
    }
    if (!Ok) {
      std::fprintf(stderr, "texdump: bad argument near '%s'\n%s", PrintableText(argv[I]).c_str(),
                   Usage);
      return Request::Bad;
    }
  }
  if (Positional.empty() || Positional.size() > 2) {
    std::fputs(Usage, stderr);
    return Request::Bad;
  }
  Result.Image = Positional[0];
  Result.Out = Positional.size() == 2 ? Positional[1] : std::string();
  // An empty Out is shorter than the suffix, so this gives false.
  Result.OutIsPng = EndsWithNoCase(Result.Out, ".png");
  if (!Result.Out.empty() && !Result.OutIsPng && !EndsWithNoCase(Result.Out, ".pam")) {
    std::fprintf(stderr, "texdump: OUT must end in .png or .pam: %s\n",
                 PrintableText(Result.Out).c_str());
    return Request::Bad;
  }
  return Request::Load;
}
