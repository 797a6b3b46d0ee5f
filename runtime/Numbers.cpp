/*
 * Formats integers and draws from one shared generator, whose fixed starting seed gives the same
 * sequence each run unless Randomize reseeds it.
 */
#include "runtime/RunTime.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

namespace rtl {

namespace {

std::mt19937_64& Generator() {
    static std::mt19937_64 generator(5489u);
    return generator;
}

// Reseeding leaves this count as it is.
std::uint64_t g_draws = 0;

} // namespace

std::string IntToStr(long long value) {
    return std::to_string(value);
}

void Randomize() {
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    Generator().seed(static_cast<std::uint64_t>(now));
}

void RandSeed(std::uint64_t seed) {
    Generator().seed(seed);
}

int Random(int count) {
    ++g_draws;
    // Such a call is already counted as a draw, yet it leaves the generator's state unmoved.
    if (count <= 1) return 0;
    std::uniform_int_distribution<int> pick(0, count - 1);
    return pick(Generator());
}

std::uint64_t RandomDraws() {
    return g_draws;
}

} // namespace rtl
