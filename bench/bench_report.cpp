// bench_report.cpp - turns one benchmark run into docs/PERFORMANCE.md, the gnuplot data and script
// for its charts, and a summary on stdout. Usage:
//   bench_report RESULTS_DIR DOCS_DIR [NOTES.md]
// RESULTS_DIR holds what bench/run-bench collected: loads.csv (Google Benchmark, medians of
// interleaved repetitions), pairs.csv (ours and the limit by turns), checks.txt, frames-*.txt
// (frame_shim), startup.csv (hyperfine) and env.txt. NOTES.md, hand-written, is appended as it is.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <cctype>
#include <string>
#include <vector>

namespace {

// Stands for a figure that was not measured. Arithmetic carries it along, ordered comparisons with
// it are false, and Fmt turns it into a dash, so a benchmark that did not run needs no flag of its
// own.
const double NaN = std::nan("");

// Quotes are dropped and only switch the separator off and on: the text "a,b",c split at commas
// gives a,b and then c. An empty string gives one empty field, so the result has at least one
// element.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == sep && !quoted) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// The format f must hold exactly one conversion, for a double. Text beyond 63 characters is cut by
// snprintf.
std::string Fmt(const char* f, double v) {
  if (std::isnan(v)) return "–";
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// --- loading ----------------------------------------------------------------------------------
// One image: Size is its width, Height its height (the same for the squares of the size series).
struct Key {
  std::string Format, Variant;
  int Size;
  // Takes its default from Size, which is declared and so initialised before it. Key{format,
  // variant, s}, as Growth and the chart data write it, therefore means a square of side s.
  int Height = Size;
  bool Square() const { return Size == Height; }
  double Pixels() const { return double(Size) * Height; }
  std::string Label() const {
    return Square() ? std::to_string(Size) : std::to_string(Size) + "x" + std::to_string(Height);
  }
  // Makes a walk over a map of keys go through one format and variant from small images to large,
  // the order of the table rows. The last test keeps shapes of equal area apart, such as 1024x512
  // and 512x1024; without it they would share one map entry.
  bool operator<(const Key& o) const {
    if (Format != o.Format) return Format < o.Format;
    if (Variant != o.Variant) return Variant < o.Variant;
    if (Pixels() != o.Pixels()) return Pixels() < o.Pixels();
    return Size < o.Size;
  }
};

// A size of "512" gives 512 by 512, and "1280x1024" gives 1280 by 1024, as atoi stops at the x.
Key MakeKey(const std::string& format, const std::string& variant, const std::string& size) {
  int w = std::atoi(size.c_str());
  size_t x = size.find('x');
  return Key{format, variant, w, x == std::string::npos ? w : std::atoi(size.c_str() + x + 1)};
}

// Ours / a limit, taking turns: the median over repetitions of each repetition's median pair
// ratio, and the worst repetition's.
struct PairRatio {
  // The two figures come from different CSV rows, so one can be set while the other is still NaN.
  double Median = NaN, Worst = NaN;
};

struct Loads {
  std::map<Key, std::map<std::string, PairRatio>>
      Paired;                                           // by limit: limit, limit-own, limit-decode
  std::map<Key, std::map<std::string, double>> Median;  // ms
  std::map<Key, std::map<std::string, double>> Cv;      // coefficient of variation
  std::set<std::string> Errors;
  // Looks up with find because operator[] would add the missing key, and main takes its list of
  // images from the keys of Median.
  double Ms(const Key& k, const std::string& m) const {
    auto i = Median.find(k);
    if (i == Median.end()) return NaN;
    auto j = i->second.find(m);
    return j == i->second.end() ? NaN : j->second;
  }
};

// Adds the rows of one CSV file to L, so main can call it for the pairs and then for the separate
// loads. Columns are found by header name, and lines ahead of the first header are skipped. The
// result says whether L holds any separate median, not whether this file had rows; a file that
// cannot be opened reads as one without lines.
bool ReadLoads(const std::string& path, Loads& L) {
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> header;
  while (std::getline(in, line)) {
    // A later header replaces the earlier one, so several exports joined into one file still
    // parse, even if their columns differ.
    if (line.rfind("name,", 0) == 0) {
      header = Split(line, ',');
      continue;
    }
    if (header.empty()) continue;
    std::vector<std::string> f = Split(line, ',');
    std::map<std::string, std::string> row;
    // Stops at the shorter of the two lists. A column that is absent reads as empty text from row,
    // and atof makes 0 of that.
    for (size_t i = 0; i < header.size() && i < f.size(); ++i) row[header[i]] = f[i];
    std::string name = row["name"];
    std::vector<std::string> parts =
        Split(name, '/');  // load/FORMAT/VARIANT/SIZE/METHOD/real_time_X
    // A pair's name has a further part for its minimum time, so its statistic is taken from the
    // back. The load rows below have theirs at index 5.
    if (parts.size() >= 6 &&
        parts[0] == "pair") {  // pair/FORMAT/VARIANT/SIZE/ours:LIMIT/.../real_time_X
      if (row["error_occurred"] == "true" || parts[4].rfind("ours:", 0) != 0) continue;
      // substr(5) cuts off "ours:", so "ours:limit-own" is filed under "limit-own". Rows of other
      // statistics also reach this line and leave the new entry at NaN.
      PairRatio& r = L.Paired[MakeKey(parts[1], parts[2], parts[3])][parts[4].substr(5)];
      // Reads the ratio counter, not the row's time. The median row carries the median of the
      // repetitions' ratios and the max row the largest of them.
      if (parts.back() == "real_time_median") r.Median = std::atof(row["ratio"].c_str());
      if (parts.back() == "real_time_max") r.Worst = std::atof(row["ratio"].c_str());
      continue;
    }
    if (parts.size() < 6 || parts[0] != "load") continue;
    Key k = MakeKey(parts[1], parts[2], parts[3]);
    std::string method = parts[4], stat = parts[5];
    // A failed row leaves no time behind, so its method shows as a dash in the tables. As Errors
    // is a set, the same message under the same name is listed once.
    if (row["error_occurred"] == "true") {
      L.Errors.insert(name + ": " + row["error_message"]);
      continue;
    }
    // Brings the time to milliseconds: 1500000 ns becomes 1.5. A unit other than us, ns or s is
    // taken as milliseconds already.
    double t = std::atof(row["real_time"].c_str());
    std::string unit = row["time_unit"];
    if (unit == "us") t /= 1e3;
    if (unit == "ns") t /= 1e6;
    if (unit == "s") t *= 1e3;
    // A plain real_time row serves when there is no median row, and the later row wins if both are
    // present. The cv figure is a ratio and not a time, so it is read afresh from the row without
    // the unit conversion.
    if (stat == "real_time_median" || stat == "real_time") L.Median[k][method] = t;
    else if (stat == "real_time_cv") L.Cv[k][method] = std::atof(row["real_time"].c_str());
  }
  return !L.Median.empty();
}

// A side of 2048 is 4.194304 megapixels, so 42 ms comes to about 10.0 ms per megapixel. Widening
// size to double first keeps the product from overflowing int.
double PerMp(double ms, int size) { return ms / (double(size) * size / 1e6); }
double PerMp(double ms, const Key& k) { return ms / (k.Pixels() / 1e6); }

// An image or limit without paired runs gives a PairRatio with NaN in both fields, so callers can
// use the result without a test.
PairRatio Paired(const Loads& L, const Key& k, const std::string& limit) {
  auto p = L.Paired.find(k);
  if (p == L.Paired.end()) return PairRatio();
  auto q = p->second.find(limit);
  return q == p->second.end() ? PairRatio() : q->second;
}

// Ours / a limit: from the paired runs where there are some, else from the separate medians.
double OursOver(const Loads& L, const Key& k, const std::string& limit) {
  // The test r > 0 fails for NaN and also for the 0 that atof makes of an empty ratio column; both
  // fall back to the separate medians. If one of those is missing too, the quotient is NaN again.
  double r = Paired(L, k, limit).Median;
  if (r > 0) return r;
  return L.Ms(k, "ours") / L.Ms(k, limit);
}
double OursOverLimit(const Loads& L, const Key& k) { return OursOver(L, k, "limit"); }

// The limit that counts what ours must do: for run-length files the one with a plain decoder.
std::string TodaysLimit(const Key& k) {
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  return k.Variant.rfind("rle", 0) == 0 ? "limit-decode" : "limit";
}

// The names must equal the method part of the benchmark names. Their order is also the order of
// the peer columns in the tables, whose headings main spells out by hand, so the two have to
// change together.
const std::vector<std::string> Peers = {"soil", "stb", "sdl_image"};

// Peers without a figure are passed over. No time is less than NaN, so the isnan(best) test is
// what lets the first figure in. With no peer at all the result is NaN and *which keeps its old
// value; which may be null.
double FastestPeer(const Loads& L, const Key& k, std::string* which) {
  double best = NaN;
  for (const std::string& p : Peers) {
    double t = L.Ms(k, p);
    if (!std::isnan(t) && (std::isnan(best) || t < best)) {
      best = t;
      if (which) *which = p;
    }
  }
  return best;
}

// Least-squares slope of log(time) over log(pixels): 1 is linear growth.
double Growth(const Loads& L, const std::string& format, const std::string& variant,
              const std::string& method, const std::vector<int>& sizes) {
  // If four times the pixels take eight times as long, the slope is log 8 / log 4 = 1.5. Only
  // squares are looked up, as the sizes are sides.
  std::vector<std::pair<double, double>> pts;
  for (int s : sizes) {
    double t = L.Ms({format, variant, s}, method);
    // Zero and missing times are left out because their logarithm is of no use to the fit.
    if (!std::isnan(t) && t > 0) pts.push_back({std::log(double(s) * s), std::log(t)});
  }
  // One point has no slope. Two give the exact line between them, which is how main uses this for
  // the last size step.
  if (pts.size() < 2) return NaN;
  double mx = 0, my = 0;
  for (auto& p : pts) mx += p.first, my += p.second;
  mx /= double(pts.size()), my /= double(pts.size());
  double num = 0, den = 0;
  for (auto& p : pts)
    num += (p.first - mx) * (p.second - my), den += (p.first - mx) * (p.first - mx);
  // The sides in main's lists are distinct, so with two or more points den is above 0.
  return num / den;
}

// --- frames and start-up ------------------------------------------------------------------------
// Frame rate from the median frame time (robust to the odd late frame on a shared machine):
// fps[program][object][round], rounds in the order run (programs took turns within a round).
std::map<std::string, std::map<int, std::map<int, double>>> ReadFrames(
    const std::string& dir, const std::vector<std::string>& programs) {
  std::map<std::string, std::map<int, std::map<int, double>>> out;
  for (const std::string& p : programs)
    for (int round = 1; round <= 50; ++round) {
      // Every round number up to 50 is tried, so a gap in the numbering loses only that round and
      // does not end the search.
      std::ifstream in(dir + "/frames-" + p + "-" + std::to_string(round) + ".txt");
      if (!in) continue;
      std::string w;
      // The object number stays in force for the words that follow it. A time that comes before
      // any object is filed under -1, which main does not look up.
      int object = -1;
      while (in >> w) {
        if (w == "object") in >> object;
        if (w == "median_ms") {
          double ms;
          in >> ms;
          // A median frame time of 12.5 ms becomes 80 frames per second. Zero and negative times
          // are dropped, which also avoids dividing by zero.
          if (ms > 0) out[p][object][round] = 1000.0 / ms;
        }
      }
    }
  return out;
}

std::vector<double> Values(const std::map<int, double>& m) {
  std::vector<double> v;
  for (auto& [k, x] : m) v.push_back(x);
  return v;
}

// Ratio a / b within each round, where both ran.
std::vector<double> RoundRatios(const std::map<int, double>& a, const std::map<int, double>& b) {
  std::vector<double> v;
  for (auto& [round, x] : a) {
    auto j = b.find(round);
    // A round that only one side ran is dropped: with rounds 1, 2, 3 in a and 1, 3 in b, two
    // ratios come back. The size of the result can therefore be smaller than either input, or
    // zero.
    if (j != b.end() && j->second > 0) v.push_back(x / j->second);
  }
  return v;
}

// An empty list gives NaN, which later prints as a dash. An even count averages the middle two: 1,
// 2, 4 and 9 give 3. The argument is a copy, so sorting leaves the caller's order alone.
double Median(std::vector<double> v) {
  if (v.empty()) return NaN;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Startup {
  // The defaults describe a program that was never timed: zero runs and dashes for the figures.
  double MedianMs = NaN, MeanMs = NaN, SdMs = NaN, MinMs = NaN;
  size_t Runs = 0;
};

// hyperfine's JSON exports, one per batch: every run's time of every command, pooled.
std::map<std::string, Startup> ReadStartup(const std::string& dir) {
  // Collects the runs of a label from all batches before any statistics, so a batch with more runs
  // weighs more in the pooled figures.
  std::map<std::string, std::vector<double>> times;
  for (int batch = 1; batch <= 50; ++batch) {
    std::ifstream in(dir + "/startup-" + std::to_string(batch) + ".json");
    if (!in) continue;
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    // Searches the text for fixed markers instead of parsing the JSON. This relies on the exact
    // spacing of hyperfine's export and on each command being followed by its own list of times.
    size_t at = 0;
    while ((at = text.find("\"command\": \"", at)) != std::string::npos) {
      // Steps over the 12 characters of the marker, so that at stands on the first character of
      // the command.
      at += 12;
      std::string command = text.substr(at, text.find('"', at) - at);
      // the commands are "env VAR=... PROGRAM [ARG]": name them by what is not a variable
      std::istringstream words(command);
      std::string w, label;
      // "env A=1 build/bin/bare_sdl scene" becomes "bare_sdl scene". For a word without a slash
      // rfind gives npos, and npos + 1 wraps to 0, which keeps the whole word. The labels made
      // here are the keys main looks up.
      while (words >> w)
        if (w.find('=') == std::string::npos && w != "env")
          label += (label.empty() ? "" : " ") + w.substr(w.rfind('/') + 1);
      size_t t = text.find("\"times\": [", at);
      size_t end = text.find(']', t);
      // A command without a complete list ends the work on this batch; what was read before it is
      // kept.
      if (t == std::string::npos || end == std::string::npos) break;
      std::istringstream nums(text.substr(t + 10, end - t - 10));
      std::string num;
      // The list is in seconds, hence the factor 1e3. Pieces without a digit, such as the white
      // space of an empty list, are skipped so that atof does not turn them into runs of 0 ms.
      while (std::getline(nums, num, ','))
        if (num.find_first_of("0123456789") != std::string::npos)
          times[label].push_back(std::atof(num.c_str()) * 1e3);
      // Continues after this list, so the next search finds the next command.
      at = end;
    }
  }
  std::map<std::string, Startup> out;
  // A label gets into times only together with a first value, so v is never empty here and the
  // middle elements and front() exist.
  for (auto& [label, v] : times) {
    Startup s;
    s.Runs = v.size();
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    size_t n = sorted.size();
    s.MedianMs = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    double sum = 0, sq = 0;
    for (double x : v) sum += x;
    s.MeanMs = sum / double(n);
    for (double x : v) sq += (x - s.MeanMs) * (x - s.MeanMs);
    // The sample deviation, with n - 1 in the divisor: runs of 10 and 14 ms give the square root
    // of 8, about 2.83. A single run would divide by zero, so it gets 0.
    s.SdMs = n > 1 ? std::sqrt(sq / double(n - 1)) : 0;
    s.MinMs = sorted.front();
    out[label] = s;
  }
  return out;
}

std::map<std::string, std::string> ReadEnv(const std::string& path) {
  std::map<std::string, std::string> env;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Splits at the first colon followed by a space, so the value may contain more of them. Lines
    // without one are ignored, and a key that is absent reads as empty text in main.
    size_t c = line.find(": ");
    if (c != std::string::npos) env[line.substr(0, c)] = line.substr(c + 2);
  }
  return env;
}

const char* Mark(bool ok) { return ok ? "met" : "**missed**"; }

}  // namespace

// Gathers all results, settles the goals, and builds the report and the summary in memory, while
// the chart data and script go to RESULTS_DIR along the way. Exits with 2 for missing arguments
// and 1 when there are no loading figures or the report cannot be written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_report RESULTS_DIR DOCS_DIR [NOTES.md]\n");
    return 2;
  }
  std::string res = argv[1], docs = argv[2];
  Loads L;
  // The result is not tested because it tells only of separate medians. Without paired figures
  // OursOver falls back to those, but the limit-own goal then has no images.
  ReadLoads(res + "/pairs.csv", L);
  if (!ReadLoads(res + "/loads.csv", L)) {
    std::fprintf(stderr, "bench_report: no loading figures in %s/loads.csv\n", res.c_str());
    return 1;
  }
  std::map<std::string, std::string> env = ReadEnv(res + "/env.txt");
  const std::vector<std::string> programs = {"demo", "bare-scene", "bare-clear"};
  auto frames = ReadFrames(res, programs);
  auto startup = ReadStartup(res);

  std::vector<int> sizes;
  std::vector<std::pair<std::string, std::string>> kinds;  // format, variant, in order
  for (auto& [k, m] : L.Median) {
    // Images that are not square stay out of sizes, since the growth fit and the charts go by a
    // single side. They still count for the kinds and get their table rows from Median.
    if (k.Square() && std::find(sizes.begin(), sizes.end(), k.Size) == sizes.end())
      sizes.push_back(k.Size);
    std::pair<std::string, std::string> kind{k.Format, k.Variant};
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  std::sort(sizes.begin(), sizes.end());
  // The map yields formats alphabetically, BMP before JPEG before TGA. The rank puts JPEG first,
  // then TGA, then the rest, and the stable sort keeps the variants of a format in the order they
  // had.
  std::stable_sort(kinds.begin(), kinds.end(), [](auto& a, auto& b) {
    auto rank = [](const std::string& f) { return f == "JPEG" ? 0 : f == "TGA" ? 1 : 2; };
    return rank(a.first) < rank(b.first);
  });

  std::ostringstream md, summary;
  md << "# Performance\n\n"
     << "Figures from one run of `make bench` (bench/run-bench): texture loading against its "
        "limits "
        "and the libraries a user would pick instead, and the demo's start-up and frame rate "
        "against "
        "bare SDL programs. Regenerate with `make bench`; this file and the charts are "
        "rewritten.\n\n";
  md << "Run: " << env["date"] << ", commit " << env["commit"] << ". Machine: " << env["cpu"]
     << ", " << env["cores"] << " cores, load average " << env["load_before"] << " before and "
     << env["load_after"] << " after. GL: " << env["renderer"] << ". Build: " << env["build"]
     << " (Debian's Google Benchmark library says it was built for debugging; it only runs the "
        "timers, the code measured is this build's).\n\n";

  {
    // Keeps the first key of each label, so a size measured for several kinds is named once.
    std::set<std::string> shapes;
    std::vector<Key> order;
    for (auto& [k, m] : L.Median)
      if (shapes.insert(k.Label()).second) order.push_back(k);
    std::sort(order.begin(), order.end(),
              [](const Key& a, const Key& b) { return a.Pixels() < b.Pixels(); });
    md << "Images in this run (`BENCH_SIZES`):";
    for (const Key& k : order) md << " " << k.Label();
    md << ".\n\n";
  }

  // --- goals ---
  // 1. At the limit: ours / limit-own (the same texture, the module's upload after the limit's
  //    decode or read), median of the pairs <= 1.03 and worst repetition <= 1.08, every image.
  // 2. Past today's limit: ours / limit (GLU's build; run-length files with a plain decoder)
  //    <= 0.85 for the squares of 2048 and above.
  // 3. Faster than every peer at every size.
  std::vector<double> ownMedians, pastMedians, peerRatios;
  // The worst ratios start at 0 so that the first real one replaces them. Where nothing was
  // measured they would still read 0, a perfect score, so the output below prints NaN in that
  // case.
  double worstOwnMedian = 0, worstOwn = 0, worstPast = 0, worstPeer = 0;
  std::string worstOwnMedianAt, worstOwnAt, worstPastAt, worstPeerAt, worstPeerName;
  int ownImages = 0, ownMet = 0, pastImages = 0, pastMet = 0;
  for (auto& [k, m] : L.Median) {
    double ours = L.Ms(k, "ours");
    // An image that ours could not load counts for none of the three goals, neither as met nor as
    // missed.
    if (std::isnan(ours)) continue;
    std::string at = k.Format + " " + k.Variant + " " + k.Label();
    PairRatio own = Paired(L, k, "limit-own");
    // Only paired runs count here. There is no fallback to the separate medians, unlike the goal
    // for large images below.
    if (!std::isnan(own.Median)) {
      ++ownImages;
      ownMedians.push_back(own.Median);
      // Written as a negated comparison so that a missing worst figure, NaN, does not fail the
      // image. A median of 1.02 with a worst of 1.10 is not met; the same median with no worst
      // figure is.
      if (own.Median <= 1.03 && !(own.Worst > 1.08)) ++ownMet;
      if (own.Median > worstOwnMedian) worstOwnMedian = own.Median, worstOwnMedianAt = at;
      if (own.Worst > worstOwn) worstOwn = own.Worst, worstOwnAt = at;
    }
    if (k.Square() && k.Size >= 2048) {
      double r = OursOver(L, k, TodaysLimit(k));
      if (!std::isnan(r)) {
        ++pastImages;
        pastMedians.push_back(r);
        if (r <= 0.85) ++pastMet;
        if (r > worstPast) worstPast = r, worstPastAt = at;
      }
    }
    std::string which;
    double peer = FastestPeer(L, k, &which);
    // Below 1 ours is the faster. The worst ratio over all images decides the goal, so a single
    // image at 1 or above misses it.
    if (!std::isnan(peer)) {
      peerRatios.push_back(ours / peer);
      if (ours / peer > worstPeer) worstPeer = ours / peer, worstPeerAt = at, worstPeerName = which;
    }
  }

  std::vector<double> frameRatios;
  std::string worstFrameAt;
  // Here the worst is the lowest, since the ratio is demo over bare frames per second, so the
  // search starts far above any real ratio.
  double worstFrame = 1e9;
  for (int o = 0; o < 6; ++o) {
    // operator[] makes empty maps for a program or object that did not run. RoundRatios then
    // returns nothing and Median gives NaN, which leaves the object out on the next line.
    double r = Median(RoundRatios(frames["demo"][o], frames["bare-scene"][o]));
    if (std::isnan(r)) continue;
    frameRatios.push_back(r);
    if (r < worstFrame) worstFrame = r, worstFrameAt = std::to_string(o);
  }
  // The keys are the labels ReadStartup builds, without variables or directories. Checking count
  // first avoids adding an empty entry.
  Startup sDemo = startup.count("envmap") ? startup["envmap"] : Startup();
  Startup sBare = startup.count("bare_sdl clear") ? startup["bare_sdl clear"] : Startup();
  Startup sBareScene = startup.count("bare_sdl scene") ? startup["bare_sdl scene"] : Startup();
  // NaN if either program was not timed. The comparison with 1.5 is then false, so the goal reads
  // as missed and not as met.
  double startRatio = sDemo.MedianMs / sBare.MedianMs;

  md << "## Goals\n\n| Goal | Measured | |\n|---|---|---|\n";
  // Each row asks for at least one measured image or object as well as the threshold. Without
  // that, a run with no figures would pass on 0 of 0.
  md << "| At the limit: ours / limit-own (the same texture by the limit's decode or read and the "
        "module's upload) median of the pairs at most 1.03 and worst repetition at most 1.08, for "
        "every "
        "image | met for "
     << ownMet << " of " << ownImages << " images; median over the images "
     << Fmt("%.3f", Median(ownMedians)) << ", worst median "
     << Fmt("%.3f", ownImages ? worstOwnMedian : NaN) << " (" << worstOwnMedianAt
     << "), worst repetition " << Fmt("%.3f", ownImages ? worstOwn : NaN) << " (" << worstOwnAt
     << ") | " << Mark(ownImages > 0 && ownMet == ownImages) << " |\n";
  md << "| Past the limit: ours / limit (`gluBuild2DMipmaps`; run-length files with a plain "
        "decoder, "
        "limit-decode) at most 0.85 at 2048 and above | met for "
     << pastMet << " of " << pastImages << " images; median " << Fmt("%.3f", Median(pastMedians))
     << ", worst " << Fmt("%.3f", pastImages ? worstPast : NaN) << " (" << worstPastAt << ") | "
     << Mark(pastImages > 0 && pastMet == pastImages) << " |\n";
  md << "| Faster than every peer at every size | ours / fastest peer: median "
     << Fmt("%.2f", Median(peerRatios)) << ", worst "
     << Fmt("%.2f", peerRatios.empty() ? NaN : worstPeer) << " (" << worstPeerAt << ", "
     << worstPeerName << ") | " << Mark(!peerRatios.empty() && worstPeer < 1) << " |\n";
  md << "| Frame rate at least 0.95x the bare loop drawing the same | demo / bare, per object: "
        "median "
     << Fmt("%.3f", Median(frameRatios)) << ", worst "
     << Fmt("%.3f", frameRatios.empty() ? NaN : worstFrame) << " (object " << worstFrameAt << ") | "
     << Mark(!frameRatios.empty() && worstFrame >= 0.95) << " |\n";
  md << "| Start-up within 1.5x of a bare SDL program to its first frame | "
     << Fmt("%.1f", sDemo.MedianMs) << " ms against " << Fmt("%.1f", sBare.MedianMs)
     << " ms: " << Fmt("%.2f", startRatio) << "x | " << Mark(startRatio <= 1.5) << " |\n\n";
  summary << "goals: ours/limit-own median " << Fmt("%.3f", Median(ownMedians)) << " worst median "
          << Fmt("%.3f", ownImages ? worstOwnMedian : NaN) << " worst repetition "
          << Fmt("%.3f", ownImages ? worstOwn : NaN) << " (met " << ownMet << "/" << ownImages
          << "); ours/limit at 2048+ median " << Fmt("%.3f", Median(pastMedians)) << " worst "
          << Fmt("%.3f", pastImages ? worstPast : NaN) << " (met " << pastMet << "/" << pastImages
          << "); ours/fastest peer worst " << Fmt("%.2f", peerRatios.empty() ? NaN : worstPeer)
          << "; frames demo/bare median " << Fmt("%.3f", Median(frameRatios)) << " worst "
          << Fmt("%.3f", frameRatios.empty() ? NaN : worstFrame) << "; start-up demo/bare "
          << Fmt("%.2f", startRatio) << "\n";

  // --- loading tables ---
  md << "## Texture loading\n\n"
        "Each method makes a mipmapped texture (every level down to 1 x 1) from a file in the page "
        "cache, in one hidden GL context (llvmpipe, SDL's offscreen driver), and the texture is "
        "deleted untimed. Figures are medians of interleaved repetitions (Google Benchmark, "
        "wall time), in milliseconds per megapixel of the image. The **ours/limit** column and the "
        "goals come from separate paired runs in which ours and the limit take turns load by load "
        "(the first alternating): the median of the pairs' ratios, which a drifting machine load "
        "cannot skew. Before timing, every level of every method's texture is read back and "
        "compared with ours (`checks.txt`: level 0, and the worst level). Every route sets the "
        "minification filter a program sets for a mipmapped texture, GL_LINEAR_MIPMAP_LINEAR, "
        "before its levels are built. (Runs before 2027 left GL_LINEAR set during the limit's "
        "`gluBuild2DMipmaps`, which then has llvmpipe allocate level 0 alone, allocate the whole "
        "chain again when level 1 arrives and copy level 0 over: a slower limit, so their ours / "
        "limit figures, 0.72 to 0.93 at 2048 and above, were lower than the filter a program "
        "sets gives.)\n\n"
        "- **ours**: `LoadTextureImage(name, tex, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false)`.\n"
        "- **limit-own**: the limit's file read and decode (below), then the module's own upload, "
        "`UploadTexture` (its mipmap build, the same levels as GLU's): the same texture by the "
        "fastest route known, to which ours adds only its reader's own work. Run-length files are "
        "decoded plainly, counted. The **(worst)** figures are the largest of the repetitions' "
        "median pair ratios.\n"
        "- **limit** (JPEG): the file read, libjpeg-turbo's decode at the same settings (accurate "
        "integer IDCT, fancy upsampling, block smoothing) straight into the buffer our reader "
        "uploads (R, G, B, 255, bottom row first, `JCS_EXT_RGBA`), and `gluBuild2DMipmaps` of it "
        "(for a width that is not a power of two over a height that is, 1280 x 1024, "
        "`gluScaleImage` "
        "first, which is the texture ours must make). "
        "**limit-rgb**: the same decoding into R, G, B, uploaded as GL_RGB.\n"
        "- **limit** (TGA, BMP): the file read and `gluBuild2DMipmaps` of the stored bytes as "
        "GL_BGR / GL_BGRA (nothing swapped). For run-length files the pixels are decoded "
        "beforehand, so that limit leaves the decoding out; **limit-decode** counts it, with a "
        "plain decoder (memcpy of raw packets, no swap).\n"
        "- **limit** (colour-mapped TGA, 8-bit and RLE8 BMP): the file read, a plain palette "
        "decode into R, G, B (, A) rows bottom first (a copy of the pixel's table entry per "
        "pixel, one loop per entry size; RLE8 packet by packet), and `gluBuild2DMipmaps`; "
        "**limit-own**: the same decode and `UploadTexture`.\n"
        "- **glu**: `gluBuild2DMipmaps` alone of the buffer our reader hands to `UploadTexture`; "
        "**decode** / **read**: the limit's decode or file read alone, no GL.\n"
        "- Peers, as their documentation shows them, each keeping the file's own channel count: "
        "**soil** `SOIL_load_OGL_texture(name, SOIL_LOAD_AUTO, SOIL_CREATE_NEW_ID, "
        "SOIL_FLAG_MIPMAPS | "
        "SOIL_FLAG_INVERT_Y)` (SOIL builds its levels itself); **stb** `stbi_load` with flip on "
        "load, "
        "then `gluBuild2DMipmaps`; **sdl_image** `IMG_Load`, then `gluBuild2DMipmaps` of the "
        "surface as it is (no flip: SDL_image has none, which spares it a pass). A JPEG peer thus "
        "uploads three channels where our reader, which must hand over R, G, B, 255 words, uploads "
        "four.\n\n";
  {
    std::ifstream checks(res + "/checks.txt");
    std::string line, failed;
    // substr(6) removes the leading "check " that bench_load puts before each result, leaving the
    // file, the method and the reason.
    while (std::getline(checks, line))
      if (line.find("FAILED") != std::string::npos || line.find("UNSUPPORTED") != std::string::npos)
        failed += "- `" + line.substr(6) + "`\n";
    if (!failed.empty())
      md << "Loads that failed or that a peer does not support (no figure):\n\n" << failed << "\n";
  }
  if (!L.Errors.empty()) {
    md << "Errors in this run:\n\n";
    for (auto& e : L.Errors) md << "- " << e << "\n";
    md << "\n";
  }

  for (auto& [format, variant] : kinds) {
    bool jpeg = format == "JPEG";
    md << "### " << format << " " << variant << "\n\n";
    md << "| side | ours ms | ours ms/MP | limit-own ms/MP | ours/limit-own (worst) | limit ms/MP "
          "| "
          "ours/limit (worst) | glu share | "
       << (jpeg ? "decode share" : "read share") << " | soil ms/MP | stb ms/MP | sdl_image ms/MP | "
       << "ours/soil | ours/stb | ours/sdl_image |"
       << (jpeg ? " limit-rgb ms/MP |" : " limit-decode ms/MP | ours/limit-decode (worst) |")
       << "\n|";
    // The heading has 15 columns for all formats; JPEG adds limit-rgb, making 16, and the others
    // add limit-decode and its ratio, making 17. The separator row must have the same count or
    // Markdown does not see a table.
    for (int i = 0; i < (jpeg ? 16 : 17); ++i) md << "---|";
    md << "\n";
    for (auto& [k, m] : L.Median) {
      if (k.Format != format || k.Variant != variant) continue;
      double ours = L.Ms(k, "ours"), limit = L.Ms(k, "limit"), glu = L.Ms(k, "glu");
      // For JPEG the part is the decode alone, for the other formats the file read alone, which
      // matches the column heading chosen above.
      double part = L.Ms(k, jpeg ? "decode" : "read");
      PairRatio own = Paired(L, k, "limit-own"), today = Paired(L, k, "limit");
      // The shares divide two separately measured medians: glu at 30 ms with ours at 50 ms shows
      // 60%. They need not add up to 100%, as the parts are not timed inside one load. The ratios
      // to the limits, by contrast, prefer the paired runs.
      md << "| " << k.Label() << " | " << Fmt("%.1f", ours) << " | " << Fmt("%.2f", PerMp(ours, k))
         << " | " << Fmt("%.2f", PerMp(L.Ms(k, "limit-own"), k)) << " | "
         << Fmt("%.3f", OursOver(L, k, "limit-own")) << " (" << Fmt("%.3f", own.Worst) << ") | "
         << Fmt("%.2f", PerMp(limit, k)) << " | " << Fmt("%.3f", OursOverLimit(L, k)) << " ("
         << Fmt("%.3f", today.Worst) << ") | " << Fmt("%.0f%%", 100 * glu / ours) << " | "
         << Fmt("%.0f%%", 100 * part / ours) << " | ";
      for (const std::string& p : Peers) md << Fmt("%.2f", PerMp(L.Ms(k, p), k)) << " | ";
      for (const std::string& p : Peers) md << Fmt("%.2f", ours / L.Ms(k, p)) << " | ";
      if (jpeg) md << Fmt("%.2f", PerMp(L.Ms(k, "limit-rgb"), k)) << " |";
      else
        md << Fmt("%.2f", PerMp(L.Ms(k, "limit-decode"), k)) << " | "
           << Fmt("%.3f", OursOver(L, k, "limit-decode")) << " ("
           << Fmt("%.3f", Paired(L, k, "limit-decode").Worst) << ") |";
      md << "\n";
      std::string fp;
      double fastest = FastestPeer(L, k, &fp);
      char line[320];
      // This line bypasses Fmt, so a missing figure appears as nan on stdout where the table has a
      // dash.
      std::snprintf(line, sizeof line,
                    "%-5s %-16s %9s  ours %8.2f ms  %6.2f ms/MP  ours/limit-own %5.3f (worst "
                    "%5.3f)  ours/limit %5.3f  "
                    "ours/fastest peer (%s) %5.2f\n",
                    format.c_str(), variant.c_str(), k.Label().c_str(), ours, PerMp(ours, k),
                    OursOver(L, k, "limit-own"), own.Worst, OursOverLimit(L, k), fp.c_str(),
                    ours / fastest);
      summary << line;
    }
    md << "\n";
  }

  // Growth over the smaller sizes and over the last step, apart: the last step is where the
  // buffers outgrow the allocator's reuse (see the notes).
  std::vector<int> lower(sizes.begin(), sizes.end() - (sizes.size() > 2 ? 1 : 0));
  // With sides 512, 1024, 2048 and 4096, lower holds the first three and top holds 2048 and 4096.
  // With only two sides both lists hold both, and the minimum keeps the start inside a list of
  // one.
  std::vector<int> top(sizes.end() - std::min<size_t>(2, sizes.size()), sizes.end());
  md << "### Growth with the image size\n\n"
        "Exponent of the time over the pixel count (1.00: linear in the pixels; above 1, each "
        "megapixel costs more in larger images), fitted over the sides "
     << lower.front() << " to " << lower.back() << " and, after the slash, from " << top.front()
     << " to " << top.back()
     << ".\n\n"
        "| image | ours | limit | glu | soil | stb | sdl_image |\n|---|---|---|---|---|---|---|\n";
  for (auto& [format, variant] : kinds) {
    md << "| " << format << " " << variant << " |";
    for (const char* m : {"ours", "limit", "glu", "soil", "stb", "sdl_image"})
      md << " " << Fmt("%.2f", Growth(L, format, variant, m, lower)) << " / "
         << Fmt("%.2f", Growth(L, format, variant, m, top)) << " |";
    md << "\n";
  }
  md << "\n![Loading time per megapixel](perf-jpeg.png)\n\n![Loading time per "
        "megapixel](perf-tga-bmp.png)\n\n";

  // --- the modern interface ---
  if (std::ifstream modern(res + "/modern.txt"); modern) {
    md << "### LoadTexture against code written by hand\n\n"
          "`bench_modern`: `OpenGLutils::LoadTexture` with its defaults against what an adopter "
          "writes (libjpeg-turbo, libpng's simplified interface or stb_image decoding rows bottom "
          "first, then `glTexImage2D` and `glGenerateMipmap` with the same filters and wraps), in "
          "a 3.3 core context. The two take turns round by round, their order alternating; every "
          "level's texels are compared before any timing. Median times, ratio ours / by hand "
          "(under 1: ours is faster).\n\n";
    std::string line;
    // The first line of bench_modern's output is the GL version string, so it is taken off before
    // the table rows are read.
    if (std::getline(modern, line)) md << "GL_VERSION: " << line << "\n\n";
    md << "| image | by hand | ours ms | by hand ms | ratio |\n|---|---|---|---|---|\n";
    while (std::getline(modern, line)) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      // Words are counted from the back because image names hold blanks. In "JPEG 512
      // libjpeg-turbo the texels differ" the last three words are the message, the fourth from the
      // end is the decoder, and what is left is the name.
      if (line.find("the texels differ") != std::string::npos && w.size() >= 5) {
        std::string name;
        for (size_t i = 0; i + 4 < w.size(); ++i) name += (i ? " " : "") + w[i];
        md << "| " << name << " | " << w[w.size() - 4] << " | the texels differ | | |\n";
        continue;
      }
      // Skips the heading, lines with too few words, and rows whose ratio does not start with a
      // digit. The cast matters because isdigit is undefined for a negative char.
      if (w.size() < 5 || w[0] == "image" || !std::isdigit(static_cast<unsigned char>(w.back()[0])))
        continue;
      // A timed row ends in three figures with the decoder before them, so the name is again
      // everything except the last four words. Writing i + 4 < size avoids subtracting from an
      // unsigned count.
      std::string name;
      for (size_t i = 0; i + 4 < w.size(); ++i) name += (i ? " " : "") + w[i];
      md << "| " << name << " | " << w[w.size() - 4] << " | " << w[w.size() - 3] << " | "
         << w[w.size() - 2] << " | " << w.back() << " |\n";
    }
    md << "\n";
  }

  // --- demo ---
  const char* objectNames[6] = {"cube", "cylinder", "disk", "sphere", "cone", "partial disk"};
  md << "## The demo: frame rate and start-up\n\n"
        "Under Xvfb (640 x 480 x 24, no window manager), llvmpipe. `frame_shim.so` "
        "(`scripts/frame_shim`), preloaded, "
        "wraps `SDL_GL_SwapWindow`: it stamps every presented frame, and presses Space (SDL key "
        "events) to step through the six objects and Escape at the end, so the program runs "
        "unchanged. Per object the first "
     << env["warmup"] << " frames are left out and the next " << env["frames"]
     << " timed. The programs take turns, " << env["rounds"]
     << " rounds, demo first in odd rounds and bare scene first in even ones.\n\n"
        "- **demo**: `build/bin/envmap` with the shipped Reflect.jpg (512 x 512) and BG.jpg (1024 "
        "x 512).\n"
        "- **bare scene**: `bare_sdl scene`, a plain SDL loop (poll events, draw, swap) that "
        "issues the "
        "demo's GL calls for each object, with the same two textures (libjpeg and "
        "gluBuild2DMipmaps).\n"
        "- **bare clear**: `bare_sdl clear`, a plain SDL loop that only clears and swaps.\n\n"
        "Frame rates come from the median frame time of each run; the ratio is taken within each "
        "round (the programs run one after the other) and its median shown, with the range over "
        "the rounds.\n\n"
        "| object | demo fps | bare scene fps | demo / bare scene | bare clear fps "
        "|\n|---|---|---|---|---|\n";
  std::ofstream fdat(res + "/frames.dat");
  fdat << "# object demo bare-scene bare-clear\n";
  // The clear-only program draws no object, so its single figure, filed under object 0, is
  // repeated in every row.
  double clearFps = Median(Values(frames["bare-clear"][0]));
  for (int o = 0; o < 6; ++o) {
    double d = Median(Values(frames["demo"][o])), b = Median(Values(frames["bare-scene"][o]));
    // The median of the rounds' ratios can differ from d / b. Demo at 100, 60, 80 against bare at
    // 100, 80, 120 gives ratios of 1, 0.75 and 0.667, so 0.75, while the medians 80 and 100 would
    // give 0.8.
    std::vector<double> ratios = RoundRatios(frames["demo"][o], frames["bare-scene"][o]);
    double lo = ratios.empty() ? NaN : *std::min_element(ratios.begin(), ratios.end());
    double hi = ratios.empty() ? NaN : *std::max_element(ratios.begin(), ratios.end());
    md << "| " << o << " " << objectNames[o] << " | " << Fmt("%.0f", d) << " | " << Fmt("%.0f", b)
       << " | " << Fmt("%.3f", Median(ratios)) << " (" << Fmt("%.2f", lo) << " to "
       << Fmt("%.2f", hi) << ") | " << Fmt("%.0f", clearFps) << " |\n";
    // The name is quoted because "partial disk" has a blank, which gnuplot would otherwise read as
    // two columns. A missing figure is written as 0, a bar without height, where the table shows a
    // dash.
    fdat << "\"" << objectNames[o] << "\" " << (std::isnan(d) ? 0 : d) << " "
         << (std::isnan(b) ? 0 : b) << " " << (std::isnan(clearFps) ? 0 : clearFps) << "\n";
    char line[160];
    std::snprintf(line, sizeof line, "frames %-12s demo %7.0f fps  bare %7.0f fps  ratio %.3f\n",
                  objectNames[o], d, b, Median(ratios));
    summary << line;
  }
  md << "\nStart-up, from process start to the first presented frame (hyperfine, no shell; the "
        "shim ends the process as that frame's swap returns), all runs of "
     << env["startup_batches"]
     << " batches pooled, the order of the programs rotated from batch to batch:\n\n"
        "";
  std::ofstream sdat(res + "/startup.dat");
  sdat << "# program median sd\n";
  md << "| program | runs | median ms | mean ± sd ms | min ms | / bare SDL "
        "|\n|---|---|---|---|---|---|\n";
  // The first string is the lookup label and the second the name printed and charted. The last
  // column divides by the clear-only program, so that program's own row reads 1.00.
  for (auto& [label, name] :
       std::vector<std::pair<std::string, std::string>>{{"envmap", "demo (envmap)"},
                                                        {"bare_sdl scene", "bare scene"},
                                                        {"bare_sdl clear", "bare SDL (clear)"}}) {
    Startup s = startup.count(label) ? startup[label] : Startup();
    md << "| " << name << " | " << s.Runs << " | " << Fmt("%.1f", s.MedianMs) << " | "
       << Fmt("%.1f", s.MeanMs) << " ± " << Fmt("%.1f", s.SdMs) << " | " << Fmt("%.1f", s.MinMs)
       << " | " << Fmt("%.2f", s.MedianMs / sBare.MedianMs) << " |\n";
    sdat << "\"" << name << "\" " << (std::isnan(s.MedianMs) ? 0 : s.MedianMs) << " "
         << (std::isnan(s.SdMs) ? 0 : s.SdMs) << "\n";
    char line[160];
    std::snprintf(line, sizeof line, "start-up %-18s %7.1f ms (median)\n", name.c_str(),
                  s.MedianMs);
    summary << line;
  }
  (void)sBareScene;
  md << "\n![Frame rate per object and start-up](perf-demo.png)\n\n";

  if (argc > 3) {
    std::ifstream notes(argv[3]);
    // Keep this as the last write to md: inserting an empty file's buffer sets the stream's
    // failbit, and anything written afterwards would be lost. The text already collected stays
    // available through str().
    if (notes) md << notes.rdbuf();
  }

  // --- chart data and script ---
  std::ofstream gp(res + "/charts.gp");
  // The log scales and line style set here hold for both loading charts, until the demo chart
  // switches them off further down.
  gp << "set terminal pngcairo size 1400,900 font 'Sans,10'\nset logscale x 2\nset grid\n"
        "set key top left\nset xlabel 'image side (pixels)'\nset ylabel 'ms per megapixel (log "
        "scale)'\n"
        "set logscale y\nset style data linespoints\n";
  // Writes one data file for a kind, a row per side, and returns its path for the plot command.
  // The plots address the columns by number, 2 for ours up to 8 for sdl_image, so the order of the
  // methods here and the numbers in plotKinds must change together.
  auto writeKind = [&](const std::string& format, const std::string& variant) {
    std::string path = res + "/load-" + format + "-" + variant + ".dat";
    std::ofstream d(path);
    d << "# side ours limit glu part soil stb sdl_image\n";
    for (int s : sizes) {
      Key k{format, variant, s};
      d << s;
      for (const char* m : {"ours", "limit", "glu", format == "JPEG" ? "decode" : "read", "soil",
                            "stb", "sdl_image"}) {
        double v = PerMp(L.Ms(k, m), s);
        // Writes the word NaN, which gnuplot leaves out as a missing point, where Fmt would have
        // put a dash into a column of numbers.
        d << " " << (std::isnan(v) ? std::string("NaN") : Fmt("%.4f", v));
      }
      d << "\n";
    }
    return path;
  };
  // Draws all kinds of up to two formats as panels of one picture. A chart of a single format
  // passes the same name twice; the conditions join the two with "or", so nothing is counted or
  // drawn double.
  auto plotKinds = [&](const std::string& out, const std::string& format1,
                       const std::string& format2, int cols) {
    int count = 0;  // as many rows as the kinds need, each 450 pixels high
    for (auto& [format, variant] : kinds) count += format == format1 || format == format2;
    // Rounds up: 7 kinds in 3 columns give (7 + 2) / 3 = 3 rows and a height of 1350 pixels. At
    // least one row is kept, so a run without these formats still yields a valid size and layout.
    const int rows = std::max(1, (count + cols - 1) / cols);
    gp << "set terminal pngcairo size 1400," << 450 * rows << " font 'Sans,10'\nset output '"
       << docs << "/" << out << "'\nset multiplot layout " << rows << "," << cols
       << " title 'Texture loading, ms per megapixel (lower is better)'\n";
    for (auto& [format, variant] : kinds) {
      if (format != format1 && format != format2) continue;
      std::string path = writeKind(format, variant);
      std::string part = format == "JPEG" ? "decode" : "read";
      // The empty file name in the later curves makes gnuplot read the same file again. The
      // backslash before the underscore in sdl_image keeps it from being set as a subscript.
      gp << "set title '" << format << " " << variant << "'\nplot '" << path
         << "' using 1:2 title 'ours' lw 3, '' using 1:3 title 'limit' lw 2, '' using 1:4 title "
            "'glu alone' dt 2, "
            "'' using 1:5 title '"
         << part
         << " alone' dt 3, '' using 1:6 title 'soil', '' using 1:7 title 'stb', "
            "'' using 1:8 title 'sdl\\_image'\n";
    }
    gp << "unset multiplot\n";
  };
  plotKinds("perf-jpeg.png", "JPEG", "JPEG", 2);
  plotKinds("perf-tga-bmp.png", "TGA", "BMP", 3);
  // Undoes the log scales first, since gnuplot settings last for the whole script. The y axis is
  // fixed to start at 0 so that the heights of the bars can be compared.
  gp << "set terminal pngcairo size 1400,900 font 'Sans,10'\nset output '" << docs
     << "/perf-demo.png'\nunset logscale x\nunset logscale y\nset yrange [0:*]\n"
        "set multiplot layout 1,2\n"
        "set style data histogram\nset style histogram clustered gap 1\nset style fill solid 0.8 "
        "border -1\n"
        "set xtics rotate by -30\nset xlabel ''\nset ylabel 'frames per second'\nset key top "
        "right\n"
        "set title 'Frame rate per object (higher is better)'\n"
        "plot '"
     << res
     << "/frames.dat' using 2:xtic(1) title 'demo', '' using 3 title 'bare SDL loop, same calls', "
        "'' using 4 title 'bare SDL loop, clear only'\n"
        "set title 'Start-up to the first presented frame (lower is better)'\nset ylabel 'ms "
        "(median)'\nset key off\n"
        "plot '"
     << res << "/startup.dat' using 2:xtic(1) title 'median'\nunset multiplot\n";

  std::ofstream out(docs + "/PERFORMANCE.md");
  out << md.str();
  // Printed before the stream is tested, so the figures reach the terminal even if the report file
  // could not be opened.
  std::fputs(summary.str().c_str(), stdout);
  return out ? 0 : 1;
}
