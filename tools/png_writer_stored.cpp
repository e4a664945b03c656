// png_writer_stored.cpp - PNG without a compression library, for builds that have no libpng:
// the rows in stored (uncompressed) deflate blocks, which every decoder reads.
#include <cstddef>

#include "Writers.h"

namespace {

// Builds the whole PNG in memory and hands it to the sink in one call. WritePng lays the rows out
// top first, wraps them in a zlib stream of stored blocks closed by a checksum, and has PutChunk
// frame the header, the data and the end mark. Crc32 fills its table on the first call and reuses
// it for the later chunks.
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
  // Taken after the length is written: the CRC covers the type and Body, but not the length.
  size_t start = Out.size();
  Out.insert(Out.end(), Type, Type + 4);
  Out.insert(Out.end(), Body.begin(), Body.end());
  PutBigEndian32(Out, Crc32(&Out[start], Out.size() - start));
}

}  // namespace

bool WritePng(const Picture& Image, const ByteSink& Sink) {
  std::vector<uint8_t> raw;  // each row: filter byte 0, then the samples
  raw.reserve((Image.RowBytes() + 1) * Image.Height);
  for (int y = 0; y < Image.Height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), Image.Row(y), Image.Row(y) + Image.RowBytes());
  }
  std::vector<uint8_t> zlib = {0x78, 0x01};
  uint32_t a = 1, b = 0;  // Adler-32
  for (uint8_t byte : raw) {
    // Reducing at every byte keeps both sums below 65521, so neither overflows and each fits its
    // 16-bit half of the checksum.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  size_t pos = 0;
  do {
    // A stored block's length field has 16 bits: 70000 raw bytes become blocks of 65535 and 4465.
    size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
    zlib.push_back(pos + n == raw.size() ? 1 : 0);  // BFINAL on the last block, BTYPE 00
    zlib.push_back(static_cast<uint8_t>(n));
    zlib.push_back(static_cast<uint8_t>(n >> 8));
    // The length is followed by its complement, both low byte first: 4465 is 0x1171, giving 71 11
    // 8E EE.
    zlib.push_back(static_cast<uint8_t>(~n));
    zlib.push_back(static_cast<uint8_t>(~n >> 8));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  PutBigEndian32(zlib, (b << 16) | a);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian32(header, static_cast<uint32_t>(Image.Width));
  PutBigEndian32(header, static_cast<uint32_t>(Image.Height));
  header.push_back(8);                            // bit depth
  header.push_back(Image.Channels == 4 ? 6 : 2);  // colour type: RGBA or RGB
  header.push_back(0);                            // deflate
  header.push_back(0);                            // adaptive filtering
  header.push_back(0);                            // no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", {});
  return Sink(png.data(), png.size());
}
