// BankFrame: what the layered voice's oscillator bank produces each sample
// for the faction mixers and the body layer.
#pragma once

struct BankFrame {
    float partial[4];  // sine of each partial phase
    float extra[2];    // sine of each extra phase
    float noiseBand;   // noiseLpHigh - noiseLpLow
    float svfOut;      // 0.55 * svfBand
    float holdOut;     // faction 5: holdValue - holdSmooth; other factions 0
};
