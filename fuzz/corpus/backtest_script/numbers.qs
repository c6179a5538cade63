let a = 1e400;
let b = 0.;
let c = 12abc;
