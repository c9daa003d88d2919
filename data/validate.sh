#!/usr/bin/env bash
# Measures the bundled recipe on held-out genes: builds a dictionary and
# matrices with the settings of data/build.sh but without the genes listed
# in SPLIT (their proteins and their DNA are left out of all training), and
# runs orvellacite-evaluate on those genes. Then evaluates the bundled files
# themselves on the same genes, which they were trained on.
#
#   data/validate.sh [SPLIT [TRAINING_DIR]]
#
# SPLIT defaults to data/validation.txt. Tools come from $BIN (default
# build/bin); scratch files go to a temporary folder that is removed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
split=${1:-"$root/data/validation.txt"}
training=${2:-"$root/../shared/data/training"}
bin=${BIN:-"$root/build/bin"}
jobs=${JOBS:-4}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$bin/orvellacite-mkdict" --method seen --holdout "$split" \
  --out "$tmp/PREP16_6.wrk" "$training/proteins.fasta.gz"
"$bin/orvellacite-mkmat" --acceptor-length 24 --donor-length 20 \
  --acceptor-cutoff 74 --donor-cutoff 78 --holdout "$split" \
  --accep "$tmp/accep.mat" --donor "$tmp/donor.mat" "$training/genes.gb.gz"
echo "== held out: files built without the genes of $(basename "$split")"
"$bin/orvellacite-evaluate" --dict "$tmp/PREP16_6.wrk" --data "$tmp" \
  --genes "$training/genes.gb.gz" --only "$split" --jobs "$jobs"
echo "== the bundled files on the same genes (trained on them)"
"$bin/orvellacite-evaluate" --dict "$root/data/PREP16_6.wrk" --data "$root/data" \
  --genes "$training/genes.gb.gz" --only "$split" --jobs "$jobs"
