// Data-file reading: LZSS unpacking of picture data beside zlib's inflate of
// the same picture, and a whole 10 MB file read through CDataFile beside a
// plain fread of it.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "datafile/archive.h"
#include "datafile/datafile.h"
#include "datafile/pack_tools.h"
#include "platform/fs/drives.h"

namespace {

// A 1024 x 768 picture of 32-bit pixels (blue, green, red, alpha) drawn like
// game art: a sky gradient by rows, flat shapes with dark outlines, a patch
// of textured ground, and an alpha channel that is opaque but for a
// transparent corner. The photo variant adds a little noise to every pixel,
// so that most of the packed stream is literals.
std::string PictureData(bool photo) {
  constexpr int kW = 1024, kH = 768;
  std::mt19937 rng(3);
  std::string s(size_t{kW} * kH * 4, '\0');
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t b = static_cast<uint8_t>(255 - y / 4), g = static_cast<uint8_t>(160 - y / 6),
              r = static_cast<uint8_t>(90 + y / 8);
      for (int k = 0; k < 6; ++k) {
        const double cx = 150 + k * 150, cy = 250 + (k % 3) * 120, rad = 60 + k * 10;
        const double d = std::hypot(x - cx, y - cy);
        if (d < rad) {
          b = static_cast<uint8_t>(40 * k);
          g = static_cast<uint8_t>(200 - 30 * k);
          r = static_cast<uint8_t>(120 + 20 * k);
        }
        if (std::abs(d - rad) < 1.5) b = g = r = 16;
      }
      if (y > 600) {
        const uint8_t noise = static_cast<uint8_t>(rng() % 24);
        b = static_cast<uint8_t>(30 + noise);
        g = static_cast<uint8_t>(90 + noise);
        r = static_cast<uint8_t>(60 + noise);
      }
      if (photo) {  // every pixel differs a little from its neighbours
        const int n = static_cast<int>(rng() % 9) - 4;
        b = static_cast<uint8_t>(std::clamp(b + n + x / 64, 0, 255));
        g = static_cast<uint8_t>(std::clamp(g + n, 0, 255));
        r = static_cast<uint8_t>(std::clamp(r - n, 0, 255));
      }
      const uint8_t a = x > 900 && y < 120 ? 0 : 255;
      char* p = &s[(size_t{static_cast<size_t>(y)} * kW + x) * 4];
      p[0] = static_cast<char>(b);
      p[1] = static_cast<char>(g);
      p[2] = static_cast<char>(r);
      p[3] = static_cast<char>(a);
    }
  }
  return s;
}

struct Packed {
  std::string original, lzss, zlib;
};

const Packed& Data(bool photo) {
  static Packed cache[2];
  Packed& d = cache[photo];
  if (d.original.empty()) {
    d.original = PictureData(photo);
    d.lzss = hestrel::test_tools::LzssPack(d.original);
    uLongf n = compressBound(d.original.size());
    d.zlib.resize(n);
    if (compress2(reinterpret_cast<Bytef*>(d.zlib.data()), &n,
                  reinterpret_cast<const Bytef*>(d.original.data()), d.original.size(),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
      std::abort();
    d.zlib.resize(n);
  }
  return d;
}

void BM_LzssDecode(benchmark::State& state) {
  const Packed& d = Data(state.range(0) != 0);
  std::vector<uint8_t> out(d.original.size());
  for (auto _ : state) {
    const int r = hestrel::LzssDecode(reinterpret_cast<const uint8_t*>(d.lzss.data()), d.lzss.size(),
                                      out.data(), out.size());
    if (r != 0) state.SkipWithError("unpacking failed");
    benchmark::DoNotOptimize(out.data());
  }
  if (std::string(out.begin(), out.end()) != d.original) state.SkipWithError("wrong output");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * d.original.size());
  state.counters["ratio"] = double(d.lzss.size()) / d.original.size();
}
BENCHMARK(BM_LzssDecode)->ArgName("photo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompress(benchmark::State& state) {
  const Packed& d = Data(state.range(0) != 0);
  std::vector<uint8_t> out(d.original.size());
  for (auto _ : state) {
    uLongf n = out.size();
    if (uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(d.zlib.data()), d.zlib.size()) != Z_OK)
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * d.original.size());
  state.counters["ratio"] = double(d.zlib.size()) / d.original.size();
}
BENCHMARK(BM_ZlibUncompress)->ArgName("photo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 10 MB file in a game folder on a temporary directory, mounted as G:.
const std::string& BigFileHostPath() {
  static const std::string path = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "hestrel-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    static std::string removeAtExit = dir;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removeAtExit, ec);
    });
    hestrel::platform::fs::SetDriveRoot('G', dir);
    hestrel::CDataFile::SetCurrentDir("G:\\");
    std::string bytes(10 << 20, '\0');
    std::mt19937 rng(5);
    for (char& c : bytes) c = static_cast<char>(rng());
    const std::string host = dir + "/big.bin";
    std::FILE* f = std::fopen(host.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
      std::abort();
    return host;
  }();
  return path;
}

void BM_DataFileRead10MB(benchmark::State& state) {
  BigFileHostPath();
  for (auto _ : state) {
    hestrel::CDataFile f;
    if (f.Read("big.bin") != 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(f.GetMemory());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (10 << 20));
}
BENCHMARK(BM_DataFileRead10MB)->Unit(benchmark::kMillisecond);

// Opening, sizing, allocating, reading and closing, as CDataFile::Read does.
void BM_Fread10MB(benchmark::State& state) {
  const std::string& host = BigFileHostPath();
  for (auto _ : state) {
    std::FILE* f = std::fopen(host.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::unique_ptr<uint8_t[]> buf(new uint8_t[n + 1]);
    if (std::fread(buf.get(), 1, n, f) != static_cast<size_t>(n)) state.SkipWithError("fread failed");
    std::fclose(f);
    benchmark::DoNotOptimize(buf.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (10 << 20));
}
BENCHMARK(BM_Fread10MB)->Unit(benchmark::kMillisecond);

}  // namespace
