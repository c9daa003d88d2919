// Storage of the analysis workspace: static, zero at start-up, never freed.
#include "analysis/workspace.h"

char POS1[10000];
char SEQNAME[500];
i32 LMASNOM[1000];
i32 _FTKOOR[FTKOOR_ROWS][3];
i16 NFT;
char _FTNAME[1500];

u8 FRAME_MAP[10000][3];
i16 LEFTKOOR[SITES_MAX];
u8 LEFTSTART[SITES_MAX];
i16 RIGHTKOOR[SITES_MAX];
u8 RIGHTSTOP[SITES_MAX];
u16 NSITEL;
u16 NSITER;

// Gene assembly keeps float weights from row 9850 on: align for them.
alignas(8) i16 FRAME_FUN[10000][3];
i16 BIG_REGIONS_STORAGE[20][6];
u16 BIG_N_STORED;
i16 REGIONS_STORAGE[SMALL_MAX][6];
u16 N_STORED;

char STROKA[STROKA_SIZE];
i16 STOPS[3];
i32 P1[60];
i16 exc_nreg;
float exc_w[GENE_MAX];
i16 exc_ref[GENE_MAX];
i16 exc_vect[GENE_MAX];

char filename[40];
i16 MAXB1;
i32 NOMBEL[1000];
std::FILE* FRR;
std::FILE* FWRITE;
std::FILE* FREAD;
