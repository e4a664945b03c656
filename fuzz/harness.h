// harness.h - one input through LoadTextureImage, from a file or from a resource, with the
// module's result contract checked afterwards. The fuzz targets and the regression replay
// (tests/fuzz_regressions) share it, so a minimised input fails the same way in both.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One way into the module: which reader (by extension), file or resource, and the screen depth
// that the JPEG reader's defaults are chosen for.
struct FuzzTarget {
  const char* Name;          // also the folder name of its seeds and regression inputs
  const char* Extension;     // ".tga", ".bmp", ".jpg", ".png"
  const char* ResourceType;  // "TGA", "BMP", "JPEG", "PNG"
  bool FromResource;
  int ScreenDepth;
};
extern const FuzzTarget FuzzTargets[];
extern const size_t FuzzTargetCount;
const FuzzTarget* FindFuzzTarget(const std::string& Name);

// What the upload observed, filled in by whichever UploadTexture is linked.
struct UploadRecord {
  unsigned Width = 0;
  unsigned Height = 0;
  unsigned Format = 0;
  uint64_t Extent = 0;       // bytes read from Pixels
  bool OpaqueAlpha = false;  // four channels and every alpha byte 255
};

// How the harness sees uploads. The checking stand-in (check_upload.cpp) provides one; with the
// real GL upload there is none, and the caller checks the texture through GL itself.
struct UploadProbe {
  int (*Count)();        // uploads so far in this process
  GLuint (*LastName)();  // name returned by the latest upload
  UploadRecord (*LastRecord)();
};
extern const UploadProbe CheckedUploadProbe;  // defined by check_upload.cpp

struct MessageRecord {
  std::string Text;
  std::string Caption;
  unsigned Type = 0;
};

struct FuzzOutcome {
  std::string FileName;  // as passed to LoadTextureImage
  bool Result = false;
  GLuint Texture = 0;  // the caller's variable after the call
  int Uploads = -1;    // -1: not observed (no probe)
  UploadRecord Upload;
  std::vector<MessageRecord> Messages;
  std::string Violation;  // empty when the contract held
};

// The value the caller's texture variable holds before each call; on a false result it must
// still hold it.
constexpr GLuint UntouchedTexture = 0xA5A5A5A5u;

// Places the bytes (a temporary file, or resource "fuzz" of the target's type), calls
// LoadTextureImage(name, Texture, GL_LINEAR, GL_LINEAR, FromResource) and checks:
//  - at most one message box, style MB_OK, with a caption and text the reader may show;
//  - false: the variable untouched and no upload;
//  - true: exactly one upload, its name in the variable, no message, and a format the reader
//    may pass (JPEG: four channels, alpha 255 throughout).
// Probe may be null (real upload): the upload checks are then left to the caller.
FuzzOutcome RunFuzzInput(const FuzzTarget& Target, const uint8_t* Data, size_t Size,
                         const UploadProbe* Probe);
