// bench_load.cpp - texture loading side by side, on the same files in the same GL context: ours
// (LoadTextureImage), the limits, the parts of the limits alone, and the peers. Usage:
//   bench_load IMAGE_DIR [--check-only | --no-check] [--pair-time=S] [Google Benchmark flags]
// IMAGE_DIR holds the files and images.tsv that make_bench_images wrote. Each method first runs
// once and its level 0 is read back and compared with ours ("check" lines on stdout), so the
// figures compare loads that make the same texture. --no-check leaves the check out (for profiling
// one benchmark). Besides one benchmark per method, "pair/.../ours:LIMIT" runs ours and a limit
// (limit, limit-own, and limit-decode for run-length files) by turns for at least S seconds
// (default 1) and reports the median ratio of the pairs; over repetitions, their median and
// the worst repetition's (max).
#include "Platform.h"  // first: its Win32.h defines APIENTRY, which the GL headers then keep
#include "OpenGLutils.h"
#include "Vcl.h"
#include "load_methods.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string LastBox;
double PairSeconds = 1.0;  // --pair-time=S
void RecordBox(void*, LPCSTR text, LPCSTR caption, UINT) {
  LastBox = std::string(caption) + ": " + text;
}

GLuint Ours(const BenchImage& im) {
  GLuint tex = 0;
  LastBox.clear();
  if (!LoadTextureImage(im.Path, tex, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false)) return 0;
  return tex;
}

using Method = std::function<GLuint(const BenchImage&)>;
struct Entry {
  std::string Name;
  Method Run;
  bool MakesTexture;
};

Bytes LevelPixels(GLuint tex, GLint level, int& w, int& h) {
  glBindTexture(GL_TEXTURE_2D, tex);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
  Bytes px(size_t(w) * size_t(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

// Every level of a texture, level 0 first, with each level's size.
struct Level {
  Bytes Pixels;
  int Width, Height;
};
std::vector<Level> AllLevels(GLuint tex) {
  std::vector<Level> levels;
  for (GLint level = 0;; ++level) {
    int w = 0, h = 0;
    Bytes px = LevelPixels(tex, level, w, h);
    if (w == 0) return levels;
    levels.push_back({std::move(px), w, h});
  }
}

// Mean absolute difference per channel, as they are and with one turned upside down.
void Compare(const Bytes& a, const Bytes& b, int w, int h, double& same, double& flipped) {
  uint64_t s = 0, f = 0;
  size_t row = size_t(w) * 4;
  for (int y = 0; y < h; ++y)
    for (size_t i = 0; i < row; ++i) {
      int va = a[size_t(y) * row + i];
      s += uint64_t(std::abs(va - int(b[size_t(y) * row + i])));
      f += uint64_t(std::abs(va - int(b[size_t(h - 1 - y) * row + i])));
    }
  same = double(s) / double(a.size());
  flipped = double(f) / double(a.size());
}

std::vector<BenchImage> ReadManifest(const std::string& dir) {
  std::vector<BenchImage> images;
  std::ifstream in(dir + "/images.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    BenchImage im;
    std::string size;
    std::getline(f, im.File, '\t');
    std::getline(f, im.Format, '\t');
    std::getline(f, im.Variant, '\t');
    std::getline(f, size, '\t');
    im.Size = size;
    im.Width = std::atoi(size.c_str());
    size_t x = size.find('x');
    im.Height = x == std::string::npos ? im.Width : std::atoi(size.c_str() + x + 1);
    im.Path = dir + "/" + im.File;
    bool four = im.Format == "JPEG" || im.Variant.find("32") != std::string::npos;
    im.Channels = four ? 4 : 3;
    if (im.Width > 0 && im.Height > 0) images.push_back(im);
  }
  return images;
}

// The buffer our reader hands to UploadTexture, made once per image for the "glu" part.
Bytes UploadBuffer(const BenchImage& im) {
  Bytes file = ReadAll(im.Path);
  if (im.Format == "JPEG") {
    int w = 0, h = 0;
    return DecodeJpeg(file, true, w, h);
  }
  if (IsPaletteKind(im)) return DecodePalette(im, file);
  Bytes buf;
  size_t bytes = size_t(im.Width) * size_t(im.Height) * size_t(im.Channels);
  if (im.Variant.rfind("rle", 0) == 0) {
    buf = DecodeTgaRle(file, im.Width, im.Height, im.Channels);
  } else {
    size_t offset = im.Format == "BMP" ? Le32(&file[10]) : 18;
    if (file.size() < offset + bytes) return buf;
    buf.assign(file.begin() + long(offset), file.begin() + long(offset + bytes));
  }
  for (size_t i = 0; i + 2 < buf.size(); i += size_t(im.Channels)) std::swap(buf[i], buf[i + 2]);
  return buf;
}

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double MedianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Ours and the limit taking turns load by load (which goes first alternates), so that both see
// the same moments of a shared machine's drifting load: the ratio of each pair, and its median,
// are the figures the goals are judged by. Counters: ours_ms, limit_ms (medians) and ratio.
void RegisterPair(const BenchImage& im, const std::string& LimitName, Method ours, Method limit) {
  std::string name = "pair/" + im.Format + "/" + im.Variant + "/" + im.Size + "/ours:" + LimitName;
  benchmark::RegisterBenchmark(name.c_str(),
                               [im, ours, limit](benchmark::State& state) {
                                 std::vector<double> a, b, r;
                                 bool oursFirst = true;
                                 for (auto _ : state) {
                                   double t[2] = {0, 0};
                                   for (int k = 0; k < 2; ++k) {
                                     bool isOurs = (k == 0) == oursFirst;
                                     double t0 = Seconds();
                                     GLuint tex = (isOurs ? ours : limit)(im);
                                     t[isOurs ? 0 : 1] = Seconds() - t0;
                                     if (!tex) {
                                       state.SkipWithError(("load failed " + LastBox).c_str());
                                       return;
                                     }
                                     glDeleteTextures(1, &tex);
                                   }
                                   a.push_back(t[0] * 1e3);
                                   b.push_back(t[1] * 1e3);
                                   r.push_back(t[0] / t[1]);
                                   oursFirst = !oursFirst;
                                 }
                                 state.counters["ours_ms"] = MedianOf(a);
                                 state.counters["limit_ms"] = MedianOf(b);
                                 state.counters["ratio"] = MedianOf(r);
                               })
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond)
      ->MinTime(PairSeconds)
      ->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());  // the worst repetition
      });
}

// Buffers kept for the whole run (the benchmarks run after registration).
std::vector<Bytes> Kept;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: bench_load IMAGE_DIR [--check-only | --no-check] [--pair-time=S] "
                 "[benchmark flags]\n");
    return 2;
  }
  std::string dir = argv[1];
  bool checkOnly = false, check = true;
  std::vector<char*> args = {argv[0]};
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check-only") == 0) checkOnly = true;
    else if (std::strcmp(argv[i], "--no-check") == 0) check = false;
    else if (std::strncmp(argv[i], "--pair-time=", 12) == 0) PairSeconds = std::atof(argv[i] + 12);
    else args.push_back(argv[i]);
  }
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());

  std::vector<BenchImage> images = ReadManifest(dir);
  if (images.empty()) {
    std::fprintf(stderr, "bench_load: no images listed in %s/images.tsv\n", dir.c_str());
    return 1;
  }
  InitJPEGDefaults(32);  // a deep screen: colour JPEGs are not quantised
  SetMessageBoxHandler(RecordBox, nullptr);
  if (!CreateHiddenGLContext()) {
    std::fprintf(stderr, "bench_load: no OpenGL context\n");
    return 1;
  }
  std::printf("check renderer %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  Kept.reserve(images.size() * 2);
  int failures = 0;
  for (const BenchImage& im : images) {
    std::vector<Entry> entries = {{"ours", Ours, true}};
    const Bytes* pre = nullptr;
    if (im.Format == "JPEG") {
      entries.push_back({"limit", [](const BenchImage& i) { return JpegLimit(i, true); }, true});
      entries.push_back(
          {"limit-rgb", [](const BenchImage& i) { return JpegLimit(i, false); }, true});
      entries.push_back({"limit-own", JpegLimitOwn, true});
      entries.push_back({"decode", JpegDecodeOnly, false});
    } else if (IsPaletteKind(im)) {
      entries.push_back({"limit", PaletteLimit, true});
      entries.push_back({"limit-own", PaletteLimitOwn, true});
      entries.push_back({"read", FileReadOnly, false});
    } else {
      if (im.Variant.rfind("rle", 0) == 0) {
        Kept.push_back(DecodeTgaRle(ReadAll(im.Path), im.Width, im.Height, im.Channels));
        pre = &Kept.back();
      }
      entries.push_back({"limit", [pre](const BenchImage& i) { return FileLimit(i, pre); }, true});
      if (pre)  // the same limit with the decoding counted: a plain decoder, no swap
        entries.push_back(
            {"limit-decode", [](const BenchImage& i) { return FileLimit(i, nullptr); }, true});
      // The module's upload of the stored bytes; run-length files decoded plainly, counted.
      entries.push_back(
          {"limit-own", [](const BenchImage& i) { return FileLimitOwn(i, nullptr); }, true});
      entries.push_back({"read", FileReadOnly, false});
    }
    Kept.push_back(UploadBuffer(im));
    const Bytes* upload = &Kept.back();
    entries.push_back({"glu", [upload](const BenchImage& i) { return GluOnly(i, *upload); }, true});
    entries.push_back({"soil", SoilLoad, true});
    entries.push_back({"stb", StbLoad, true});
    entries.push_back({"sdl_image", SdlImageLoad, true});

    GLuint ref = check ? Ours(im) : 0;
    if (check && !ref) {
      std::printf("check %s ours FAILED %s\n", im.File.c_str(), LastBox.c_str());
      ++failures;
      continue;
    }
    const std::vector<Level> refLevels = check ? AllLevels(ref) : std::vector<Level>();
    if (check) glDeleteTextures(1, &ref);
    for (const Entry& e : entries) {
      if (check && e.MakesTexture && e.Name != "ours") {
        GLuint tex = e.Run(im);
        const std::vector<Level> levels = tex ? AllLevels(tex) : std::vector<Level>();
        if (tex) glDeleteTextures(1, &tex);
        const int w = levels.empty() ? 0 : levels[0].Width,
                  h = levels.empty() ? 0 : levels[0].Height;
        const int rw = refLevels[0].Width, rh = refLevels[0].Height;
        if (!tex && e.Name.rfind("limit", 0) != 0 && e.Name != "glu") {
          std::printf("check %s %s UNSUPPORTED\n", im.File.c_str(), e.Name.c_str());
          continue;  // a peer that cannot read this kind of file (SOIL: progressive JPEG)
        }
        if (!tex || w != rw || h != rh) {
          std::printf("check %s %s FAILED (size %dx%d against %dx%d)\n", im.File.c_str(),
                      e.Name.c_str(), w, h, rw, rh);
          ++failures;
          continue;
        }
        // Level 0 as it is and turned over (a method that loads upside down shows there), then
        // the worst of the levels both have.
        double same = 0, flipped = 0, worst = 0;
        Compare(refLevels[0].Pixels, levels[0].Pixels, w, h, same, flipped);
        for (size_t k = 1; k < std::min(levels.size(), refLevels.size()); ++k) {
          if (levels[k].Width != refLevels[k].Width || levels[k].Height != refLevels[k].Height)
            break;
          double s = 0, f = 0;
          Compare(refLevels[k].Pixels, levels[k].Pixels, levels[k].Width, levels[k].Height, s, f);
          worst = std::max(worst, s);
        }
        std::printf("check %s %s levels %zu/%zu mean-abs-diff %.3f flipped %.3f worst-level %.3f\n",
                    im.File.c_str(), e.Name.c_str(), levels.size(), refLevels.size(), same, flipped,
                    std::max(same, worst));
      }
      if (checkOnly) continue;
      std::string name = "load/" + im.Format + "/" + im.Variant + "/" + im.Size + "/" + e.Name;
      Method run = e.Run;
      BenchImage image = im;
      bool texture = e.MakesTexture;
      benchmark::RegisterBenchmark(
          name.c_str(),
          [run, image, texture](benchmark::State& state) {
            for (auto _ : state) {
              GLuint tex = run(image);
              state.PauseTiming();
              if (!tex) {
                state.SkipWithError(("load failed " + LastBox).c_str());
                break;
              }
              if (texture) glDeleteTextures(1, &tex);
              state.ResumeTiming();
            }
            state.SetItemsProcessed(int64_t(state.iterations()) * image.Width * image.Height);
          })
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond)
          ->ComputeStatistics("min", [](const std::vector<double>& v) {
            return *std::min_element(v.begin(), v.end());  // the least disturbed repetition
          });
    }
    if (!checkOnly) {
      RegisterPair(im, "limit", entries[0].Run, entries[1].Run);
      for (const Entry& e : entries)
        if (e.Name == "limit-own" || e.Name == "limit-decode")
          RegisterPair(im, e.Name, entries[0].Run, e.Run);
    }
  }
  std::fflush(stdout);
  if (!checkOnly) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DestroyHiddenGLContext();
  return failures ? 1 : 0;
}
