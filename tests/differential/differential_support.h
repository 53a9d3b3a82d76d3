// What the differential tests share: sizes from the environment, doubles
// spelled exactly, a seeded generator, and the real drawings as test names.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"

namespace zemdiff {

// The positive count in the environment variable, else fallback.
inline long EnvCount(const char* name, long fallback) {
    const char* pValue = std::getenv(name);
    if (pValue == nullptr || *pValue == '\0') return fallback;
    const long n = std::strtol(pValue, nullptr, 10);
    return n > 0 ? n : fallback;
}

// A double as hexadecimal, enough to reproduce it.
inline std::string Hex(double d) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", d);
    return text;
}

class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_engine(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }
    bool Chance(double p) { return Uniform(0.0, 1.0) < p; }
    // 10^u for u uniform in [lo, hi].
    double Decade(double lo, double hi) { return std::pow(10.0, Uniform(lo, hi)); }
    template <class T>
    const T& Pick(const std::vector<T>& values) {
        return values[static_cast<std::size_t>(Int(0, static_cast<int>(values.size()) - 1))];
    }
    D_DOT Around(D_DOT centre, double radius) {
        const double a = Uniform(0.0, 6.283185307179586);
        const double r = radius * std::sqrt(Uniform(0.0, 1.0));
        return D_DOT{centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
    }

private:
    std::mt19937_64 m_engine;
};

#ifdef ZEMREF_DRAWINGS_AT_BUILD
// The drawings of the folder the build names, one test each ("none" when
// there are none); the folder the test finds at run time is what it reads.
inline std::vector<std::string> DrawingNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ZEMREF_DRAWINGS_AT_BUILD, ec)) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".dxf") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    if (names.empty()) names.push_back("none");
    return names;
}
#endif

// A drawing's file name as a test name.
inline std::string TestNameOf(std::string name) {
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

}  // namespace zemdiff
