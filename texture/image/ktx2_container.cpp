// ktx2_container.cpp - KTX2 read as its file stores it (ReadKtx2): 2D textures and cube maps of
// BC1 to BC7 blocks and 8-bit uncompressed texels, their levels as stored or supercompressed
// with zstd or zlib; Basis Universal payloads refused by name. DecodeKtx2 and IsKtx2 for the
// format table.
#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <new>
#include <string>

#include "Codecs.h"
#include "StoredContainer.h"

namespace OpenGLutils::Formats {

namespace {

// The trailing CR LF, 0x1A and LF make the identifier fail to match once a text-mode transfer has
// converted line endings. ReadKtx2 and IsKtx2 both compare all 12 bytes.
const unsigned char Ktx2Id[12] = {0xAB, 'K', 'T', 'X', ' ', '2', '0', 0xBB, '\r', '\n', 0x1A, '\n'};

// Looks a format number up in both columns of StoredFormatNames. Srgb turns true only when the
// match comes from the VulkanSrgb column. A Vk of 0 matches no row, whatever the table holds
// there.
StoredFormat VulkanFormat(uint32_t Vk, bool& Srgb) {
  Srgb = false;
  for (const FormatNames& N : StoredFormatNames) {
    if (N.Vulkan == Vk && Vk != 0) return N.Format;
    if (N.VulkanSrgb == Vk && Vk != 0) {
      Srgb = true;
      return N.Format;
    }
  }
  return StoredFormat::Unknown;
}

// Scheme 2 goes to zstd and any other value to zlib, so the caller must have ruled out 0, 1 and
// everything above 3. To must have room for Expected bytes. A stream that yields fewer bytes
// counts as Corrupt too, so a partly written buffer is never taken for texels.
Status Inflate(uint32_t Scheme, const unsigned char* From, uint64_t Length, unsigned char* To,
               uint64_t Expected) {
  if (Scheme == 2) {
    const size_t Got =
        ZSTD_decompress(To, static_cast<size_t>(Expected), From, static_cast<size_t>(Length));
    return !ZSTD_isError(Got) && Got == Expected ? Status::Ok : Status::Corrupt;
  }
  // uncompress reads Got as the room in To and overwrites it with the number of bytes written,
  // hence the comparison afterwards.
  uLongf Got = static_cast<uLongf>(Expected);
  const int Result = uncompress(To, &Got, From, static_cast<uLong>(Length));
  return Result == Z_OK && Got == Expected ? Status::Ok : Status::Corrupt;
}

}  // namespace

// Refuses what it cannot read from the header alone, then has CheckShape judge the sides, and only
// then trusts T.Levels to size the level index. With HeaderOnly every index entry is still checked
// for bounds and size, but no level data is read. T may be partly filled when an error is
// returned.
Status ReadKtx2(const TextureFile& In, uint64_t FileSize, bool HeaderOnly, StoredTexture& T,
                const char*& Detail) {
  const unsigned char* Data = In.Data;
  const uint64_t Available = In.Available;
  // The level index starts at byte 80, so this one test covers all the fixed header reads below,
  // the last of which ends at byte 64.
  if (Available < 80 || std::memcmp(Data, Ktx2Id, 12) != 0) {
    Detail = "a KTX2 header that ends early";
    return Status::Corrupt;
  }
  T.Container = ImageFormat::Ktx2;
  const uint32_t Vk = Le32(Data + 12), Width = Le32(Data + 20), Height = Le32(Data + 24),
                 Depth = Le32(Data + 28), Layers = Le32(Data + 32), Faces = Le32(Data + 36),
                 Mips = Le32(Data + 40), Scheme = Le32(Data + 44);
  const uint32_t DfdOffset = Le32(Data + 48), DfdLength = Le32(Data + 52);
  const uint32_t KvdOffset = Le32(Data + 56), KvdLength = Le32(Data + 60);
  // Tested before the format, so that a file with scheme 1 and format 0 gets this message and not
  // the vaguer one below.
  if (Scheme == 1) {
    Detail = "Basis Universal (BasisLZ/ETC1S) payloads are not supported";
    return Status::Unsupported;
  }
  if (Vk == 0) {
    // VK_FORMAT_UNDEFINED: the data format descriptor's colour model says what it is.
    unsigned char Model = 0;
    // The model byte follows the 4-byte total size and 8 bytes of block header. The sum is made in
    // 64 bits so that a large DfdOffset cannot wrap. A failed read only selects the general
    // message; the status is Unsupported either way.
    const bool Uastc = DfdLength >= 16 && uint64_t(DfdOffset) + 16 <= FileSize &&
                       In.Copy(uint64_t(DfdOffset) + 12, 1, &Model) == Status::Ok && Model == 166;
    Detail = Uastc ? "Basis Universal (UASTC) payloads are not supported"
                   : "a KTX2 texture of an undefined format (Basis Universal?) is not supported";
    return Status::Unsupported;
  }
  if (Scheme > 3) {
    Detail = "a KTX2 supercompression scheme other than zstd and zlib";
    return Status::Unsupported;
  }
  if (Height == 0 || Depth > 1 || Layers > 1) {
    Detail = "only 2D KTX2 textures are supported (no 1D, 3D or arrays)";
    return Status::Unsupported;
  }
  if (Faces != 1 && Faces != 6) {
    Detail = "a KTX2 face count other than 1 or 6";
    return Status::Corrupt;
  }
  bool Srgb = false;
  const StoredFormat Stored = VulkanFormat(Vk, Srgb);
  if (Stored == StoredFormat::Unknown) {
    Detail = "a KTX2 format other than BC1 to BC7 and 8-bit uncompressed texels";
    return Status::Unsupported;
  }
  SetFormat(T, Stored, Srgb);
  // An oversized side becomes MaxSide + 1: still over the limit for CheckShape to see, but never a
  // negative int, as 0xFFFFFFFF would be after a plain cast.
  T.Width = Width > uint32_t(Limits::MaxSide) ? Limits::MaxSide + 1 : int(Width);
  T.Height = Height > uint32_t(Limits::MaxSide) ? Limits::MaxSide + 1 : int(Height);
  T.Faces = int(Faces);
  // A count of 0 is read as one level. Huge counts become 65, since a cast to a negative int would
  // make the level loop run zero times.
  T.Levels = Mips == 0 ? 1 : (Mips > 64 ? 65 : int(Mips));
  uint64_t Total = 0;
  if (const Status S = CheckShape(T, 1, Total, Detail); S != Status::Ok) return S;
  // Each index entry is three 64-bit fields, so 10 levels end at 80 + 240 = 320. The loop below
  // reads entries straight from Data, which is why they must lie within Available and not just
  // within the file.
  const uint64_t IndexEnd = 80 + uint64_t(T.Levels) * 24;
  if (Available < IndexEnd) {
    Detail = "a KTX2 level index that ends early";
    return Status::Corrupt;
  }
  const unsigned char* KeyValues = nullptr;
  NoFillBytes KeyValueCopy;
  // Unreadable key/value data is not an error: BottomRowFirst simply keeps the value it came in
  // with. Without a backing file only the bytes in memory can be used, so Available is the bound.
  if (uint64_t(KvdOffset) + KvdLength <= (In.File ? FileSize : Available) &&
      In.View(KvdOffset, KvdLength, KeyValueCopy, KeyValues) == Status::Ok) {
    const std::string Orientation = FindValue(KeyValues, KvdLength, "KTXorientation", false);
    // The second letter gives the vertical direction: "ru" sets the flag, "rd" clears it, and so
    // does a missing or one-letter value.
    T.BottomRowFirst = Orientation.size() >= 2 && Orientation[1] == 'u';
  }
  for (int Level = 0; Level < T.Levels; ++Level) {
    const unsigned char* Entry = Data + 80 + 24 * Level;
    const uint64_t At = Le64(Entry), Length = Le64(Entry + 8), Inflated = Le64(Entry + 16);
    // An index entry covers all faces of its level. A 256x256 level of 16-byte blocks takes 64 *
    // 64 * 16 = 65536 bytes, or 393216 for a cube map.
    const uint64_t Expected = SurfaceBytes(T, Level, 1) * uint64_t(T.Faces);
    // Subtracting after At is known to be within the file avoids At + Length, which could wrap
    // round in 64 bits and pass.
    if (At > FileSize || Length > FileSize - At) {
      Detail = "a KTX2 level beyond the end of the file";
      return Status::Corrupt;
    }
    // Stored levels are judged by Length and supercompressed ones by Inflated. The buffer
    // allocated below thus has a size derived from the checked shape, not one the file merely
    // claims.
    if ((Scheme == 0 && Length != Expected) || (Scheme != 0 && Inflated != Expected)) {
      Detail = "a KTX2 level whose size is not what its sides and format need";
      return Status::Corrupt;
    }
    if (HeaderOnly) continue;
    const uint64_t FaceBytes = Expected / uint64_t(T.Faces);
    if (Scheme == 0) {
      for (int Face = 0; Face < T.Faces; ++Face)
        if (const Status Read = AddSurface(T, Level, 1, In, At + FaceBytes * uint64_t(Face));
            Read != Status::Ok)
          return Read;
      continue;
    }
    // Compressed may point into Packed, so Packed has to stay alive until Inflate is done.
    NoFillBytes Packed, Buffer;
    const unsigned char* Compressed = nullptr;
    if (const Status Read = In.View(At, Length, Packed, Compressed); Read != Status::Ok)
      return Read;
    try {
      Buffer.resize(static_cast<size_t>(Expected));
    } catch (const std::bad_alloc&) {
      return Status::OutOfMemory;
    }
    if (Inflate(Scheme, Compressed, Length, Buffer.data(), Expected) != Status::Ok) {
      Detail = Scheme == 2 ? "zstd data that does not inflate to the level's size"
                           : "zlib data that does not inflate to the level's size";
      return Status::Corrupt;
    }
    // Drops any copy of the compressed bytes before surfaces are added, to lower peak memory.
    // Compressed must not be used after this.
    Packed = NoFillBytes();
    // Presents the inflated level as a source of its own, so face offsets count from 0 here and
    // not from At.
    const TextureFile Unpacked{Buffer.data(), Expected};
    for (int Face = 0; Face < T.Faces; ++Face)
      if (const Status Read = AddSurface(T, Level, 1, Unpacked, FaceBytes * uint64_t(Face));
          Read != Status::Ok)
        return Read;
  }
  return Status::Ok;
}

Decoded DecodeKtx2(ByteSource& Source, const DecodeRequest& Request) {
  return DecodeStored(Source, ReadKtx2, Request);
}

// Fewer than 12 bytes give false before Head is read.
bool IsKtx2(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 12 && std::memcmp(Head, Ktx2Id, 12) == 0;
}

}  // namespace OpenGLutils::Formats
