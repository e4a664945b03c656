#!/usr/bin/env python3
"""Writes the hand-made inputs of the regression corpus: one file per class of bad input
(docs/ROBUSTNESS.md), named class-*, into the folder of its reader (every target of that reader
replays it). JPEG and some PNG inputs are cut from
the seed images of fuzz/make_seeds.cpp.
Usage: fuzz/regressions/make_classes.py SEEDS_DIR   (SEEDS_DIR: what `make_seeds SEEDS_DIR` wrote)
"""
import os
import struct
import zlib
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = sys.argv[1] if len(sys.argv) > 1 else sys.exit(__doc__)


def put(kinds, name, data):
    for t in kinds:
        os.makedirs(os.path.join(HERE, t), exist_ok=True)
        with open(os.path.join(HERE, t, name), 'wb') as f:
            f.write(data)


def seed(name):
    with open(os.path.join(SEEDS, 'jpeg', name), 'rb') as f:
        return f.read()


# --- TGA ---------------------------------------------------------------------------------------
def tga(image_type, w, h, depth, cmap_type=0, id_len=0, desc=0):
    return bytes([id_len, cmap_type, image_type]) + struct.pack('<HHBHHHHBB', 0, 0, 0, 0, 0, w, h, depth, desc)


def pixels(n, bpp):
    return bytes((i * 37 + 11) & 0xFF for i in range(n * bpp))


TGA = ['tga']
put(TGA, 'class-truncated-header-10bytes.tga', tga(2, 4, 4, 24)[:10])
put(TGA, 'class-truncated-pixels.tga', tga(2, 4, 4, 24) + pixels(15, 3))
put(TGA, 'class-zero-width.tga', tga(2, 0, 7, 32))
put(TGA, 'class-zero-height-rle.tga', tga(10, 9, 0, 24))
put(TGA, 'class-type-1-colormapped.tga', tga(1, 2, 2, 8, cmap_type=1) + bytes(4))
put(TGA, 'class-type-3-gray.tga', tga(3, 2, 2, 8) + bytes(4))
put(TGA, 'class-type-255.tga', tga(255, 2, 2, 24) + pixels(4, 3))
put(TGA, 'class-colormap-type-1.tga', tga(2, 2, 2, 24, cmap_type=1) + pixels(4, 3))
put(TGA, 'class-colormap-type-255.tga', tga(10, 2, 2, 24, cmap_type=255) + pixels(4, 3))
put(TGA, 'class-depth-16.tga', tga(2, 2, 2, 16) + bytes(8))
put(TGA, 'class-depth-0.tga', tga(2, 2, 2, 0))
put(TGA, 'class-depth-255.tga', tga(10, 2, 2, 255) + bytes(8))
# The ID field comes before the pixels: cut short by the data here, whole in the second.
put(TGA, 'class-id-length-255.tga', tga(2, 2, 2, 24, id_len=255) + pixels(4, 3))
put(TGA, 'class-id-length-255-whole.tga', tga(10, 2, 2, 32, id_len=255) + bytes(255) + bytes([0x83]) + pixels(1, 4))
put(TGA, 'class-origin-top-right.tga', tga(2, 3, 2, 24, desc=0x30) + pixels(6, 3))
put(TGA, 'class-descriptor-255.tga', tga(2, 2, 2, 32, desc=255) + pixels(4, 4))
put(TGA, 'class-rle-run-past-last-pixel.tga', tga(10, 3, 2, 24) + bytes([0x87, 1, 2, 3]))
put(TGA, 'class-rle-raw-past-last-pixel.tga', tga(10, 2, 1, 32) + bytes([0x7F]) + pixels(128, 4))
put(TGA, 'class-rle-stream-ends-early.tga', tga(10, 4, 4, 24) + bytes([0x83, 1, 2, 3]))
put(TGA, 'class-rle-raw-packet-cut.tga', tga(10, 4, 1, 24) + bytes([0x03]) + pixels(2, 3))
put(TGA, 'class-rle-run-value-cut.tga', tga(10, 4, 1, 32) + bytes([0x83, 1, 2]))
# Within the image bound (the fuzz build's too) but far beyond the data: refused before the
# image buffer is had.
put(TGA, 'oversized-1000x1000-32bit-19bytes.tga', tga(2, 1000, 1000, 32) + b'\x00')
put(TGA, 'oversized-1000x1000-rle-19bytes.tga', tga(10, 1000, 1000, 32) + b'\xff')
# Colour-mapped, grey and 15/16-bit images, and what they are refused for.
def tga_map(image_type, w, h, first, length, entry_bits, desc=0, depth=8, cmap_type=1):
    return bytes([0, cmap_type, image_type]) + struct.pack('<HHBHHHHBB', first, length, entry_bits, 0, 0, w, h, depth, desc)


put(TGA, 'class-type-1-map24-first-index.tga', tga_map(1, 3, 2, 5, 4, 24) + pixels(4, 3) + bytes([5, 6, 7, 8, 5, 6]))
put(TGA, 'class-type-1-index-outside-map.tga', tga_map(1, 3, 1, 2, 1, 16, desc=1) + bytes([0xFF, 0xFF, 0, 2, 255]))
put(TGA, 'class-type-9-map32-rle-across-rows.tga', tga_map(9, 3, 2, 0, 2, 32, desc=0x28) + pixels(2, 4) + bytes([0x84, 1, 0x00, 0]))
put(TGA, 'class-type-1-map-cut.tga', tga_map(1, 2, 2, 0, 256, 24) + pixels(100, 3))
put(TGA, 'class-type-1-no-map.tga', tga_map(1, 2, 2, 0, 0, 0, cmap_type=0) + bytes(4))
put(TGA, 'class-type-1-map-entry-8.tga', tga_map(1, 2, 2, 0, 4, 8) + bytes(8))
put(TGA, 'class-type-1-depth-16.tga', tga_map(1, 2, 2, 0, 4, 24, depth=16) + pixels(4, 3) + bytes(8))
put(TGA, 'class-type-3-with-map.tga', tga_map(3, 2, 2, 0, 4, 24) + pixels(4, 3) + bytes(4))
put(TGA, 'class-type-3-gray16-alpha.tga', tga(3, 2, 2, 16, desc=8) + pixels(4, 2))
put(TGA, 'class-type-11-gray-rle-ends-early.tga', tga(11, 4, 4, 8) + bytes([0x83, 9, 0x01, 1]))
put(TGA, 'class-type-10-16bit-rle.tga', tga(10, 3, 2, 16, desc=1) + bytes([0x82, 0x1F, 0x80, 0x02]) + pixels(3, 2))
put(TGA, 'class-type-2-15bit-top-right.tga', tga(2, 3, 2, 15, desc=0x30) + pixels(6, 2))
put(TGA, 'oversized-65535x65535-map-rle-19bytes.tga', tga_map(9, 65535, 65535, 0, 0, 24) + b'\xff')
put(TGA, 'oversized-1000x1000-gray-rle-19bytes.tga', tga(11, 1000, 1000, 8) + b'\xff')
put(TGA, 'class-jpeg-data.tga', seed('base_420_16x16.jpg'))
put(TGA, 'class-text-data.tga', b'This is not an image, only a line of text.\n')


# --- BMP ---------------------------------------------------------------------------------------
def bmp(w, h, bits=24, compression=0, size_image=None, clr_used=0, planes=1, bi_size=40,
        off_bits=None):
    stride = (abs(w) * bits // 8 + 3) & ~3
    if size_image is None:
        size_image = stride * abs(h)
    if off_bits is None:
        off_bits = 14 + max(bi_size, 40) + 4 * clr_used
    head = b'BM' + struct.pack('<IHHI', 0, 0, 0, off_bits)
    info = struct.pack('<IiiHHIIiiII', bi_size, w, h, planes, bits, compression, size_image,
                       2835, 2835, clr_used, 0)
    return head + info + bytes(max(bi_size, 40) - 40)


BMP = ['bmp']
put(BMP, 'class-truncated-header-30bytes.bmp', bmp(2, 2)[:30])
put(BMP, 'class-truncated-pixels.bmp', bmp(4, 4) + pixels(40, 1))
put(BMP, 'class-truncated-palette.bmp', bmp(2, 2, clr_used=16) + bytes(20))
put(BMP, 'class-zero-width.bmp', bmp(0, 5))
put(BMP, 'class-zero-height.bmp', bmp(5, 0))
put(BMP, 'class-bitcount-8.bmp', bmp(4, 4, bits=8, clr_used=256) + bytes(1024) + bytes(16))
put(BMP, 'class-bitcount-32.bmp', bmp(2, 2, bits=32) + pixels(16, 1))
put(BMP, 'class-bitcount-0.bmp', bmp(2, 2, bits=0, size_image=16) + pixels(16, 1))
put(BMP, 'class-compression-rle8.bmp', bmp(4, 4, bits=24, compression=1) + pixels(48, 1))
put(BMP, 'class-negative-height.bmp', bmp(4, -4) + pixels(48, 1))
put(BMP, 'class-height-int32-min.bmp', bmp(4, -2**31, size_image=48) + pixels(48, 1))
put(BMP, 'class-info-header-124.bmp', bmp(4, 4, bi_size=124) + pixels(48, 1))
put(BMP, 'class-core-header-12.bmp', bmp(4, 4, bi_size=12) + pixels(48, 1))
put(BMP, 'class-offbits-0.bmp', bmp(4, 4, off_bits=0) + pixels(48, 1))
put(BMP, 'class-offbits-beyond-data.bmp', bmp(4, 4, clr_used=2, off_bits=0xFFFFFFFF) + bytes(8) + pixels(48, 1))
put(BMP, 'class-offbits-after-gap.bmp', bmp(4, 4, off_bits=70) + bytes(16) + pixels(48, 1))
put(BMP, 'class-negative-width.bmp', bmp(-4, 4, size_image=48) + pixels(48, 1))
put(BMP, 'class-width-65536.bmp', bmp(65536, 1, size_image=16) + pixels(16, 1))
put(BMP, 'class-sizeimage-smaller-than-rows.bmp', bmp(5, 3, size_image=7) + pixels(48, 1))
put(BMP, 'class-sizeimage0-padded-rows.bmp', bmp(5, 3, size_image=0) + pixels(48, 1))
put(BMP, 'class-sizeimage-larger-than-file.bmp', bmp(2, 2, size_image=1 << 20) + pixels(16, 1))
put(BMP, 'class-planes-0-signature-zz.bmp', b'ZZ' + bmp(2, 2, planes=0)[2:] + pixels(16, 1))
# Palettes, run-length data, bit fields and the core header, and what they are refused for.
def palette(n, entry=4):
    return bytes((i * 29 + k * 71) & 0xFF for i in range(n) for k in range(entry))


def with_masks(data, masks):
    m = struct.pack('<%dI' % len(masks), *masks)
    off = struct.unpack('<I', data[10:14])[0] + len(m)
    return data[:10] + struct.pack('<I', off) + data[14:54] + m + data[54:]


def core(w, h, bits):
    table = 3 * (1 << bits) if bits <= 8 else 0
    return b'BM' + struct.pack('<IHHIIHHHH', 0, 0, 0, 26 + table, 12, w, h, 1, bits)


put(BMP, 'class-pal1-width-9.bmp', bmp(9, 2, bits=1, clr_used=2) + palette(2) + pixels(8, 1))
put(BMP, 'class-pal4-top-down.bmp', bmp(5, -3, bits=4) + palette(16) + pixels(12, 1))
put(BMP, 'class-pal8-index-past-table.bmp', bmp(4, 1, bits=8, clr_used=2) + palette(2) + bytes([0, 1, 2, 255]))
put(BMP, 'class-pal8-clrused-300.bmp', bmp(4, 1, bits=8, clr_used=300) + palette(300) + bytes([0, 1, 255, 7]))
put(BMP, 'class-rle8-delta-early-eol.bmp', bmp(6, 4, bits=8, compression=1, size_image=24, clr_used=4) + palette(4) + bytes([6, 1, 0, 0, 2, 2, 0, 2, 2, 1, 2, 3, 0, 0, 0, 6, 3, 1, 2, 0, 1, 2, 0, 1]))
put(BMP, 'class-rle8-run-past-row-end.bmp', bmp(4, 2, bits=8, compression=1, size_image=6, clr_used=2) + palette(2) + bytes([9, 1, 0, 0, 0, 1]))
put(BMP, 'class-rle8-delta-past-top.bmp', bmp(4, 2, bits=8, compression=1, size_image=4, clr_used=2) + palette(2) + bytes([0, 2, 0, 9]))
put(BMP, 'class-rle8-no-end-of-bitmap.bmp', bmp(4, 2, bits=8, compression=1, size_image=4, clr_used=2) + palette(2) + bytes([4, 1, 0, 0]))
put(BMP, 'class-rle8-absolute-cut.bmp', bmp(4, 2, bits=8, compression=1, size_image=4, clr_used=2) + palette(2) + bytes([0, 4, 1, 1]))
put(BMP, 'class-rle8-top-down.bmp', bmp(4, -2, bits=8, compression=1, size_image=4, clr_used=2) + palette(2) + bytes([0, 0, 0, 1]))
put(BMP, 'class-rle4-odd-absolute.bmp', bmp(5, 1, bits=4, compression=2, size_image=8, clr_used=4) + palette(4) + bytes([0, 3, 0x35, 0x10, 2, 0x03, 0, 1]))
put(BMP, 'class-bitfields-565.bmp', with_masks(bmp(3, 2, bits=16, compression=3), [0xF800, 0x7E0, 0x1F]) + pixels(16, 1))
put(BMP, 'class-bitfields-not-contiguous.bmp', with_masks(bmp(3, 2, bits=16, compression=3), [0xF00F, 0x7E0, 0x1F]) + pixels(16, 1))
put(BMP, 'class-bitfields-masks-cut.bmp', bmp(3, 2, bits=32, compression=3) + bytes(6))
put(BMP, 'class-bitfields-24-bits.bmp', with_masks(bmp(2, 2, bits=24, compression=3), [0xFF, 0xFF00, 0xFF0000]) + pixels(16, 1))
put(BMP, 'class-alphabitfields-32.bmp', with_masks(bmp(2, 2, bits=32, compression=6), [0xFF0000, 0xFF00, 0xFF, 0xFF000000]) + pixels(16, 1))
put(BMP, 'class-v5-alpha-32-top-down.bmp', bmp(2, -2, bits=32, compression=3, bi_size=124)[:54] + struct.pack('<4I', 0xFF0000, 0xFF00, 0xFF, 0xFF000000) + bytes(124 - 56) + pixels(16, 1))
put(BMP, 'class-bits32-rgb-fourth-byte.bmp', bmp(2, 2, bits=32) + pixels(16, 1))
put(BMP, 'class-bitcount-64.bmp', bmp(2, 2, bits=64) + pixels(32, 1))
put(BMP, 'class-core-pal8.bmp', core(3, 2, 8) + palette(256, 3) + pixels(8, 1))
put(BMP, 'class-core-24-bits.bmp', core(3, 2, 24) + pixels(24, 1))
put(BMP, 'class-core-palette-cut.bmp', core(3, 2, 8) + palette(100, 3))
put(BMP, 'class-core-header-cut.bmp', core(3, 2, 8)[:22])
put(BMP, 'oversized-65535x65535-bits16.bmp', bmp(65535, 65535, bits=16, size_image=0) + pixels(16, 1))
put(BMP, 'oversized-65535x65535-rle8.bmp', bmp(65535, 65535, bits=8, compression=1, size_image=0, clr_used=2) + palette(2) + bytes([0, 1]))
put(BMP, 'oversized-clrused-0x40000000-pal8.bmp', bmp(2, 2, bits=8, clr_used=0x40000000, off_bits=54) + pixels(16, 1))
put(BMP, 'class-jpeg-data.bmp', seed('base_420_16x16.jpg'))
put(BMP, 'class-text-data.bmp', b'This is not an image, only a line of text, long enough for 54.\n')


# --- JPEG --------------------------------------------------------------------------------------
def segments(data):
    """(offset, marker) of every marker segment before the first scan's data."""
    out, i = [], 2
    while i + 4 <= len(data) and data[i] == 0xFF:
        marker = data[i + 1]
        length = struct.unpack('>H', data[i + 2:i + 4])[0]
        out.append((i, marker))
        if marker == 0xDA:
            break
        i += 2 + length
    return out


def at(data, marker):
    return next(o for o, m in segments(data) if m == marker)


def patched(data, offset, new):
    return data[:offset] + new + data[offset + len(new):]


JPG = ['jpeg']
base = seed('base_420_16x16.jpg')
sof = at(base, 0xC0)
put(JPG, 'class-truncated-in-header.jpg', base[:sof + 6])
put(JPG, 'class-zero-bytes.jpg', b'')
put(JPG, 'class-soi-only.jpg', b'\xff\xd8')
put(JPG, 'class-zero-width.jpg', patched(base, sof + 7, b'\x00\x00'))
put(JPG, 'class-zero-height.jpg', patched(base, sof + 5, b'\x00\x00'))
put(JPG, 'class-precision-12.jpg', patched(base, sof + 4, b'\x0c'))
put(JPG, 'class-sof3-lossless.jpg', patched(base, sof + 1, b'\xc3'))
put(JPG, 'class-sampling-factor-0.jpg', patched(base, sof + 11, b'\x00'))
put(JPG, 'class-component-count-0.jpg', patched(base, sof + 9, b'\x00'))
dqt = at(base, 0xDB)
put(JPG, 'class-dqt-length-past-end.jpg', patched(base, dqt + 2, b'\xff\xf0'))
put(JPG, 'class-dqt-table-id-9.jpg', patched(base, dqt + 4, b'\x09'))
dht = at(base, 0xC4)
put(JPG, 'class-dht-counts-overflow.jpg', patched(base, dht + 5, b'\xff' * 16))
sos = at(base, 0xDA)
entropy = sos + 2 + struct.unpack('>H', base[sos + 2:sos + 4])[0]
put(JPG, 'class-truncated-in-entropy-data.jpg', base[:entropy + (len(base) - entropy) // 2])
put(JPG, 'class-sos-unknown-component.jpg', patched(base, sos + 5, b'\x09'))
put(JPG, 'class-sos-missing-huffman-table.jpg', patched(base, sos + 6, b'\x33'))
put(JPG, 'class-entropy-data-garbage.jpg', base[:entropy] + bytes((i * 91) & 0xFE for i in range(400)) + b'\xff\xd9')
put(JPG, 'class-restart-markers-out-of-order.jpg', seed('restart_every_mcu_24x24.jpg').replace(b'\xff\xd1', b'\xff\xd5'))
put(JPG, 'class-cmyk.jpg', seed('cmyk_16x8.jpg'))
put(JPG, 'class-ycck.jpg', seed('ycck_16x8.jpg'))
put(JPG, 'class-two-components.jpg', seed('two_components_8x8.jpg'))
put(JPG, 'class-arithmetic-baseline.jpg', seed('arith_base_16x16.jpg'))
put(JPG, 'class-arithmetic-progressive.jpg', seed('arith_prog_16x16.jpg'))
put(JPG, 'class-progressive-truncated.jpg', seed('prog_420_32x24.jpg')[:500])
put(JPG, 'class-png-data.jpg', b'\x89PNG\r\n\x1a\n' + bytes(40))
put(JPG, 'class-bmp-data.jpg', bmp(2, 2) + pixels(16, 1))
put(JPG, 'class-text-data.jpg', b'This is not an image, only a line of text.\n')


# --- PNG ---------------------------------------------------------------------------------------
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def png(w, h, depth=8, colour=2, interlace=0, extra=b'', idat=None, ihdr_crc=None, tail=None):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour, 3)
    row = (w * channels * depth + 7) // 8
    if idat is None:
        idat = zlib.compress(b''.join(b'\x00' + pixels(row, 1) for _ in range(h)))
    head = chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, colour, 0, 0, interlace))
    if ihdr_crc is not None:
        head = head[:-4] + struct.pack('>I', ihdr_crc)
    end = chunk(b'IEND', b'') if tail is None else tail
    return b'\x89PNG\r\n\x1a\n' + head + extra + chunk(b'IDAT', idat) + end


PNG = ['png']
good = png(4, 4)
idat_at = good.index(b'IDAT') - 4
put(PNG, 'class-truncated-signature.png', good[:5])
put(PNG, 'class-truncated-in-ihdr.png', good[:20])
put(PNG, 'class-truncated-before-idat.png', good[:idat_at])
put(PNG, 'class-truncated-in-idat.png', good[:idat_at + 14])
put(PNG, 'class-bad-ihdr-crc.png', png(4, 4, ihdr_crc=0x12345678))
bad_idat = bytearray(good)
bad_idat[-13] ^= 1
put(PNG, 'class-bad-idat-crc.png', bytes(bad_idat))
# The image data in two IDAT chunks, the first with a bad CRC: a fault before the last row is had.
whole = zlib.compress(b''.join(b'\x00' + bytes(range(12)) for _ in range(4)))
first_idat = chunk(b'IDAT', whole[:len(whole) // 2])
first_idat = first_idat[:-4] + bytes(b ^ 0xFF for b in first_idat[-4:])
put(PNG, 'class-bad-idat-crc-before-last-row.png',
    png(4, 4, idat=whole[len(whole) // 2:])[:idat_at] + first_idat
    + png(4, 4, idat=whole[len(whole) // 2:])[idat_at:])
# 64 MiB of deflate output after the rows' own (a second zlib stream): never read.
put(PNG, 'class-idat-past-the-rows.png',
    good[:-12] + chunk(b'IDAT', zlib.compress(bytes(64 << 20), 9)) + good[-12:])
# A 4096 x 4096 header over 40 bytes of image data, which cannot inflate to its 48 MiB of rows:
# refused before the pixel buffer is had.
put(PNG, 'oversized-idat-short-4096x4096.png', png(4096, 4096, idat=zlib.compress(bytes(8192), 9)))
put(PNG, 'class-broken-zlib-stream.png', png(4, 4, idat=b'\x78\x9c' + bytes(range(40))))
put(PNG, 'class-idat-short-of-rows.png', png(4, 4, idat=zlib.compress(b'\x00' + pixels(12, 1))))
put(PNG, 'class-zero-width.png', png(0, 4))
put(PNG, 'class-width-65536.png', png(65536, 1, idat=zlib.compress(b'\x00' * 10)))
put(PNG, 'class-bit-depth-3.png', png(4, 4, depth=3, colour=0))
put(PNG, 'class-colour-type-5.png', png(4, 4, colour=5))
put(PNG, 'class-palette-missing.png', png(4, 4, colour=3))
put(PNG, 'class-palette-index-past-table.png',
    png(4, 4, colour=3, extra=chunk(b'PLTE', bytes([255, 0, 0, 0, 255, 0])),
        idat=zlib.compress(b''.join(b'\x00' + bytes([0, 1, 2, 200]) for _ in range(4)))))
put(PNG, 'class-trns-longer-than-palette.png',
    png(2, 2, colour=3, extra=chunk(b'PLTE', bytes(6)) + chunk(b'tRNS', bytes(9)),
        idat=zlib.compress(b'\x00\x00\x01' * 2)))
put(PNG, 'class-ancillary-bad-crc.png', png(4, 4, extra=chunk(b'gAMA', struct.pack('>I', 45455))[:-1] + b'\x00'))
put(PNG, 'class-missing-iend.png', png(4, 4, tail=b''))
put(PNG, 'class-data-after-iend.png', good + b'trailing bytes')
put(PNG, 'class-ztxt-beyond-chunk-bound.png',
    png(4, 4, extra=chunk(b'zTXt', b'Comment\x00\x00' + zlib.compress(bytes(20 << 20), 9))))
put(PNG, 'class-adam7-16bit-grey-alpha.png', png(3, 5, depth=16, colour=4, interlace=1,
    idat=zlib.compress(bytes(2 * 4 + 1 * 3 + 2 * 5 + 3 * 5 + 3 * 10 + 5 * 7 + 3 * 14))))
put(PNG, 'class-jpeg-data.png', seed('base_420_16x16.jpg'))
put(PNG, 'class-text-data.png', b'This is not an image, only a line of text.\n')
put(PNG, 'oversized-65535x65535-rgba.png', png(65535, 65535, colour=6, idat=zlib.compress(b'\x00' * 64)))
# An iTXt header claiming 2 GB (a fuzz finding: libpng only warns about the length, then
# allocates it) followed by the end of the data; the whole length in a tEXt of 9 MiB, which is
# skipped.
put(PNG, 'oversized-itxt-length-2gb.png', good[:idat_at] + struct.pack('>I', 2003082145) + b'iTXt' + bytes(60))
