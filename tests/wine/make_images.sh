#!/usr/bin/env bash
# make_images.sh OUTDIR - writes the small images and broken files that the Win32 texture test
# reads from files and from its resources, byte by byte, plus a JPEG made by cjpeg and djpeg's
# decode of it (the reference the JPEG texture is compared with).
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"

# le16 N, le32 N: little-endian fields as printf escapes.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
bytes() { printf "$1"; }

# wall.bmp: 2 x 2, 24-bit, rows bottom first, each row 6 pixel bytes and 2 padding bytes.
# Bottom row red, green; top row blue, (R 0x30, G 0x20, B 0x10). Stored blue, green, red.
{
  bytes "BM$(le32 70)$(le16 0)$(le16 0)$(le32 54)"
  bytes "$(le32 40)$(le32 2)$(le32 2)$(le16 1)$(le16 24)$(le32 0)$(le32 16)$(le32 2835)$(le32 2835)$(le32 0)$(le32 0)"
  bytes '\x00\x00\xff\x00\xff\x00\xee\xee'
  bytes '\xff\x00\x00\x10\x20\x30\xee\xee'
} >wall.bmp
head -c 62 wall.bmp >cut.bmp       # ends inside the pixel block
head -c 10 wall.bmp >short.bmp     # ends inside the file header

# tga_header TYPE WIDTH HEIGHT DEPTH [COLOURMAPTYPE]
tga_header() { bytes "\\x00\\x$(printf %02x "${5:-0}")\\x$(printf %02x "$1")$(le16 0)$(le16 0)\\x00$(le16 0)$(le16 0)$(le16 "$2")$(le16 "$3")\\x$(printf %02x "$4")\\x00"; }
# rgb.tga: type 2, 24-bit, 2 x 2, stored B, G, R: (1,2,3) (4,5,6) / (7,8,9) (10,11,12).
{ tga_header 2 2 2 24; bytes '\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c'; } >rgb.tga
head -c 24 rgb.tga >cut.tga        # ends inside the pixel data
head -c 10 rgb.tga >tiny.tga       # ends inside the header
# rle.tga: type 10, 32-bit, 4 x 2: a run of 3, a raw packet of 2, a run of 3 (B, G, R, A).
{
  tga_header 10 4 2 32
  bytes '\x82\x10\x20\x30\x40'
  bytes '\x01\x11\x21\x31\x41\x12\x22\x32\x42'
  bytes '\x82\x13\x23\x33\x43'
} >rle.tga
# gray.tga: type 3, 8-bit grey, 2 x 2; grey24.tga: a depth grey images do not have (refused
# with the type's text, as every grey image was before grey images were read).
{ tga_header 3 2 2 8; bytes '\x10\x20\x30\x40'; } >gray.tga
{ tga_header 3 2 2 24; bytes '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'; } >grey24.tga
# rle8.bmp: 2 x 2, RLE8 over a 2-entry table (R 0x30, G 0x20, B 0x10), (blue): bottom row a run
# of index 0 and one of index 1, top row a run of 2 of index 1, end of bitmap.
{
  bytes "BM$(le32 74)$(le16 0)$(le16 0)$(le32 62)"
  bytes "$(le32 40)$(le32 2)$(le32 2)$(le16 1)$(le16 8)$(le32 1)$(le32 12)$(le32 2835)$(le32 2835)$(le32 2)$(le32 0)"
  bytes '\x10\x20\x30\x00\xff\x00\x00\x00'
  bytes '\x01\x00\x01\x01\x00\x00\x02\x01\x00\x00\x00\x01'
} >rle8.bmp

bytes 'this is no JPEG' >notjpeg.jpg
: >empty.jpg

# colour.jpg: 16 x 8, a colour ramp; colour.ppm is djpeg's default decode of it.
pixels=""
for ((y = 0; y < 8; y++)); do
  for ((x = 0; x < 16; x++)); do
    pixels+=$(printf '\\x%02x\\x%02x\\x%02x' $((x * 16)) $((y * 32)) $((255 - x * 8 - y * 8)))
  done
done
{ printf 'P6\n16 8\n255\n'; bytes "$pixels"; } >colour-source.ppm
cjpeg -quality 90 colour-source.ppm >colour.jpg
djpeg -pnm colour.jpg >colour.ppm
