// Site detection: start codons, acceptors, donors and stop codons of POS1,
// listed in LEFTKOOR/LEFTSTART and RIGHTKOOR/RIGHTSTOP and drawn as ticks.
#pragma once

void FILL_MATRIX_SITES(int xshift, int yshift, float koeff, int IDL1);
