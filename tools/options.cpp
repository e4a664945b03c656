// options.cpp - texdump's arguments: options first (or anywhere before "--"), then IMAGE and
// an optional OUT ending in .png or .pam (any case).
#include "Options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AsciiCase.h"
#include "PrintableText.h"
#include "System.h"

// Turns argv into an Options in one pass from left to right, then checks the positionals. Depths
// and filters are written straight into Result as they are parsed, so a repeated one keeps its
// last value, and Result may be partly filled when the answer is Bad. Help and version return at
// once, before later arguments are looked at.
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
const Filter Filters[] = {
    {"GL_NEAREST", GL_NEAREST},
    {"GL_LINEAR", GL_LINEAR},
    {"GL_NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST},
    {"GL_LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST},
    {"GL_NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR},
    {"GL_LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR},
};

// The name must match exactly, case included; Value is untouched otherwise.
bool ParseFilter(const char* Text, GLenum& Value) {
  for (const Filter& f : Filters)
    if (std::strcmp(Text, f.Name) == 0) {
      Value = f.Value;
      return true;
    }
  return false;
}

bool ParseDepth(const char* Text, int& Bits) {
  char* end = nullptr;
  long value = std::strtol(Text, &end, 10);
  // Text without digits leaves end at Text, and a tail leaves it before the terminator: "24" gives
  // 24, "24x" and "33" fail. An overflowing number comes back as LONG_MAX or LONG_MIN and fails
  // the range.
  if (end == Text || *end != '\0' || value < 1 || value > 32) return false;
  Bits = static_cast<int>(value);
  return true;
}

}  // namespace

bool EndsWithNoCase(const std::string& Text, const char* Suffix) {
  size_t n = std::strlen(Suffix);
  // Keeps the unsigned subtraction below from wrapping.
  if (Text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (AsciiUpper(Text[Text.size() - n + i]) != AsciiUpper(Suffix[i])) return false;
  return true;
}

Request ParseOptions(int argc, char** argv, Options& Result) {
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool ok = true;
    if (optionsEnded) {
      positional.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--from-resource") {
      Result.FromResource = true;
    } else if (arg == "--embed") {
      // All three values must be there: with i at 1, argc must be at least 5. They are taken as
      // they stand, even when they begin with dashes.
      ok = i + 3 < argc;
      if (ok) {
        Result.Embeds.push_back({argv[i + 1], argv[i + 2], argv[i + 3], {}});
        i += 3;
      }
    } else if (arg == "--screen-depth") {
      // ++i runs only when a value follows, so the message below names the refused value, or the
      // option itself when nothing follows it.
      ok = i + 1 < argc && ParseDepth(argv[++i], Result.ScreenDepth);
    } else if (arg == "--mag") {
      ok = i + 1 < argc && ParseFilter(argv[++i], Result.MagFilter);
    } else if (arg == "--min") {
      ok = i + 1 < argc && ParseFilter(argv[++i], Result.MinFilter);
    } else if (arg == "--help" || arg == "-h" || IsSystemHelpSwitch(arg)) {
      return Request::Help;
    } else if (arg == "--version") {
      return Request::Version;
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      ok = false;
    } else {
      positional.push_back(arg);
    }
    if (!ok) {
      std::fprintf(stderr, "texdump: bad argument near '%s'\n%s", PrintableText(argv[i]).c_str(),
                   Usage);
      return Request::Bad;
    }
  }
  if (positional.empty() || positional.size() > 2) {
    std::fputs(Usage, stderr);
    return Request::Bad;
  }
  Result.Image = positional[0];
  Result.Out = positional.size() == 2 ? positional[1] : std::string();
  // Without OUT this is false, and the check below lets the empty name through.
  Result.OutIsPng = EndsWithNoCase(Result.Out, ".png");
  if (!Result.Out.empty() && !Result.OutIsPng && !EndsWithNoCase(Result.Out, ".pam")) {
    std::fprintf(stderr, "texdump: OUT must end in .png or .pam: %s\n",
                 PrintableText(Result.Out).c_str());
    return Request::Bad;
  }
  return Request::Load;
}
