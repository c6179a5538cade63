let b = feed::bars("NQ", "5m", 50);
let sig = (b.open <= b.close);
let hi = b.high != b.low;
bt::backtest_with_bars(b, sig, 5e4, 0, "next_open");
