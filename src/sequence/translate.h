// Translation of nucleotide text with the standard genetic code, and the
// reverse complement of a sequence, in place or as a copy.
#pragma once
#include <cstddef>
#include <string>

// Base order: the position of a base in "TCAG" is its code (T 0, C 1, A 2, G 3).
extern const char a21_nukkod[5];
// Standard genetic code as 4 rows of 16 letters ("_" for a stop codon): the
// amino acid of codon c1 c2 c3 is at 16 * c1 + 4 * c2 + c3.
extern const char a21_akokod[65];

// Code 0-3 of a base (either case, U read as T), or -1 for any other byte.
int find_nom(int sym);

// The byte of the 4 x 16 table `matr` at row n1, column 4 * n2 + n3.
char a21_decode(const char* matr, int n1, int n2, int n3);

// Translates codon by codon at most `length` letters of `nukseq` into
// `akoseq` (room for length / 3 letters and a NUL). Stops at a NUL, at a
// letter that is not a base (dropping its codon) and at a partial codon.
// Returns the number of amino-acid letters written; akoseq is NUL-terminated.
int NUK_AKO(const char* nukseq, int length, char* akoseq);

// Reverses the first `length` letters of `seq` and complements them
// (A<->T, G<->C, U -> A; every other byte stays). The terminator is not moved.
void MAKE_COMPLEMENT(char* seq, int length);

// The reverse complement of the whole of `seq`, complemented as
// MAKE_COMPLEMENT does.
std::string reverse_complement(const std::string& seq);

// The amino acid of the three letters at `codon` by a21_akokod, or 'X' when
// one of them is not a base.
char translate_codon(const char* codon);

// Every whole codon of dna[from, to) translated with translate_codon.
std::string translate_codons(const std::string& dna, std::size_t from, std::size_t to);
