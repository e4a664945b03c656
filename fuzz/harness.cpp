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

// CheckContract picks its upload rules by Extension and RunFuzzInput passes ScreenDepth to
// InitJPEGDefaults, so JPEG has a second pair of rows at depth 8. A row with a new extension would
// be judged by the rules for TGA.
const FuzzTarget FuzzTargets[] = {
    {"tga_file", ".tga", "TGA", false, 24},       {"tga_resource", ".tga", "TGA", true, 24},
    {"bmp_file", ".bmp", "BMP", false, 24},       {"bmp_resource", ".bmp", "BMP", true, 24},
    {"jpeg_file", ".jpg", "JPEG", false, 24},     {"jpeg_resource", ".jpg", "JPEG", true, 24},
    {"jpeg_file_8bit", ".jpg", "JPEG", false, 8}, {"jpeg_resource_8bit", ".jpg", "JPEG", true, 8},
    {"png_file", ".png", "PNG", false, 24},       {"png_resource", ".png", "PNG", true, 24},
};
// The extern declaration in harness.h gives this const external linkage. Users there see
// FuzzTargets without its size and need the count to walk it.
const size_t FuzzTargetCount = sizeof(FuzzTargets) / sizeof(FuzzTargets[0]);

// Exact, case-sensitive match. The pointer goes into the static table, so it stays valid and must
// not be freed; an unknown name gives null.
const FuzzTarget* FindFuzzTarget(const std::string& Name) {
  for (const FuzzTarget& t : FuzzTargets)
    if (Name == t.Name) return &t;
  return nullptr;
}

namespace {

// Points at a local vector of RunFuzzInput while a load is running and is null otherwise. Being
// one global, it does not allow two runs at once in different threads.
std::vector<MessageRecord>* Recorded = nullptr;

// Null strings are stored as empty ones, because building a std::string from a null pointer is
// undefined.
void RecordBox(void*, LPCSTR text, LPCSTR caption, UINT type) {
  if (Recorded) Recorded->push_back({text ? text : "", caption ? caption : "", type});
}

// One file per process (fuzzers may run side by side), in memory where the system has it.
std::string InputFileName(const char* Extension) {
  static std::string dir;
  if (dir.empty()) dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return dir + "/envmap-fuzz-" + std::to_string(getpid()) + Extension;
}

// Deletes the temporary file on leaving RunFuzzInput, after the load and the contract check. An
// empty Name, as in a resource run, deletes nothing.
struct InputFile {
  std::string Name;
  ~InputFile() {
    if (!Name.empty()) unlink(Name.c_str());
  }
};

// write may take fewer bytes than asked, so the loop goes on from done. An error or a zero return
// ends it with done below Size, hence false; Size 0 leaves an empty file and returns true.
bool WriteAll(const std::string& Name, const uint8_t* Data, size_t Size) {
  int fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < Size) {
    ssize_t n = write(fd, Data + done, Size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  return done == Size;
}

bool IsOneOf(const std::string& s, std::initializer_list<const char*> options) {
  for (const char* o : options)
    if (s == o) return true;
  return false;
}

// The captions a reader may show when its input exists (file written, resource registered).
bool CaptionAllowed(const FuzzTarget& t, const std::string& caption) {
  std::string ext = t.Extension;
  if (ext == ".tga")
    return t.FromResource ? IsOneOf(caption, {"TGA File Error", "BMP Unit"})
                          : IsOneOf(caption, {"TGA File Error"});
  if (ext == ".png") return caption == "PNG Unit";
  return caption == "BMP Unit";  // BMP and JPEG, both branches
}

// The name must appear as it was passed to LoadTextureImage, so a TGA resource run needs
// "fuzz.tga" in the text.
bool TextAllowed(const FuzzTarget& t, const std::string& text, const std::string& fileName) {
  if (text.find(fileName) != std::string::npos) return true;
  // The BMP file branch's two read failures are the only texts without the name.
  return std::string(t.Extension) == ".bmp" && !t.FromResource &&
         IsOneOf(text, {"Error reading palette", "Error reading bitmap data"});
}

// Returns the first broken rule as text, or an empty string when the contract held. Messages are
// judged first, for both results; then a false result and a true one go separate ways.
std::string CheckContract(const FuzzTarget& t, const FuzzOutcome& o, const UploadProbe* probe) {
  if (o.Messages.size() > 1)
    return std::to_string(o.Messages.size()) + " message boxes in one call";
  for (const MessageRecord& m : o.Messages) {
    if (m.Type != MB_OK) return "message box style " + std::to_string(m.Type) + ", not MB_OK";
    if (!CaptionAllowed(t, m.Caption)) return "unexpected caption \"" + m.Caption + "\"";
    if (!TextAllowed(t, m.Text, o.FileName)) return "unexpected text \"" + m.Text + "\"";
  }
  if (!o.Result) {
    if (o.Texture != UntouchedTexture) return "false result but the texture variable changed";
    // Without a probe Uploads stays -1, which the comparison alone would report as an upload.
    if (probe && o.Uploads != 0)
      return "false result after " + std::to_string(o.Uploads) + " upload(s)";
    return "";
  }
  if (!o.Messages.empty()) return "true result with a message box";
  if (o.Texture == UntouchedTexture) return "true result but the texture variable is unchanged";
  if (!probe) return "";
  if (o.Uploads != 1) return "true result after " + std::to_string(o.Uploads) + " uploads";
  if (o.Texture != probe->LastName()) return "texture variable does not hold the uploaded name";
  std::string ext = t.Extension;
  if (ext == ".jpg") {
    if (o.Upload.Format != GL_RGBA) return "JPEG uploaded without four channels";
    // A picture with no pixels has no alpha to judge.
    if (o.Upload.Width && o.Upload.Height && !o.Upload.OpaqueAlpha)
      return "JPEG uploaded with alpha other than 255";
  } else if (ext == ".png") {
    // Unlike BMP and TGA below, PNG may not pass the BGR orders.
    if (o.Upload.Format != GL_RGB && o.Upload.Format != GL_RGBA)
      return "PNG uploaded with format " + std::to_string(o.Upload.Format);
  } else if (o.Upload.Format != GL_RGB && o.Upload.Format != GL_RGBA && o.Upload.Format != GL_BGR &&
             o.Upload.Format != GL_BGRA) {
    // BMP and TGA: three or four channels, in either order of the colour bytes.
    return (ext == ".bmp" ? "BMP" : "TGA") + std::string(" uploaded with format ") +
           std::to_string(o.Upload.Format);
  }
  return "";
}

}  // namespace

FuzzOutcome RunFuzzInput(const FuzzTarget& Target, const uint8_t* Data, size_t Size,
                         const UploadProbe* Probe) {
  FuzzOutcome out;
  InitJPEGDefaults(Target.ScreenDepth);

  InputFile file;
  if (Target.FromResource) {
    // The reader gets the name with its extension, while the resource is registered as plain
    // "fuzz".
    out.FileName = std::string("fuzz") + Target.Extension;
    RegisterResourceCopy("fuzz", Target.ResourceType,
                         std::vector<unsigned char>(Data, Data + Size));
  } else {
    out.FileName = InputFileName(Target.Extension);
    if (!WriteAll(out.FileName, Data, Size)) {
      // Nothing was loaded on this path: Result stays false, Uploads stays -1, and the text in
      // Violation tells the caller why.
      out.Violation = "harness: cannot write " + out.FileName;
      return out;
    }
    file.Name = out.FileName;
  }

  std::vector<MessageRecord> boxes;
  Recorded = &boxes;
  SetMessageBoxHandler(RecordBox, nullptr);
  // The probe counts over the whole process, so this run's uploads are the difference from here.
  int before = Probe ? Probe->Count() : 0;

  GLuint texture = UntouchedTexture;
  out.Result = LoadTextureImage(out.FileName, texture, GL_LINEAR, GL_LINEAR, Target.FromResource);

  out.Texture = texture;
  if (Probe) {
    out.Uploads = Probe->Count() - before;
    // With no upload in this run, LastRecord would return that of an earlier input.
    if (out.Uploads > 0) out.Upload = Probe->LastRecord();
  }
  // Unhooked before boxes is moved from and destroyed, so that a later message box cannot write
  // through a dangling pointer.
  SetMessageBoxHandler(nullptr, nullptr);
  Recorded = nullptr;
  out.Messages = std::move(boxes);
  // Comes last because it reads the messages, texture and upload fields filled in above.
  out.Violation = CheckContract(Target, out, Probe);
  return out;
}
