// The faction mixers: the core sample of a layered voice from its
// oscillator bank, one mixer per faction (factionMixDefault for faction 13
// and above, which also runs the plucked string).
#pragma once

struct Voice;
struct BankFrame;

float factionMix0(Voice* voice, const BankFrame& frame);
float factionMix1(Voice* voice, const BankFrame& frame);
float factionMix2(Voice* voice, const BankFrame& frame);
float factionMix3(Voice* voice, const BankFrame& frame);
float factionMix4(Voice* voice, const BankFrame& frame);
float factionMix5(Voice* voice, const BankFrame& frame);
float factionMix6(Voice* voice, const BankFrame& frame);
float factionMix7(Voice* voice, const BankFrame& frame);
float factionMix8(Voice* voice, const BankFrame& frame);
float factionMix9(Voice* voice, const BankFrame& frame);
float factionMix10(Voice* voice, const BankFrame& frame);
float factionMix11(Voice* voice, const BankFrame& frame);
float factionMix12(Voice* voice, const BankFrame& frame);
float factionMixDefault(Voice* voice, const BankFrame& frame);
