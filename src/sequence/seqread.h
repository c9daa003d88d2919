// Reader of user nucleotide sequence files in free layout: bare lines, a
// title line, numbered flat-file lines, leading free text. Each line is
// classed as text, name or sequence; the first block of sequence lines is
// read, with the name line that precedes it.
#pragma once
#include "types.h"

// Sequence alphabet: the 22 characters that may reach the sequence text.
extern const char KODNUK[23];
// Words that make a line a candidate name line; null-terminated list.
extern const char* const mas_name_contexts[12];

// Line records in the caller's scratch: eight bytes per line, 499 lines.
enum {
    SEQINP_MAX_LINES = 499,
    SEQINP_RECORD = 8,
    SEQINP_LINE_LIMIT = 200,  // one read takes at most 199 characters
};
// Fields of a line record.
// SEQINP_HEADER marks the header lines of an EMBL entry, from its ID line
// to its SQ line: they are never sequence lines, whatever their letters
// (an "XX" line holds only alphabet characters).
enum { SEQINP_CLASS = 0, SEQINP_LETTERS, SEQINP_NONSEQ, SEQINP_CONTEXT,
       SEQINP_ATGCU_PART, SEQINP_NONSEQ_PART, SEQINP_HEADER };
// Line classes.
enum { SEQINP_TEXT = 1, SEQINP_NAME = 2, SEQINP_SEQUENCE = 3 };

// Line tests on a cleaned line; each scan ends at NUL, tab or line feed.
int TEST_LETTERS(const char* string);          // 1 if it holds a letter A-Z
int TEST_NONSEQ_BYTES(const char* string);     // 1 if a non-blank byte is outside KODNUK
int TEST_CONTEXTS(const char* string);         // 1 if a context word occurs
int TEST_ATGCU_PART(const char* string);       // percent of A C G T U among non-blank non-digits
int TEST_NONSEQ_BYTES_PART(const char* string);  // percent of non-blanks inside KODNUK
int PRESENT_IN_SEQ_BYTES(int c);               // 1 if c is one of KODNUK's characters

// Cleaning, in place: bytes below 32 or above 126 become blanks.
void del_contr_seqinp(char* string);
// Cleaning, in place: trailing and leading blanks go, inner runs become one.
void compress(char* string);

// Reads the sequence file `filename` (a DOS path): the name line, when one
// precedes the sequence, goes to `seqname` (at least 200 bytes); at most
// maxlength - 1 letters go to `seq`, NUL-terminated. `mas_seqinp` is
// scratch for 499 x 8 bytes of line records. Returns the number of letters
// stored, 0 when the file cannot be opened (nothing is changed then).
int READ_ONE_NUCL_SEQ(const char* filename, char* seqname, char* seq, int maxlength,
                      u8* mas_seqinp);
