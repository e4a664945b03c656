#!/usr/bin/env bash
# installed_names.sh BUILD_DIR: installs BUILD into a fresh prefix and fails on any global symbol
# its static libraries define outside namespace OpenGLutils, but the classic entry points: a name
# that a host program, or a header it includes (its own FileExists, Wine's CreateFileA), may
# define too. The C++ library's instantiations (std::, __gnu_cxx::) and the compiler's own
# symbols are the toolchain's, not the package's.
set -euo pipefail
build=$1
work=$build/installed-names
rm -rf "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

classic=" LoadTextureImage LoadTextureImageFromMemory SetTextureMessageHandler UploadTexture \
ReadBmpTexture ReadJpegTexture ReadPngTexture ReadTgaTexture ResourceNameOf RegisterResource \
RegisterResourceCopy InitJPEGDefaults "

# Mangled prefixes of what is in order: anything of namespace OpenGLutils (functions, members,
# typeinfo, vtables, guards, local statics), of the C++ library, and the personality routine's;
# DW.ref.X is the compiler's reference to X for the exception tables; the sanitizers add their own.
ours='^(DW\.ref\.)?_Z(T[IVST]|G[VR]|T[HW]|Z)?N?K?11OpenGLutils'
toolchain='^(DW\.ref\.)?_Z(T[IVST]|G[VR]|Z)?N?K?(St|9__gnu_cxx)|^DW\.ref\.__gxx_personality_v0$|^_{2,3}(odr_)?(asan|tsan|ubsan|sancov)'

found=0
for lib in "$work"/prefix/lib/*.a; do
  while read -r symbol; do
    name=$(c++filt "$symbol")
    bare=${name#typeinfo name for }
    bare=${bare#typeinfo for }
    bare=${bare#vtable for }
    bare=${bare#guard variable for }
    bare=${bare%%(*}        # without the parameters
    [[ $classic == *" $bare "* ]] && continue
    echo "$(basename "$lib"): $name"
    found=1
  done < <(nm -g --defined-only "$lib" | awk 'NF == 3 {print $3}' | sort -u |
           grep -Ev "$ours|$toolchain" || true)
done
if [[ $found == 1 ]]; then
  echo "the installed libraries define the global names above"
  exit 1
fi
echo "the installed libraries define no global names but the classic entry points"
