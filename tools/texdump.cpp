// texdump - loads one image through the texture module (LoadTextureImage) into a hidden GL
// context, prints what GL made of it and writes level 0 as read back from GL.
//
//   texdump [--from-resource] [--embed NAME TYPE PATH]... [--screen-depth BITS]
//           [--mag F] [--min F] IMAGE [OUT.png|OUT.pam]
//
// On success it prints "texture N WxH internal=0xXXXX levels=L" and writes OUT (if given) with
// the texture's top row first, so that the picture stands upright: RGB for a texture without
// alpha, RGB + alpha otherwise. OUT is written beside itself and renamed into place, so a
// failed write leaves no partial picture. Every message box of the module becomes one stderr
// line "CAPTION: TEXT"; a name the module has no reader for is said on stderr too (the module
// itself fails it silently). Exit code 0 when LoadTextureImage returned true, 1 when false, 2
// for bad arguments, an --embed file that cannot be read (or is larger than the module's
// largest image buffer), OUT that cannot be written, or no GL context. "--" ends the options.
// Without --screen-depth the JPEG component sees a 32-bit screen; F defaults to GL_LINEAR.
#include "Platform.h"

#include <GL/gl.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "OpenGLutils.h"
#include "Vcl.h"

namespace {

const char Usage[] =
    "usage: texdump [--from-resource] [--embed NAME TYPE PATH]... [--screen-depth BITS]\n"
    "               [--mag F] [--min F] [--] IMAGE [OUT.png|OUT.pam]\n"
    "  F: GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,\n"
    "     GL_NEAREST_MIPMAP_LINEAR or GL_LINEAR_MIPMAP_LINEAR (default GL_LINEAR)\n";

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
  if (end == Text || *end != '\0' || value < 1 || value > 32) return false;
  Bits = static_cast<int>(value);
  return true;
}

void PrintBox(void*, LPCSTR text, LPCSTR caption, UINT) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}

bool EndsWithNoCase(const std::string& Text, const char* Suffix) {
  size_t n = std::strlen(Suffix);
  if (Text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = Text[Text.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != Suffix[i]) return false;
  }
  return true;
}

// --- PNG writer: stored (uncompressed) deflate blocks, which every decoder reads. -----------

uint32_t Crc32(const uint8_t* Data, size_t Size, uint32_t Crc = 0) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  Crc = ~Crc;
  for (size_t i = 0; i < Size; ++i) Crc = table[(Crc ^ Data[i]) & 0xFF] ^ (Crc >> 8);
  return ~Crc;
}

void PutBigEndian32(std::vector<uint8_t>& Out, uint32_t Value) {
  for (int shift = 24; shift >= 0; shift -= 8) Out.push_back(static_cast<uint8_t>(Value >> shift));
}

void PutChunk(std::vector<uint8_t>& Out, const char* Type, const std::vector<uint8_t>& Body) {
  PutBigEndian32(Out, static_cast<uint32_t>(Body.size()));
  size_t start = Out.size();
  Out.insert(Out.end(), Type, Type + 4);
  Out.insert(Out.end(), Body.begin(), Body.end());
  PutBigEndian32(Out, Crc32(&Out[start], Out.size() - start));
}

// Rows top first, Channels 3 (RGB) or 4 (RGBA).
std::vector<uint8_t> EncodePng(int Width, int Height, int Channels, const std::vector<uint8_t>& Rows) {
  std::vector<uint8_t> raw;  // each row: filter byte 0, then the samples
  size_t rowBytes = size_t(Width) * Channels;
  raw.reserve((rowBytes + 1) * Height);
  for (int y = 0; y < Height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), Rows.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
               Rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
  }
  std::vector<uint8_t> zlib = {0x78, 0x01};
  uint32_t a = 1, b = 0;  // Adler-32
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  size_t pos = 0;
  do {
    size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
    zlib.push_back(pos + n == raw.size() ? 1 : 0);  // BFINAL on the last block, BTYPE 00
    zlib.push_back(static_cast<uint8_t>(n));
    zlib.push_back(static_cast<uint8_t>(n >> 8));
    zlib.push_back(static_cast<uint8_t>(~n));
    zlib.push_back(static_cast<uint8_t>(~n >> 8));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  PutBigEndian32(zlib, (b << 16) | a);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian32(header, static_cast<uint32_t>(Width));
  PutBigEndian32(header, static_cast<uint32_t>(Height));
  header.push_back(8);                      // bit depth
  header.push_back(Channels == 4 ? 6 : 2);  // colour type: RGBA or RGB
  header.push_back(0);                      // deflate
  header.push_back(0);                      // adaptive filtering
  header.push_back(0);                      // no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", {});
  return png;
}

std::vector<uint8_t> EncodePam(int Width, int Height, int Channels, const std::vector<uint8_t>& Rows) {
  std::string header = "P7\nWIDTH " + std::to_string(Width) + "\nHEIGHT " + std::to_string(Height) +
                       "\nDEPTH " + std::to_string(Channels) + "\nMAXVAL 255\nTUPLTYPE " +
                       (Channels == 4 ? "RGB_ALPHA" : "RGB") + "\nENDHDR\n";
  std::vector<uint8_t> pam(header.begin(), header.end());
  pam.insert(pam.end(), Rows.begin(), Rows.end());
  return pam;
}

// Reading an --embed file stops as soon as it passes the module's largest image buffer: a
// device such as /dev/zero never ends.
bool AppendWithinBound(std::vector<unsigned char>& Bytes, const unsigned char* Chunk, size_t Count,
                       std::string& Why) {
  if (Bytes.size() + Count > MaxImageBufferBytes) {
    Why = "larger than " + std::to_string(MaxImageBufferBytes) + " bytes, the largest image the module takes";
    return false;
  }
  Bytes.insert(Bytes.end(), Chunk, Chunk + Count);
  return true;
}

#ifdef _WIN32
// WriteFile and ReadEmbedFile through kernel32, to the rules given with the POSIX ones below:
// Windows has no file modes to give, and only MoveFileExA replaces an existing file.
std::string SystemErrorText(DWORD Error) {
  char text[256] = {0};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Error, 0, text,
                           sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.')) text[--n] = '\0';
  return n ? std::string(text) : "error " + std::to_string(Error);
}

bool WriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::string temporary = Path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < Bytes.size();) {
    DWORD n = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(Bytes.size() - done, size_t(1) << 30));
    ok = ::WriteFile(file, Bytes.data() + done, chunk, &n, nullptr) && n > 0;
    done += n;
  }
  ok = FlushFileBuffers(file) && ok;
  ok = CloseHandle(file) && ok;
  ok = ok && MoveFileExA(temporary.c_str(), Path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileA(temporary.c_str());
  return ok;
}

bool ReadEmbedFile(const std::string& Path, std::vector<unsigned char>& Bytes, std::string& Why) {
  // A folder cannot be opened this way, so it is refused here.
  HANDLE file = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Why = SystemErrorText(GetLastError());
    return false;
  }
  Bytes.clear();
  bool ok = true;
  unsigned char chunk[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &n, nullptr)) {
      Why = SystemErrorText(GetLastError());
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!(ok = AppendWithinBound(Bytes, chunk, n, Why))) break;
  }
  CloseHandle(file);
  if (!ok) Bytes = std::vector<unsigned char>();
  return ok;
}
#else
// Writes a temporary file beside Path and renames it into place: Path is either the whole new
// picture or what it was before, never a picture cut short by a full disk.
bool WriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::string temporary = Path + ".XXXXXX";
  int fd = mkstemp(&temporary[0]);
  if (fd < 0) return false;
  // mkstemp makes the file private; the picture gets the mode any new file would get.
  mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  for (size_t done = 0; ok && done < Bytes.size();) {
    ssize_t n = write(fd, Bytes.data() + done, Bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), Path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

// Reads a whole --embed file, at most the module's largest image buffer (AppendWithinBound). A
// FIFO is read as it comes, so that a process substitution works. False with Why set on failure.
bool ReadEmbedFile(const std::string& Path, std::vector<unsigned char>& Bytes, std::string& Why) {
  int fd;
  do {
    fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Why = std::strerror(errno);
    return false;
  }
  struct stat info;
  int error = fstat(fd, &info) != 0 ? errno : (S_ISDIR(info.st_mode) ? EISDIR : 0);
  if (error != 0) {
    Why = std::strerror(error);
    close(fd);
    return false;
  }
  Bytes.clear();
  bool ok = true;
  unsigned char chunk[1 << 16];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Why = std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!(ok = AppendWithinBound(Bytes, chunk, static_cast<size_t>(n), Why))) break;
  }
  close(fd);
  if (!ok) Bytes = std::vector<unsigned char>();
  return ok;
}

#endif

// The front end's rule: the last four characters, upper-cased, name the reader.
bool HasReader(const std::string& Name) {
  return EndsWithNoCase(Name, ".bmp") || EndsWithNoCase(Name, ".jpg") || EndsWithNoCase(Name, ".png") ||
         EndsWithNoCase(Name, ".tga");
}

// A file for --embed: the resource (Name, Type) with the bytes of the file at Path.
struct Embed {
  std::string Name, Type, Path;
  std::vector<unsigned char> Bytes;
};

// Reads every --embed file; false, having said which and why, at the first that cannot be had.
bool ReadEmbedFiles(std::vector<Embed>& Files) {
  for (Embed& e : Files) {
    std::string why;
    if (!ReadEmbedFile(e.Path, e.Bytes, why)) {
      std::fprintf(stderr, "texdump: cannot read %s: %s\n", e.Path.c_str(), why.c_str());
      return false;
    }
  }
  return true;
}

#ifdef _WIN32
// A running executable's resources cannot grow, so on Windows --embed goes through a copy of
// this program with the files added as real resources (UpdateResourceA), which then does the
// load with the same command line and hands back its exit code. The copy knows itself by this
// variable and takes its resources as given.
const char EmbeddedCopyVariable[] = "TEXDUMP_EMBEDDED_COPY";

bool IsEmbeddedCopy() { return GetEnvironmentVariableA(EmbeddedCopyVariable, nullptr, 0) > 0; }

// The resource compiler stores names and types upper-cased, and FindResourceA upper-cases
// what it looks for; a copy's resources are stored the same way.
std::string UpperCase(std::string Text) {
  for (char& c : Text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Text;
}

// Returns the copy's exit code, or 2 when the copy cannot be made or started.
int RunCopyWithResources(const std::vector<Embed>& Files) {
  char self[MAX_PATH], folder[MAX_PATH], temporary[MAX_PATH];
  if (!GetModuleFileNameA(nullptr, self, MAX_PATH) || !GetTempPathA(MAX_PATH, folder) ||
      !GetTempFileNameA(folder, "tdp", 0, temporary)) {
    std::fprintf(stderr, "texdump: no temporary file for the copy with resources\n");
    return 2;
  }
  std::string copy = std::string(temporary) + ".exe";  // GetTempFileNameA made "temporary" itself
  bool made = CopyFileA(self, copy.c_str(), FALSE) != FALSE;
  HANDLE update = made ? BeginUpdateResourceA(copy.c_str(), FALSE) : nullptr;
  made = update != nullptr;
  for (const Embed& f : Files)
    made = made && UpdateResourceA(update, UpperCase(f.Type).c_str(), UpperCase(f.Name).c_str(),
                                   MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                   const_cast<unsigned char*>(f.Bytes.data()),
                                   static_cast<DWORD>(f.Bytes.size()));
  if (update && !EndUpdateResourceA(update, made ? FALSE : TRUE)) made = false;
  int status = 2;
  if (!made) {
    std::fprintf(stderr, "texdump: cannot add the resources to %s\n", copy.c_str());
  } else {
    SetEnvironmentVariableA(EmbeddedCopyVariable, "1");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    std::fflush(stdout);
    std::fflush(stderr);
    if (CreateProcessA(copy.c_str(), GetCommandLineA(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
      DWORD code = 2;
      WaitForSingleObject(process.hProcess, INFINITE);
      GetExitCodeProcess(process.hProcess, &code);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      status = static_cast<int>(code);
    } else {
      std::fprintf(stderr, "texdump: cannot start %s\n", copy.c_str());
    }
  }
  DeleteFileA(copy.c_str());
  DeleteFileA(temporary);
  return status;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // First of all: a standard stream texdump was started without is opened on /dev/null, so that
  // neither the image, nor OUT, nor GL's files take its number.
  KeepStandardStreamsOpen();

  // Arguments.
  bool fromResource = false;
  int screenDepth = 32;
  GLenum mag = GL_LINEAR;
  GLenum min = GL_LINEAR;
  std::vector<std::string> positional;
  std::vector<Embed> embeds;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool ok = true;
    if (optionsEnded) {
      positional.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--from-resource") {
      fromResource = true;
    } else if (arg == "--embed") {
      ok = i + 3 < argc;
      if (ok) {
        embeds.push_back({argv[i + 1], argv[i + 2], argv[i + 3], {}});
        i += 3;
      }
    } else if (arg == "--screen-depth") {
      ok = i + 1 < argc && ParseDepth(argv[++i], screenDepth);
    } else if (arg == "--mag") {
      ok = i + 1 < argc && ParseFilter(argv[++i], mag);
    } else if (arg == "--min") {
      ok = i + 1 < argc && ParseFilter(argv[++i], min);
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      ok = false;
    } else {
      positional.push_back(arg);
    }
    if (!ok) {
      std::fprintf(stderr, "texdump: bad argument near '%s'\n%s", argv[i], Usage);
      return 2;
    }
  }
  if (positional.empty() || positional.size() > 2) {
    std::fputs(Usage, stderr);
    return 2;
  }
  const std::string image = positional[0];
  const std::string out = positional.size() == 2 ? positional[1] : std::string();
  bool png = EndsWithNoCase(out, ".png");
  if (!out.empty() && !png && !EndsWithNoCase(out, ".pam")) {
    std::fprintf(stderr, "texdump: OUT must end in .png or .pam: %s\n", out.c_str());
    return 2;
  }

#ifdef _WIN32
  // The copy with the files as its resources does the whole load; this process needs no GL.
  if (!embeds.empty() && !IsEmbeddedCopy()) return ReadEmbedFiles(embeds) ? RunCopyWithResources(embeds) : 2;
#endif
  // Set-up: a GL context, resources, the JPEG component's start-up default, message boxes.
  if (!CreateHiddenGLContext()) {
    std::fprintf(stderr, "texdump: no OpenGL context\n");
    return 2;
  }
#ifndef _WIN32
  if (!ReadEmbedFiles(embeds)) return 2;
  for (Embed& e : embeds) RegisterResourceCopy(e.Name, e.Type, std::move(e.Bytes));
#endif
  InitJPEGDefaults(screenDepth);
  SetMessageBoxHandler(PrintBox, nullptr);

  // The load.
  GLuint texture = 0;
  bool loaded = LoadTextureImage(image, texture, mag, min, fromResource);
  SetMessageBoxHandler(nullptr, nullptr);
  // The context is left to the end of the process: tearing it down unloads the GL driver, and
  // its lifetime allocations could then no longer be told apart from leaks of our own.
  if (!loaded) {
    if (!HasReader(image))
      std::fprintf(stderr,
                   "texdump: no reader for %s: the module reads names ending in .bmp, .jpg, .png or .tga (any case)\n",
                   image.c_str());
    return 1;
  }

  glBindTexture(GL_TEXTURE_2D, texture);
  GLint width = 0, height = 0, internal = 0, alphaBits = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
  // Levels with an image, counted from 0; past the implementation's last level the query fails
  // and leaves the value alone, so each one starts from 0.
  int levels = 0;
  for (GLint w = width, h = height; levels < 32 && w > 0 && h > 0; ++levels) {
    w = h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, levels + 1, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, levels + 1, GL_TEXTURE_HEIGHT, &h);
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  std::printf("texture %u %dx%d internal=0x%04X levels=%d\n", texture, width, height,
              static_cast<unsigned>(internal), levels);
  std::fflush(stdout);

  int status = 0;
  if (!out.empty()) {
    if (width == 0 || height == 0) {
      std::fprintf(stderr, "texdump: level 0 holds no image; %s not written\n", out.c_str());
    } else {
      int channels = alphaBits > 0 ? 4 : 3;
      size_t rowBytes = size_t(width) * channels;
      std::vector<uint8_t> texels(rowBytes * height);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, 0, channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, texels.data());
      std::vector<uint8_t> rows;  // top row (t = 1) first
      rows.reserve(texels.size());
      for (GLint y = height - 1; y >= 0; --y)
        rows.insert(rows.end(), texels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                    texels.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
      std::vector<uint8_t> file = png ? EncodePng(width, height, channels, rows)
                                      : EncodePam(width, height, channels, rows);
      if (!WriteFile(out, file)) {
        std::fprintf(stderr, "texdump: cannot write %s\n", out.c_str());
        status = 2;
      }
    }
  }
  return status;
}
