// Measures the C library's part in the results: how many of 10^7 seeded results of exp,
// log, gaussprob and gaussquant differ between two platforms, or between the variants of
// exp and log that glibc picks by processor feature. One run writes the results, another
// (on the other platform, or with the other variant) compares its own with them:
//   build/tests/numplug_libm_count write /tmp/libm.bin
//   GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA build/tests/numplug_libm_count compare /tmp/libm.bin
//   qemu-aarch64 -L /usr/aarch64-linux-gnu build-aarch64/tests/numplug_libm_count compare /tmp/libm.bin
// The arguments come from the generator's raw 64-bit words alone, the same on every platform:
// exp over [-70, 0], log over (0, 4], gaussprob over [-40, 40], gaussquant over (0, 1) spread
// evenly in the exponent down to 2^-64 on both sides of 1/2. gaussprob and gaussquant are
// called through the test host as a user calls them.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "testhost/testhost.h"

namespace {

constexpr std::size_t count = 10000000;

double unit(std::uint64_t u) { return double(u >> 11) * 0x1p-53; }

std::vector<double> arguments(int which) {
  std::mt19937_64 g(20261225 + which);
  std::vector<double> x(count);
  for (double& v : x) {
    const std::uint64_t u = g();
    switch (which) {
      case 0: v = -70.0 * unit(u); break;
      case 1: v = 4.0 * (unit(u) + 0x1p-53); break;
      case 2: v = 80.0 * unit(u) - 40.0; break;
      default: {
        const double p = std::ldexp(unit(u) + 0x1p-53, -int(u & 63));
        v = (u & 64) ? 1.0 - p : p;
      }
    }
  }
  return x;
}

std::vector<double> results(int which) {
  std::vector<double> x = arguments(which);
  if (which == 0) {
    for (double& v : x) v = std::exp(v);
    return x;
  }
  if (which == 1) {
    for (double& v : x) v = std::log(v);
    return x;
  }
  const th::Plugin plugin(which == 2 ? "gaussprob" : "gaussquant");
  const th::Array in = th::Array::real({count, 1}, x);
  const th::CallResult r = plugin.call(1, {&in});
  if (!r.ok) {
    std::cerr << "call failed: " << r.error << "\n";
    std::exit(1);
  }
  return r.out[0].re();
}

const char* const names[] = {"exp", "log", "gaussprob", "gaussquant"};

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode != "write" && mode != "compare") {
    std::cerr << "usage: numplug_libm_count write|compare FILE\n";
    return 2;
  }
  th::setAllocLimit(std::size_t(1) << 31);
  if (mode == "write") {
    std::ofstream out(argv[2], std::ios::binary);
    for (int w = 0; w < 4; ++w) {
      const std::vector<double> r = results(w);
      out.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * sizeof(double)));
    }
    return out ? 0 : 1;
  }
  std::ifstream in(argv[2], std::ios::binary);
  for (int w = 0; w < 4; ++w) {
    const std::vector<double> r = results(w);
    std::vector<double> rec(count);
    in.read(reinterpret_cast<char*>(rec.data()), std::streamsize(count * sizeof(double)));
    if (!in) {
      std::cerr << "cannot read " << argv[2] << "\n";
      return 1;
    }
    std::size_t differ = 0;
    for (std::size_t k = 0; k < count; ++k) {
      std::uint64_t a, b;
      std::memcpy(&a, &r[k], 8);
      std::memcpy(&b, &rec[k], 8);
      differ += a != b && !(std::isnan(r[k]) && std::isnan(rec[k]));
    }
    std::printf("%-10s %8zu of %zu results differ\n", names[w], differ, count);
  }
  return 0;
}
