// SMA 20/50 Crossover on ES (15m bars).
// Long when the fast SMA is above the slow SMA, flat otherwise.
let bars = feed::bars("ES", "15m", 3000);
let closes = bars.close;
let fast = ts::rolling_mean(closes, fast_len);
let slow = ts::rolling_mean(closes, slow_len);
let sig = fast > slow;
bt::backtest_with_bars(bars, sig, 100000.0, 5.0, "limit_at_close")
