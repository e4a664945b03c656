# The kinds of input of the modern decoding interface's fuzz targets (fuzz_<kind>_decode), each a
# folder of seeds (make_seeds) and of regression inputs (fuzz/regressions/<kind>) holding formats
# of the format table (texture/image/format_table.cpp) that no classic reader takes: hdr for
# Radiance HDR and PFM, ktx for KTX 1 and KTX2. The fuzz targets, load_formats' replay and
# scripts/memcheck/run-format-memcheck (through BUILD_DIR/decode-fuzz-kinds) take them from here;
# format_decode_replay_test fails while a format of the table has no seed in one of them.
set(ENVMAP_DECODE_FUZZ_KINDS hdr pnm qoi gif webp dds ktx)
string(REPLACE ";" "\n" decode_fuzz_kinds_lines "${ENVMAP_DECODE_FUZZ_KINDS}")
file(WRITE ${PROJECT_BINARY_DIR}/decode-fuzz-kinds "${decode_fuzz_kinds_lines}\n")
