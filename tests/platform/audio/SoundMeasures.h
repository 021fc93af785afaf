// Measures of rendered samples for the synthesizer's tests: what an ear would tell (loudness over
// time, pitch, brightness) worked out from the numbers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace soundtest {

using Samples = std::vector<std::int16_t>;

inline int Peak(const Samples& s) {
    int peak = 0;
    for (std::int16_t v : s)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

/// Root mean square of samples [begin, end).
inline double Rms(const Samples& s, std::size_t begin, std::size_t end) {
    end = std::min(end, s.size());
    if (begin >= end)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

/// Sign changes per second over [begin, end); a pure tone crosses zero twice per period. With a
/// `hysteresis` (a share of the peak nearby, within blocks of 512 samples, so a fading sound keeps
/// its crossings) a change counts only once the wave gets that far past zero, so noise riding on
/// a tone does not add crossings of its own.
inline double CrossingRate(const Samples& s, std::size_t begin, std::size_t end, int rate,
                           double hysteresis = 0.0) {
    constexpr std::size_t kBlock = 512;
    end = std::min(end, s.size());
    int crossings = 0;
    int last = 0;
    for (std::size_t block = begin; block < end; block += kBlock) {
        const std::size_t blockEnd = std::min(end, block + kBlock);
        int peak = 0;
        for (std::size_t i = block; i < blockEnd; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        const double threshold = std::max(hysteresis * peak, 0.5);
        for (std::size_t i = block; i < blockEnd; ++i) {
            const int sign = s[i] >= threshold ? 1 : (s[i] <= -threshold ? -1 : 0);
            if (sign != 0) {
                if (last != 0 && sign != last)
                    ++crossings;
                last = sign;
            }
        }
    }
    return end > begin ? crossings * static_cast<double>(rate) / static_cast<double>(end - begin)
                       : 0.0;
}

/// Frequency of a tone over [begin, end) from its zero crossings.
inline double PitchHz(const Samples& s, std::size_t begin, std::size_t end, int rate) {
    return CrossingRate(s, begin, end, rate) / 2.0;
}

/// Normalised autocorrelation at `lag` over [begin, end) (1: the signal repeats after `lag`).
inline double Autocorrelation(const Samples& s, std::size_t begin, std::size_t end,
                              std::size_t lag) {
    end = std::min(end, s.size());
    double cross = 0.0;
    double energyA = 0.0;
    double energyB = 0.0;
    for (std::size_t i = begin; i + lag < end; ++i) {
        const double a = s[i];
        const double b = s[i + lag];
        cross += a * b;
        energyA += a * a;
        energyB += b * b;
    }
    return energyA > 0.0 && energyB > 0.0 ? cross / std::sqrt(energyA * energyB) : 0.0;
}

/// Energy of the sample-to-sample differences against the energy of the samples: near 0 for
/// slow (deep) sound, up to 4 for the brightest.
inline double Brightness(const Samples& s, std::size_t begin, std::size_t end) {
    end = std::min(end, s.size());
    double diff = 0.0;
    double energy = 0.0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        const double d = static_cast<double>(s[i]) - s[i - 1];
        diff += d * d;
        energy += static_cast<double>(s[i]) * s[i];
    }
    return energy > 0.0 ? diff / energy : 0.0;
}

}  // namespace soundtest
