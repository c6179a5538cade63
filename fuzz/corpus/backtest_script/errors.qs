let b = feed::bars("ES", "1h", -2.5e3);
let x = ts::rolling_mean(b.volume, 2) >= 3 == 4;
let s = "a \" quoted \\ string";
bt::backtest_with_bars(b, x, 1, 1, s)
