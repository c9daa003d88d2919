// Built-in word dictionaries of the compressed texts: code byte 97 + k
// stands for word k of the group's dictionary. Blanks are part of the words.
#include "bank/bank.h"

// Holds the word lists through which unpack in texts.cpp expands one code byte into a word or
// fragment. The table at the end picks a list by information code, and decode_text receives that
// list through group_dictionary. A word's position is its code, so inserting, removing or
// reordering words changes how stored texts read. Each list ends in nullptr, where unpack stops
// its walk, and a code past that end reads as the plain byte.
const char* const comment_genbank_dic[] = {
    "SEGMENT NUMBER", " SEQUENCE", " PROTEIN", " GENE", "RNA-", "DNA-", " DNA", " RNA", " AND",
    " ONE", " TWO", " THE", " IS ", " OF ", " IN ", " TO ", " BE ", nullptr};

// Words join without a separator: bytes 109 and 137 are words 12 and 40, "(EC 1." and "1.", and
// read as "(EC 1.1.".
const char* const name_genbank_dic[] = {
    "POTENTIAL", "PROBABLE", "PROTEIN", "COMPLEX", " 3'-END", " 5'-END", " 3' END", " 5' END",
    " CHAIN", " DELTA", " GAMMA", " ALPHA", "(EC 1.", "(EC 2.", "(EC 3.", "(EC 4.", "(EC 5.",
    "(EC 6.", " ORF'S", "SMALL", "LARGE", " IRON", " BETA", " GENE", " PART", " AND", " THE",
    " FOR", " ORF", " CDS", "-ORF", "NON-", "DNA-", "-DNA", " DNA", "RNA-", "-RNA", " RNA",
    " OR ", " OF ", "1.", "2.", "3.", "4.", "5.", "6.", "7.", "8.", "9.", "0.", ".-", nullptr};

// Ten words take codes 97 to 106, so byte 107 still reads as the letter k.
const char* const source_genbank_dic[] = {
    "BACTERIOPHAGE", "CHLOROPLAST", "BACILLUS", "ISOLATE", "PLASMID", "STRAIN", "CLONE ",
    "VIRUS", "TYPE ", " SP", nullptr};

// The blanks and hyphens tell the forms apart: 98 gives "DNA-", 99 gives "-DNA" and 100 gives "
// DNA ".
const char* const kw_genbank_dic[] = {
    " PROTEIN", "DNA-", "-DNA", " DNA ", "RNA-", "-RNA", " RNA ", "ATP-", "-ATP", " ATP ",
    "ADP-", "-ADP", " ADP ", "GTP-", "-GTP", " GTP ", nullptr};

// The first word is a stem: 97 followed by a plain 9 reads as " 1969", while 98 alone is the full
// " 1970".
const char* const reference_genbank_dic[] = {
    " 196", " 1970", " 1971", " 1972", " 1973", " 1974", " 1975", " 1976", " 1977",
    " 1978", " 1979", " 1980", " 1981", " 1982", " 1983", " 1984", " 1985", " 1986",
    " 1987", " 1988", " 1989", " 1990", " 1991", " 1992", " 1993", nullptr};

const char* const aut_genbank_dic[] = {", AND ", " ED.", ", ", nullptr};

// Codes 99 and 101 both read as " RNA". Dropping the second copy would move " AND" from 102 to 101
// and shift every word after it.
const char* const title_genbank_dic[] = {
    " PROTEIN", " GENE", " RNA", " DNA", " RNA", " AND", " ONE", " TWO", " THE", " IS ",
    " OF ", " IN ", nullptr};

const char* const refcom_genbank_dic[] = {
    "REFERENCE NUMBER:", "CROSS-REFERENCE:", "MOLECULE TYPE:", "ACCESSION:", "RESIDUES:",
    " PROTEIN", " EMBL:", " MRNA", " CDNA", " AND", " ONE", " TWO", " THE", " GB:", " DNA",
    " RNA", " IS ", " OF ", " IN ", ". ", " <", nullptr};

// The 97 words take codes 97 to 193, for example 131 for "CDS:". Since unpack looks up codes up to
// 253, a list has room for 157 words.
const char* const feature_genbank_dic[] = {
    "/ANTICODON=", "/BOUND_MOIETY=", "/CITATION=", "/CODON_START=", "/CODON=",
    "/CONS_SPLICE=", "/DIRECTION=", "/EC_NUMBER=", "/EVIDENCE=", "/FREQUENCY=", "/FUNCTION=",
    "/GENE=", "/LABEL=", "/MAP=", "/MOD_BASE=", "/NOTE=", "/NUMBER=", "/ORGANISM=",
    "/PARTIAL=", "/PHENOTYPE=", "/PRODUCT=", "/PSEUDO=", "/RPT_FAMILY=", "/RPT_TYPE=",
    "/RPT_UNIT=", "/STANDARD_NAME=", "/TRANSL_EXCEPT=", "/TRANSLATION=", "/TYPE=", "/USEDIN=",
    "ALLELE:", "ATTENUATOR:", "C_REGION:", "CAAT_SIGNAL:", "CDS:", "CELLULAR:", "CONFLICT:",
    "D_LOOP:", "D_REGION:", "ENHANCER:", "EXON:", "GC_SIGNAL:", "IDNA:", "INSERTION_SEQ:",
    "INTRON:", "J_REGION:", "LTR:", "MAT_PEPTIDE:", "MISC_BINDING:", "MISC_DIFFERENCE:",
    "MISC_FEATURE:", "MISC_RECOMB:", "MISC_RNA:", "MISC_SIGNAL:", "MISC_STRUCTURE:",
    "MODIFIED_BASE:", "MRNA:", "MUTATION:", "N_REGION:", "OLD_SEQUENCE:", "POLYA_SIGNAL:",
    "POLYA_SITE:", "PRECURSOR_DNA:", "PRIM_TRANSCRIPT:", "PRIMER:", "PRIMER_BIND:",
    "PROMOTER:", "PROTEIN_BIND:", "PROVIRUS:", "RBS:", "REP_ORIGIN:", "REPEAT_REGION:",
    "REPEAT_UNIT:", "RRNA:", "S_REGION:", "SATELLITE:", "SCRNA:", "SIG_PEPTIDE:", "SNRNA:",
    "STEM_LOOP:", "STS:", "TATA_SIGNAL:", "TERMINATOR:", "TRANSIT_PEPTIDE:", "TRANSPOSON:",
    "TRNA:", "UNSURE:", "V_REGION:", "VARIATION:", "VIRION:", "-(HYPHEN):", "-10_SIGNAL:",
    "-35_SIGNAL:", "-3'CLIP:", "-3'UTR:", "-5'CLIP:", "-5'UTR:", nullptr};

// Indexed by information code 0 .. 41.
const char* const* const common_genbank_dic[42] = {
    nullptr, nullptr, comment_genbank_dic, nullptr, nullptr, nullptr, nullptr,      // 0-6
    nullptr, nullptr, nullptr, nullptr, name_genbank_dic, nullptr, nullptr,         // 7-13
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, source_genbank_dic,       // 14-20
    kw_genbank_dic, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,           // 21-27
    nullptr, nullptr, reference_genbank_dic, aut_genbank_dic, title_genbank_dic,    // 28-32
    refcom_genbank_dic, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,       // 33-39
    feature_genbank_dic, nullptr};                                                  // 40-41
