// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_STEPS_H
#define RGBCOLOR_DETAIL_STEPS_H

// The integer codes of a function that rises with the bit patterns of the
// floats from +0 to +infinity, as tables made from the function itself: the
// codes of the row functions. Internal to the library; not installed.
#include "Simd.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace rgbcolor {
namespace detail {

/// Codes from `base` to `base + n`: steps[m] is the smallest pattern whose
/// code is above base + m, so a pattern has base plus the number of steps at
/// or below it. first[b] counts the steps below bucket b, the patterns with
/// b above their low 15 bits.
class Steps
{
public:
    /// The steps of `code`, from a pattern to its code: base at 0, base + n
    /// at `limit` and above, and rising between. guess(m) is a pattern near
    /// step m, which narrows the search where it is above step m - 1 and at
    /// or above step m.
    template <class Code, class Guess>
    Steps(std::uint32_t n, std::uint32_t base, std::uint32_t limit, Code code, Guess guess)
        : base_(base), limit_(limit), first_((limit >> shift) + 2)
    {
        steps_.reserve(n);
        std::uint32_t below = 0; // a pattern whose code is at most base + m
        for (std::uint32_t m = 0; m < n; ++m) {
            std::uint32_t above = m + 1 == n ? limit : guess(m);
            if (above <= below || above > limit || code(above) <= base + m)
                above = limit;
            while (above - below > 1) {
                const std::uint32_t mid = below + (above - below) / 2;
                if (code(mid) > base + m)
                    above = mid;
                else
                    below = mid;
            }
            steps_.push_back(above);
        }
        std::uint32_t k = 0;
        for (std::uint32_t b = 0; b < first_.size(); ++b) {
            while (k < steps_.size() && steps_[k] >> shift < b)
                ++k;
            first_[b] = static_cast<std::uint16_t>(k);
        }
        makeFine();
    }

    /// The code of a pattern in [0, limit], from the steps of its bucket.
    std::uint32_t code(std::uint32_t u) const noexcept
    {
        const std::uint32_t b = u >> shift;
        std::uint32_t i = first_[b];
        std::uint32_t end = first_[b + 1];
        while (end - i > 4) {
            const std::uint32_t mid = i + (end - i) / 2;
            if (steps_[mid] <= u)
                i = mid + 1;
            else
                end = mid;
        }
        while (i < end && steps_[i] <= u)
            ++i;
        return base_ + i;
    }

    /// Whether the fine buckets are made: where buckets of at most 2^15
    /// patterns hold at most one step each, as for the 8- to 12-bit codes
    /// at a size that fits a cache, a code is one look. fine()[b] is the
    /// code at bucket b's start times 2^16, plus 2^16 less the low bits of
    /// its step, or less 2^15 where it has none, so that with a pattern's
    /// low bits added its high 16 bits are the pattern's code. The widest
    /// such buckets are taken, down to 2^11 patterns. Bucket limit >>
    /// fineShift() is the last.
    bool hasFine() const noexcept
    {
        return !fine_.empty();
    }
    /// The fine buckets.
    const std::uint32_t* fine() const noexcept
    {
        return fine_.data();
    }
    /// log2 of the fine buckets' patterns.
    int fineShift() const noexcept
    {
        return fineShift_;
    }
    /// The code of a pattern in [0, limit] by the fine buckets.
    std::uint32_t fineCode(std::uint32_t u) const noexcept
    {
        return (fine_[u >> fineShift_] + (u & fineMask())) >> 16;
    }
#if RGBCOLOR_AVX2
    /// fineCode() of eight patterns in [0, limit] at once.
    RGBCOLOR_INLINE_AVX2 __m256i fineCode8(__m256i u) const noexcept
    {
        alignas(32) std::uint32_t index[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(index),
                           _mm256_srl_epi32(u, _mm_cvtsi32_si128(fineShift_)));
        const auto* table = reinterpret_cast<const int*>(fine_.data());
        const __m256i e =
            _mm256_set_epi32(table[index[7]], table[index[6]], table[index[5]], table[index[4]],
                             table[index[3]], table[index[2]], table[index[1]], table[index[0]]);
        const __m256i low = _mm256_and_si256(u, _mm256_set1_epi32(static_cast<int>(fineMask())));
        return _mm256_srli_epi32(_mm256_add_epi32(e, low), 16);
    }
#endif
    /// The low bits of a pattern within its fine bucket.
    std::uint32_t fineMask() const noexcept
    {
        return (1u << fineShift_) - 1;
    }
    /// The smallest pattern of the largest code.
    std::uint32_t top() const noexcept
    {
        return steps_.empty() ? 0 : steps_.back();
    }

private:
    static constexpr int shift = 15;

    void makeFine()
    {
        for (int w = 15; w >= 11; --w) {
            const std::uint32_t n = (limit_ >> w) + 1;
            std::vector<std::uint32_t> t;
            t.reserve(n);
            std::uint32_t k = 0;
            bool fits = true;
            for (std::uint32_t b = 0; b < n && fits; ++b) {
                std::uint32_t e = ((base_ + k) << 16) + 0x8000u;
                if (k < steps_.size() && steps_[k] >> w == b) {
                    e = ((base_ + k) << 16) + 0x10000u - (steps_[k] & ((1u << w) - 1));
                    ++k;
                    fits = k == steps_.size() || steps_[k] >> w != b;
                }
                t.push_back(e);
            }
            if (fits) {
                fine_ = std::move(t);
                fineShift_ = w;
                return;
            }
        }
    }

    std::uint32_t base_;
    std::uint32_t limit_;
    std::vector<std::uint32_t> steps_;
    std::vector<std::uint16_t> first_;
    std::vector<std::uint32_t> fine_;
    int fineShift_ = 0;
};

} // namespace detail
} // namespace rgbcolor

#endif
