// The periodogram of recent log returns for the FFT window: the last n returns (n the largest
// power of two the bars and the chosen length allow), demeaned, through a direct discrete
// Fourier transform, with the strongest and second-strongest cycle and the peak's power share.
#pragma once

#include <vector>

namespace quorvane::periodogram {

struct Spectrum {
    int n = 0;                 // returns used, a power of two; 0 when nothing was computed
    std::vector<double> power; // n / 2 entries; entry 0 is 0 and the Nyquist bin is not computed
    int peak = 0;              // bins, 0 when none
    int second = 0;
    double share = 0.0; // the peak's share of the total power, in percent
};

// The largest power of two not above min(bars - 1, length); 0 below 2.
int returnsFor(int bars, int length);
// The power of each bin of demeaned values by the direct sum (n x n / 2 terms, no window).
std::vector<double> dftPower(const std::vector<double>& x);
// Fewer than 20 closes give nothing.
Spectrum compute(const std::vector<double>& closes, int length);
// n / bin, 0 when either is below 1.
double period(int n, int bin);

} // namespace quorvane::periodogram
