#!/usr/bin/env bash
# Rebuilds the bundled data files PREP16_6.wrk, accep.mat and donor.mat from
# the public training data with the project's own tools. Running it again
# on the same training files gives the same bytes.
#
#   data/build.sh [TRAINING_DIR]
#
# TRAINING_DIR holds proteins.fasta.gz and genes.gb.gz (default: the shared
# training folder beside the checkout). The tools are taken from $BIN
# (default build/bin); they are built there first when missing. The files
# are written to $OUT (default data/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
training=${1:-"$root/../shared/data/training"}
bin=${BIN:-"$root/build/bin"}
out=${OUT:-"$root/data"}

for f in proteins.fasta.gz genes.gb.gz; do
  if [ ! -r "$training/$f" ]; then
    echo "data/build.sh: $training/$f not found" >&2
    exit 1
  fi
done
if [ ! -x "$bin/orvellacite-mkdict" ] || [ ! -x "$bin/orvellacite-mkmat" ] || [ ! -x "$bin/orvellacite-train" ]; then
  build=$(dirname "$bin")
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j 4 --target orvellacite-mkdict orvellacite-mkmat orvellacite-train
fi

# The dictionary: every hexamer seen in the protein corpus.
"$bin/orvellacite-mkdict" --method seen \
  --out "$out/PREP16_6.wrk" "$training/proteins.fasta.gz"

# The splice-site matrices: the CDS joins of the annotated genes.
"$bin/orvellacite-mkmat" --acceptor-length 24 --donor-length 20 \
  --acceptor-cutoff 74 --donor-cutoff 78 \
  --accep "$out/accep.mat" --donor "$out/donor.mat" "$training/genes.gb.gz"

# The model of the extended analysis: the human genes of BA000025 (DJ201G24
# is a copy of part of it and is left out so that no gene counts twice).
"$bin/orvellacite-train" --entry BA000025 \
  --out "$out/extended.model" "$training/genes.gb.gz"
