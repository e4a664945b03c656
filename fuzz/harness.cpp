// harness.cpp - places one input where the chosen reader looks for it, runs LoadTextureImage
// and checks what came back against the module's result contract.
// Win32.h (through Platform.h) before the GL header, which defines APIENTRY only when it is not.
#include "Platform.h"
#include "harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "OpenGLutils.h"
#include "Vcl.h"

// The extension goes into the input's name and also selects the captions, texts and upload formats
// that the checks below accept. A row with a new extension needs its own branches there:
// CaptionAllowed would otherwise expect "BMP Unit". The last number reaches InitJPEGDefaults, and
// only JPEG has rows for both depths.
const FuzzTarget FuzzTargets[] = {
    {"tga_file", ".tga", "TGA", false, 24},       {"tga_resource", ".tga", "TGA", true, 24},
    {"bmp_file", ".bmp", "BMP", false, 24},       {"bmp_resource", ".bmp", "BMP", true, 24},
    {"jpeg_file", ".jpg", "JPEG", false, 24},     {"jpeg_resource", ".jpg", "JPEG", true, 24},
    {"jpeg_file_8bit", ".jpg", "JPEG", false, 8}, {"jpeg_resource_8bit", ".jpg", "JPEG", true, 8},
    {"png_file", ".png", "PNG", false, 24},       {"png_resource", ".png", "PNG", true, 24},
};
const size_t FuzzTargetCount = sizeof(FuzzTargets) / sizeof(FuzzTargets[0]);

// The match is exact. The pointer leads into the static table, so it stays valid; an unknown name
// gives null, which callers must test.
const FuzzTarget* FindFuzzTarget(const std::string& Name) {
  for (const FuzzTarget& T : FuzzTargets)
    if (Name == T.Name) return &T;
  return nullptr;
}

namespace {

// Where RecordBox puts its records. It points at a local of RunFuzzInput and is set only around
// the load, so runs must not overlap within a process.
std::vector<MessageRecord>* Recorded = nullptr;

void RecordBox(void*, LPCSTR Text, LPCSTR Caption, UINT Type) {
  // A null text or caption becomes an empty string, since a std::string cannot be built from null.
  if (Recorded) Recorded->push_back({Text ? Text : "", Caption ? Caption : "", Type});
}

// One file per process (fuzzers may run side by side), in memory where the system has it.
std::string InputFileName(const char* Extension) {
  static std::string Dir;
  // Chosen on the first call and kept. The process id separates parallel fuzzers, while inputs of
  // one process reuse the name: process 42 gets /dev/shm/envmap-fuzz-42.bmp.
  if (Dir.empty()) Dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return Dir + "/envmap-fuzz-" + std::to_string(getpid()) + Extension;
}

// Removes the input when RunFuzzInput returns, by which time the reader has finished with it. Name
// stays empty for a resource, and then nothing is unlinked.
struct InputFile {
  std::string Name;
  ~InputFile() {
    if (!Name.empty()) unlink(Name.c_str());
  }
};

// write may accept fewer bytes than asked, so the loop continues from Done. O_TRUNC drops the tail
// of a longer earlier input, and a Size of 0 leaves an empty file and counts as success.
bool WriteAll(const std::string& Name, const uint8_t* Data, size_t Size) {
  int Fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (Fd < 0) return false;
  size_t Done = 0;
  while (Done < Size) {
    ssize_t N = write(Fd, Data + Done, Size - Done);
    if (N <= 0) break;
    Done += static_cast<size_t>(N);
  }
  close(Fd);
  return Done == Size;
}

bool IsOneOf(const std::string& S, std::initializer_list<const char*> Options) {
  for (const char* O : Options)
    if (S == O) return true;
  return false;
}

// The captions a reader may show when its input exists (file written, resource registered).
bool CaptionAllowed(const FuzzTarget& T, const std::string& Caption) {
  std::string Ext = T.Extension;
  if (Ext == ".tga")
    return T.FromResource ? IsOneOf(Caption, {"TGA File Error", "BMP Unit"})
                          : IsOneOf(Caption, {"TGA File Error"});
  if (Ext == ".png") return Caption == "PNG Unit";
  return Caption == "BMP Unit";  // BMP and JPEG, both branches
}

// The name is the full path for a file and, for a resource, "fuzz" with the extension.
bool TextAllowed(const FuzzTarget& T, const std::string& Text, const std::string& FileName) {
  if (Text.find(FileName) != std::string::npos) return true;
  // The BMP file branch's two read failures are the only texts without the name.
  return std::string(T.Extension) == ".bmp" && !T.FromResource &&
         IsOneOf(Text, {"Error reading palette", "Error reading bitmap data"});
}

// Returns the first broken rule, or an empty string when all hold. Message boxes are checked
// first, then the rules for a false or a true result. Without a Probe the upload rules are
// skipped.
std::string CheckContract(const FuzzTarget& T, const FuzzOutcome& O, const UploadProbe* Probe) {
  if (O.Messages.size() > 1)
    return std::to_string(O.Messages.size()) + " message boxes in one call";
  for (const MessageRecord& M : O.Messages) {
    if (M.Type != MB_OK) return "message box style " + std::to_string(M.Type) + ", not MB_OK";
    if (!CaptionAllowed(T, M.Caption)) return "unexpected caption \"" + M.Caption + "\"";
    if (!TextAllowed(T, M.Text, O.FileName)) return "unexpected text \"" + M.Text + "\"";
  }
  if (!O.Result) {
    // RunFuzzInput stores UntouchedTexture in the variable before the load, so any other value
    // means that the reader wrote to it.
    if (O.Texture != UntouchedTexture) return "false result but the texture variable changed";
    if (Probe && O.Uploads != 0)
      return "false result after " + std::to_string(O.Uploads) + " upload(s)";
    return "";
  }
  if (!O.Messages.empty()) return "true result with a message box";
  if (O.Texture == UntouchedTexture) return "true result but the texture variable is unchanged";
  if (!Probe) return "";
  if (O.Uploads != 1) return "true result after " + std::to_string(O.Uploads) + " uploads";
  if (O.Texture != Probe->LastName()) return "texture variable does not hold the uploaded name";
  std::string Ext = T.Extension;
  if (Ext == ".jpg") {
    if (O.Upload.Format != GL_RGBA) return "JPEG uploaded without four channels";
    // A picture with a zero side has no alpha bytes to judge.
    if (O.Upload.Width && O.Upload.Height && !O.Upload.OpaqueAlpha)
      return "JPEG uploaded with alpha other than 255";
  } else if (Ext == ".png") {
    if (O.Upload.Format != GL_RGB && O.Upload.Format != GL_RGBA)
      return "PNG uploaded with format " + std::to_string(O.Upload.Format);
  } else if (O.Upload.Format != GL_RGB && O.Upload.Format != GL_RGBA && O.Upload.Format != GL_BGR &&
             O.Upload.Format != GL_BGRA) {
    // BMP and TGA: three or four channels, in either order of the colour bytes.
    return (Ext == ".bmp" ? "BMP" : "TGA") + std::string(" uploaded with format ") +
           std::to_string(O.Upload.Format);
  }
  return "";
}

}  // namespace

FuzzOutcome RunFuzzInput(const FuzzTarget& Target, const uint8_t* Data, size_t Size,
                         const UploadProbe* Probe) {
  FuzzOutcome Out;
  // Set for each input, because one process may run targets of different depths.
  InitJPEGDefaults(Target.ScreenDepth);

  InputFile File;
  if (Target.FromResource) {
    Out.FileName = std::string("fuzz") + Target.Extension;
    // Registered as plain "fuzz", although the reader is asked for the name with its extension.
    RegisterResourceCopy("fuzz", Target.ResourceType,
                         std::vector<unsigned char>(Data, Data + Size));
  } else {
    Out.FileName = InputFileName(Target.Extension);
    // Returns before the message handler is installed, so there is nothing to undo. The failure
    // travels in Violation and is reported like a broken contract.
    if (!WriteAll(Out.FileName, Data, Size)) {
      Out.Violation = "harness: cannot write " + Out.FileName;
      return Out;
    }
    File.Name = Out.FileName;
  }

  std::vector<MessageRecord> Boxes;
  Recorded = &Boxes;
  SetMessageBoxHandler(RecordBox, nullptr);
  // The probe counts uploads over the whole process, so this input's share is the difference.
  int Before = Probe ? Probe->Count() : 0;

  GLuint Texture = UntouchedTexture;
  Out.Result = LoadTextureImage(Out.FileName, Texture, GL_LINEAR, GL_LINEAR, Target.FromResource);

  Out.Texture = Texture;
  if (Probe) {
    Out.Uploads = Probe->Count() - Before;
    // Read only after an upload in this run; otherwise the record would describe an earlier input.
    if (Out.Uploads > 0) Out.Upload = Probe->LastRecord();
  }
  // Both go before Boxes is moved from and destroyed, so that a later message box cannot be
  // recorded into a dead vector.
  SetMessageBoxHandler(nullptr, nullptr);
  Recorded = nullptr;
  Out.Messages = std::move(Boxes);
  // Comes last because it judges the result, texture, uploads and messages gathered above.
  Out.Violation = CheckContract(Target, Out, Probe);
  return Out;
}
